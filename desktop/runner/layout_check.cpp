#include "runner/layout_check.h"

#include <cairo.h>

#include <algorithm>
#include <map>
#include <memory>

#include "engine/files.h"
#include "engine/finders.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "runner/dump_format.h"

namespace desktop {
namespace {

// Boxes meeting along an edge, or crossing by less than this, do not overlap: label boxes are
// measured in floats and a text set right under another shares its line.
constexpr float kSlack = 0.5f;

struct Shown {
    const engine::Label* label;
    engine::Rect box;
    size_t order;  // position in draw order
};

struct Cover {
    const engine::Node* node;
    engine::Rect box;
    size_t order;
};

// The opaque parts of the pictures on the screen, read from their files once per check.
class Opacity {
  public:
    // Whether the sprite's picture is solid at a world point; pictures that cannot be read as PNG
    // (the photographic backgrounds) count as solid everywhere.
    bool solidAt(const engine::Node& node, engine::Vec2 world) {
        const auto* sprite = dynamic_cast<const engine::Sprite*>(&node);
        if (!sprite)
            return true;
        cairo_surface_t* picture = load(sprite->textureFile());
        if (!picture)
            return true;
        const engine::Vec2 local = node.convertToNodeSpace(world);
        const engine::Size size = node.contentSize();
        const int w = cairo_image_surface_get_width(picture);
        const int h = cairo_image_surface_get_height(picture);
        const int px = static_cast<int>(local.x / size.width * static_cast<float>(w));
        const int py =
            static_cast<int>((size.height - local.y) / size.height * static_cast<float>(h));
        if (px < 0 || py < 0 || px >= w || py >= h)
            return false;
        const unsigned char* row =
            cairo_image_surface_get_data(picture) + py * cairo_image_surface_get_stride(picture);
        return (reinterpret_cast<const uint32_t*>(row)[px] >> 24) >= 128;
    }

  private:
    struct Release {
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    };
    cairo_surface_t* load(const std::string& file) {
        auto it = pictures_.find(file);
        if (it == pictures_.end()) {
            const std::string path = engine::Files::shared().fullPath(file);
            cairo_surface_t* s = nullptr;
            if (!path.empty() && path.ends_with(".png")) {
                s = cairo_image_surface_create_from_png(path.c_str());
                if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
                    cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
                    cairo_surface_destroy(s);
                    s = nullptr;
                }
            }
            it = pictures_.emplace(file, std::unique_ptr<cairo_surface_t, Release>(s)).first;
        }
        return it->second.get();
    }
    std::map<std::string, std::unique_ptr<cairo_surface_t, Release>> pictures_;
};

engine::Rect intersection(const engine::Rect& a, const engine::Rect& b) {
    const float x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    const float x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.minX() >= outer.minX() - kSlack && inner.maxX() <= outer.maxX() + kSlack &&
           inner.minY() >= outer.minY() - kSlack && inner.maxY() <= outer.maxY() + kSlack;
}

// The box as drawn: cut by every clipping ancestor (table views); empty when scrolled out.
engine::Rect drawnBox(const engine::Node& n) {
    engine::Rect box = n.worldBoundingBox();
    for (const engine::Node* p = n.parent(); p && !box.empty(); p = p->parent())
        if (p->clipsChildren())
            box = intersection(box, p->worldBoundingBox());
    return box;
}

bool covers(const engine::Node& n) {
    if (!n.isVisibleInTree() || n.opacity() == 0)
        return false;
    if (const auto* s = dynamic_cast<const engine::Sprite*>(&n))
        return !s->textureFile().empty() && !s->isPlaceholder();
    return dynamic_cast<const engine::Scale9Sprite*>(&n);
}

// How much of `region` the picture lies solid over, sampled every unit: none, some or all.
enum class Solid { None, Part, All };
Solid solidOver(Opacity& opacity, const Cover& c, const engine::Rect& region) {
    bool some = false, every = true;
    for (float y = region.minY() + 0.5f; y < region.maxY(); y += 1)
        for (float x = region.minX() + 0.5f; x < region.maxX(); x += 1) {
            const bool solid = opacity.solidAt(*c.node, {x, y});
            some = some || solid;
            every = every && solid;
        }
    return every ? Solid::All : some ? Solid::Part : Solid::None;
}

std::string describe(const Shown& s) {
    return scriptWord(s.label->string()) +
           engine::stringFormat(" (%.0f, %.0f, %.0f x %.0f)", s.box.minX(), s.box.minY(),
                                s.box.size.width, s.box.size.height);
}

}  // namespace

std::vector<std::string> layoutFaults(engine::Node* root, engine::Rect visible) {
    std::vector<Shown> labels;
    std::vector<Cover> covers_;
    const auto nodes = engine::nodesInDrawOrder(root);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const engine::Node& n = *nodes[i];
        if (covers(n)) {
            const engine::Rect box = drawnBox(n);
            if (!box.empty())
                covers_.push_back({&n, box, i});
            continue;
        }
        const auto* label = dynamic_cast<const engine::Label*>(&n);
        if (!label || !label->isVisibleInTree() || label->string().empty())
            continue;
        const engine::Rect box = drawnBox(*label);
        if (!box.empty())
            labels.push_back({label, box, i});
    }
    // A region of a label is hidden when a picture drawn after it (and before `until`) lies
    // solid over all of it.
    Opacity opacity;
    const auto hidden = [&](const engine::Rect& region, size_t after, size_t until) {
        return std::any_of(covers_.begin(), covers_.end(), [&](const Cover& c) {
            return c.order > after && c.order < until && inside(region, c.box) &&
                   solidOver(opacity, c, region) == Solid::All;
        });
    };
    std::vector<Shown> drawn;
    for (const Shown& s : labels)
        if (!hidden(s.box, s.order, nodes.size()))
            drawn.push_back(s);

    std::vector<std::string> faults;
    for (const Shown& s : drawn)
        if (!inside(s.box, visible))
            faults.push_back(describe(s) + " leaves the visible area");
    // A picture drawn after a text, lying solid over a part of it but not the whole: the text
    // is cut (a dialog's edge across it). Plain pictures only: their files tell where they are
    // solid.
    for (const Shown& s : drawn)
        for (const Cover& c : covers_) {
            if (c.order <= s.order || !dynamic_cast<const engine::Sprite*>(c.node))
                continue;
            const engine::Rect part = intersection(s.box, c.box);
            if (part.size.width <= kSlack || part.size.height <= kSlack)
                continue;
            if (solidOver(opacity, c, part) != Solid::None) {
                faults.push_back(describe(s) + " is cut by " +
                                 dynamic_cast<const engine::Sprite*>(c.node)->textureFile());
                break;
            }
        }
    for (size_t a = 0; a < drawn.size(); ++a)
        for (size_t b = a + 1; b < drawn.size(); ++b) {
            const engine::Rect both = intersection(drawn[a].box, drawn[b].box);
            if (both.size.width <= kSlack || both.size.height <= kSlack)
                continue;
            if (hidden(both, drawn[a].order, drawn[b].order))
                continue;
            faults.push_back(describe(drawn[a]) + " overlaps " + describe(drawn[b]));
        }
    return faults;
}

}  // namespace desktop
