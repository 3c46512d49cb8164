/*
 * Checks label placement geometrically, from node boxes in world coordinates and not from pixels.
 * One walk in draw order sorts the nodes into pictures that can hide things and labels with text,
 * each with its index as its depth. Labels wholly hidden by a later picture are dropped, and the
 * rest are tested against the visible area and then against each other.
 */
#include "layout_check.h"

#include <algorithm>

#include "dump_format.h"
#include "engine/finders.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/sprite.h"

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
    engine::Rect box;
    size_t order;
};

// Boxes that are apart or merely touch give an empty rectangle. Spans 0 to 10 and 8 to 20 on one
// axis share 8 to 10, a width of 2.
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

// A picture at opacity 0 hides nothing, while any opacity above that counts as cover.
bool covers(const engine::Node& n) {
    if (!n.isVisibleInTree() || n.opacity() == 0)
        return false;
    return dynamic_cast<const engine::Sprite*>(&n) || dynamic_cast<const engine::Scale9Sprite*>(&n);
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
                covers_.push_back({box, i});
            continue;
        }
        const auto* label = dynamic_cast<const engine::Label*>(&n);
        if (!label || !label->isVisibleInTree() || label->string().empty())
            continue;
        const engine::Rect box = drawnBox(*label);
        if (!box.empty())
            labels.push_back({label, box, i});
    }
    // A region of a label is hidden when a picture drawn after it (and before `until`) covers it.
    const auto hidden = [&](const engine::Rect& region, size_t after, size_t until) {
        // A single picture has to hold the whole region; two that cover half each do not hide it.
        // Passing nodes.size() as `until` sets no upper limit, as the last index is one less.
        return std::any_of(covers_.begin(), covers_.end(), [&](const Cover& c) {
            return c.order > after && c.order < until && inside(region, c.box);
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
    // Starting b after a visits each pair once and makes a the lower label. With a at 3 and b at
    // 9, a picture at 5 over the shared region hides a there, so nothing is reported.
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
