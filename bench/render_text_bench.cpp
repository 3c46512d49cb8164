// The records table scrolling with every number in it changing, a frame a text-heavy scene
// draws, against BM_PlainTextReference: the same labels drawn by plain cairo and pango, a new
// layout per label per frame.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <stb_image.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/settings.h"
#include "app/store_keys.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/fonts.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/store.h"
#include "engine/table_view.h"
#include "engine/testing.h"
#include "records/roster_scene.h"

namespace {
namespace text_heavy {

constexpr int kPositions = 41;  // the scroll runs down 40 design units and back

// Where the table is scrolled in frame `n`: one design unit a frame, down and back up.
int positionOf(int n) {
    const int k = n % (2 * (kPositions - 1));
    return k < kPositions ? k : 2 * (kPositions - 1) - k;
}

std::string clockText(int minutes) {
    return engine::stringFormat("%02d:%02d", minutes / 60 % 24, minutes % 60);
}
std::string durationText(int minutes) {
    return engine::stringFormat("%d:%02d", minutes / 60, minutes % 60);
}

// The numbers a row shows in frame `n`: new every frame, and none shown again for dozens of frames
// (more than any cache of laid-out text keeps), so that each change costs a layout.
struct RowTexts {
    std::string start, clockout, overtime;
};
RowTexts rowTexts(int n, int row) {
    const int k = 2 * (31 * n + row);
    return {clockText(k % 1440), clockText((k + 1) % 1440), durationText(31 * n + row)};
}
std::string footerText(int n) {
    return durationText(3000 + n);
}

// The records scene on a month whose every day is clocked out with overtime.
class RecordsTable {
  public:
    RecordsTable() : harness_("2026-04-15 10:00") {
        // Offline: nothing waits on a server, and the reminder is kept back.
        app::Settings::shared().set("contentServer", "http://127.0.0.1:9");
        auto& store = engine::Store::shared();
        store.setInt(app::keys::kRosterAlart, 1);
        for (int day = 1; day <= 30; ++day) {
            store.setInt(app::keys::record(2026, 3, day), 2);
            store.setInt(app::keys::rosterStart(2026, 3, day), 540);
            store.setInt(app::keys::rosterEnd(2026, 3, day), 1080);
            store.setInt(app::keys::clockout(2026, 3, day), 1080 + day * 7);
            store.setInt(app::keys::overtime(2026, 3, day), day * 7);
        }
        engine::Director::shared().runWithScene(records::RosterScene::sceneWithParam(0));
        harness_.frame();
        scene_ = dynamic_cast<records::RosterScene*>(harness_.mainLayer());
        if (scene_ && scene_->tableView())
            top_ = scene_->tableView()->minOffset();
    }
    bool ready() const { return scene_ && scene_->tableView() && scene_->footerLabel(); }
    records::RosterScene& scene() { return *scene_; }

    // Frame `n`: the table scrolled to its place, every number label showing frame n's text.
    void show(int n) {
        engine::TableView* table = scene_->tableView();
        table->setContentOffset(top_ + static_cast<float>(positionOf(n)));
        for (int row = 0; row < table->numberOfCells(); ++row) {
            engine::TableViewCell* cell = table->cellAtIndex(row);
            if (!cell)
                continue;
            const RowTexts texts = rowTexts(n, row);
            for (engine::Label* l : labelsUnder(cell)) {
                if (l->tag() == records::RosterScene::kTagStartLabel + row)
                    l->setString(texts.start);
                else if (l->tag() == records::RosterScene::kTagClockoutLabel + row)
                    l->setString(texts.clockout);
                else if (l == scene_->overtimeLabel(row))
                    l->setString(texts.overtime);
            }
        }
        scene_->footerLabel()->setString(footerText(n));
    }

    static std::vector<engine::Label*> labelsUnder(engine::Node* node) {
        std::vector<engine::Label*> out;
        for (engine::Node* n : engine::testing::nodesInDrawOrder(node))
            if (auto* l = dynamic_cast<engine::Label*>(n))
                out.push_back(l);
        return out;
    }

  private:
    engine::testing::Harness harness_;
    records::RosterScene* scene_ = nullptr;
    float top_ = 0;
};

// What the frame draws, recorded once per scroll place for the plain drawing: pictures, colour
// fills, clips and labels, each with the world transform of its node, in draw order.
struct Op {
    enum Kind { Picture, Fill, Clip, Unclip, Text } kind = Picture;
    engine::Transform world;  // for a label: where its anchor point lies
    engine::Rect rect;        // picture dest, fill or clip rectangle
    engine::Rect source;      // picture part; empty for the whole
    std::string file;
    double alpha = 1;
    engine::Color4B colour;
    // A label: its text is `text`, or the frame's number for `row` when `number` is not None.
    enum Number { None, Start, Clockout, Overtime, Footer } number = None;
    int row = 0;
    std::string text, fontName;
    float fontSize = 0;
    engine::Vec2 anchor;
};

class Recorder : public engine::Canvas {
  public:
    Recorder(RecordsTable& table, std::vector<Op>& ops) : table_(table), ops_(ops) {}
    void visit(const engine::Node& node, const engine::Transform& parentWorld) {
        if (!node.isVisible())
            return;
        const engine::Transform world = parentWorld * node.nodeToParentTransform();
        if (node.clipsChildren())
            add(Op::Clip, world, {0, 0, node.contentSize().width, node.contentSize().height});
        const auto& kids = node.children();
        size_t i = 0;
        for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i) visit(*kids[i], world);
        world_ = world;
        node.draw(*this);
        for (; i < kids.size(); ++i) visit(*kids[i], world);
        if (node.clipsChildren())
            add(Op::Unclip, world, {});
    }
    void drawPicture(const engine::Node& node, const std::string& file, const engine::Rect& dest,
                     const engine::Rect& source) override {
        Op& op = add(Op::Picture, world_, dest);
        op.source = source;
        op.file = file;
        op.alpha = node.opacity() / 255.0;
    }
    void fillRect(const engine::Node&, const engine::Rect& rect, engine::Color4B c) override {
        add(Op::Fill, world_, rect).colour = c;
    }
    void drawLabel(const engine::Label& l) override {
        const engine::Size size = l.contentSize();
        const engine::Vec2 anchor = l.anchorPoint();
        Op& op = add(
            Op::Text,
            world_ * engine::Transform{1, 0, 0, 1, anchor.x * size.width, anchor.y * size.height},
            {});
        op.anchor = anchor;
        op.alpha = l.opacity() / 255.0;
        op.text = l.string();
        op.colour = {l.color().r, l.color().g, l.color().b, 255};
        op.fontName = l.fontName();
        op.fontSize = l.fontSize();
        records::RosterScene& scene = table_.scene();
        for (int row = 0; row < kKeyDays; ++row) {
            if (l.tag() == records::RosterScene::kTagStartLabel + row)
                op.number = Op::Start, op.row = row;
            else if (l.tag() == records::RosterScene::kTagClockoutLabel + row)
                op.number = Op::Clockout, op.row = row;
            else if (&l == scene.overtimeLabel(row))
                op.number = Op::Overtime, op.row = row;
        }
        if (&l == scene.footerLabel())
            op.number = Op::Footer;
    }
    void drawNineSlice(const engine::Scale9Sprite&) override { unsupported_ = true; }
    void drawPlaceholder(const engine::Node&, const engine::Rect&) override { unsupported_ = true; }
    bool unsupported() const { return unsupported_; }

  private:
    static constexpr int kKeyDays = 31;
    Op& add(Op::Kind kind, const engine::Transform& world, const engine::Rect& rect) {
        Op& op = ops_.emplace_back();
        op.kind = kind;
        op.world = world;
        op.rect = rect;
        return op;
    }
    RecordsTable& table_;
    std::vector<Op>& ops_;
    engine::Transform world_;
    bool unsupported_ = false;
};

// The frames of the changing table drawn the plain way: each picture painted by cairo (decoded
// once), each label with a new pango layout on the project's font map, the table's clip.
class PlainTable {
  public:
    static constexpr int kWidth = 720, kHeight = 1280;
    // Records what the scene draws at every scroll place; false when it draws something the
    // plain drawing does not know.
    bool record(RecordsTable& table) {
        frames_.assign(kPositions, {});
        for (int p = 0; p < kPositions; ++p) {
            table.show(p);
            Recorder recorder(table, frames_[p]);
            recorder.visit(*engine::Director::shared().runningScene(), engine::Transform{});
            if (recorder.unsupported())
                return false;
        }
        for (const auto& ops : frames_)
            for (const Op& op : ops)
                if (op.kind == Op::Picture && !pictures_.count(op.file)) {
                    cairo_surface_t* pic = decode(engine::Files::shared().fullPath(op.file));
                    if (!pic)
                        return false;
                    pictures_[op.file] = pic;
                }
        scale_ = engine::Director::shared().contentScale();
        return true;
    }
    ~PlainTable() {
        for (auto& [file, pic] : pictures_) cairo_surface_destroy(pic);
        if (target_)
            cairo_surface_destroy(target_);
    }
    // Frame `n` whole; the number of labels drawn.
    size_t draw(int n) {
        size_t labels = 0;
        cairo_t* cr = cairo_create(target_);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        for (const Op& op : frames_[positionOf(n)]) {
            switch (op.kind) {
                case Op::Clip:
                    cairo_save(cr);
                    enter(cr, op.world);
                    cairo_rectangle(cr, op.rect.minX(), op.rect.minY(), op.rect.size.width,
                                    op.rect.size.height);
                    cairo_clip(cr);
                    break;
                case Op::Unclip:
                    cairo_restore(cr);
                    break;
                case Op::Fill:
                    enter(cr, op.world);
                    cairo_rectangle(cr, op.rect.minX(), op.rect.minY(), op.rect.size.width,
                                    op.rect.size.height);
                    cairo_set_source_rgba(cr, op.colour.r / 255.0, op.colour.g / 255.0,
                                          op.colour.b / 255.0, op.colour.a / 255.0);
                    cairo_fill(cr);
                    break;
                case Op::Picture:
                    paintPicture(cr, op);
                    break;
                case Op::Text:
                    drawText(cr, op, n);
                    ++labels;
                    break;
            }
        }
        cairo_destroy(cr);
        cairo_surface_flush(target_);
        return labels;
    }
    cairo_surface_t* target() const { return target_; }

  private:
    // A picture file as cairo's premultiplied pixels; null when it cannot be read.
    static cairo_surface_t* decode(const std::string& path) {
        int w = 0, h = 0, comp = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &comp, 4);
        if (!pixels)
            return nullptr;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_surface_flush(s);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                                    y * cairo_image_surface_get_stride(s));
            const unsigned char* p = pixels + static_cast<size_t>(y) * w * 4;
            for (int x = 0; x < w; ++x, p += 4) {
                const uint32_t a = p[3];
                row[x] = (a << 24) | ((p[0] * a + 127) / 255) << 16 |
                         ((p[1] * a + 127) / 255) << 8 | (p[2] * a + 127) / 255;
            }
        }
        cairo_surface_mark_dirty(s);
        stbi_image_free(pixels);
        return s;
    }
    // Design space (y up) to frame pixels (y down).
    void enter(cairo_t* cr, const engine::Transform& t) const {
        cairo_matrix_t m;
        cairo_matrix_init(&m, scale_ * t.a, -scale_ * t.b, scale_ * t.c, -scale_ * t.d,
                          scale_ * t.tx, kHeight - scale_ * t.ty);
        cairo_set_matrix(cr, &m);
    }
    void paintPicture(cairo_t* cr, const Op& op) {
        cairo_surface_t* pic = pictures_[op.file];
        const float pw = static_cast<float>(cairo_image_surface_get_width(pic));
        const float ph = static_cast<float>(cairo_image_surface_get_height(pic));
        const engine::Rect src = op.source.empty() ? engine::Rect{0, 0, pw, ph} : op.source;
        if (src.empty() || op.rect.empty())
            return;
        cairo_save(cr);
        enter(cr, op.world);
        // Picture rows run down, node space up.
        cairo_translate(cr, op.rect.minX(), op.rect.maxY());
        cairo_scale(cr, op.rect.size.width / src.size.width,
                    -op.rect.size.height / src.size.height);
        cairo_translate(cr, -src.minX(), -src.minY());
        cairo_set_source_surface(cr, pic, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        // Edge pixels stretch to the rectangle's edge rather than fade out.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_rectangle(cr, src.minX(), src.minY(), src.size.width, src.size.height);
        if (op.alpha >= 1) {
            cairo_fill(cr);
        } else {
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, op.alpha);
        }
        cairo_restore(cr);
    }
    void drawText(cairo_t* cr, const Op& op, int n) const {
        std::string text = op.text;
        if (op.number == Op::Footer) {
            text = footerText(n);
        } else if (op.number != Op::None) {
            const RowTexts row = rowTexts(n, op.row);
            text = op.number == Op::Start      ? row.start
                   : op.number == Op::Clockout ? row.clockout
                                               : row.overtime;
        }
        PangoLayout* layout = engine::Fonts::shared().createLayout(text, op.fontName, op.fontSize,
                                                                   0, engine::TextHAlign::Left);
        const engine::Size size = engine::Fonts::layoutSize(layout);
        cairo_save(cr);
        enter(cr, op.world * engine::Transform{1, 0, 0, 1, -op.anchor.x * size.width,
                                               -op.anchor.y * size.height});
        cairo_translate(cr, 0, size.height);
        cairo_scale(cr, 1, -1);
        cairo_move_to(cr, 0, 0);
        cairo_set_source_rgba(cr, op.colour.r / 255.0, op.colour.g / 255.0, op.colour.b / 255.0,
                              op.alpha);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
        g_object_unref(layout);
    }

    std::vector<std::vector<Op>> frames_;
    std::unordered_map<std::string, cairo_surface_t*> pictures_;
    cairo_surface_t* target_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    double scale_ = 1;
};

// Pixels of two opaque frames that differ in any channel.
size_t differingPixels(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    size_t differ = 0;
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    for (int y = 0; y < h; ++y) {
        const auto* ra = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a) +
                                                           y * cairo_image_surface_get_stride(a));
        const auto* rb = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b) +
                                                           y * cairo_image_surface_get_stride(b));
        for (int x = 0; x < w; ++x)
            for (int shift = 0; shift < 24; shift += 8) {
                const int ca = (ra[x] >> shift) & 0xff, cb = (rb[x] >> shift) & 0xff;
                if (ca != cb) {
                    ++differ;
                    break;
                }
            }
    }
    return differ;
}

}  // namespace text_heavy

// The records table scrolls a design unit a frame while every number in it (each day's start,
// clock-out and overtime, the month's sum) changes, drawn as the window draws it.
void BM_RenderFrameTextHeavy(benchmark::State& state) {
    text_heavy::RecordsTable table;
    if (!table.ready()) {
        state.SkipWithError("the records table was not built");
        return;
    }
    auto& renderer = engine::Renderer::shared();
    table.show(0);
    renderer.refresh();
    int n = 0;
    size_t emptyFrames = 0;
    for (auto _ : state) {
        table.show(++n);
        const engine::Frame& frame = renderer.refresh();
        emptyFrames += renderer.damage().empty();
        benchmark::DoNotOptimize(frame.data());
    }
    if (emptyFrames != 0)
        state.SkipWithError("a frame of the changing table drew nothing");
    renderer.reset();
}
BENCHMARK(BM_RenderFrameTextHeavy)->Unit(benchmark::kMillisecond);

// The same frames drawn the plain way, whole each time. Before measuring, one frame of it is held
// to the renderer's own drawing of that frame, which it must match pixel for pixel: it draws the
// same pictures and labels, no fewer and no cheaper.
void BM_PlainTextReference(benchmark::State& state) {
    text_heavy::RecordsTable table;
    text_heavy::PlainTable plain;
    if (!table.ready() || !plain.record(table)) {
        state.SkipWithError("the records table cannot be drawn the plain way");
        return;
    }
    table.show(7);
    const engine::Frame drawn = engine::Renderer::shared().renderFrame();
    plain.draw(7);
    const size_t differ = text_heavy::differingPixels(drawn.surface(), plain.target());
    state.counters["differing_pixels"] = static_cast<double>(differ);
    if (differ != 0) {
        state.SkipWithError("the plain drawing is not the frame the renderer draws");
        return;
    }
    int n = 0;
    size_t labels = 0;
    for (auto _ : state) {
        labels += plain.draw(++n);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(plain.target()));
    }
    if (state.iterations() > 0 && labels == 0)
        state.SkipWithError("the plain drawing drew no label");
    state.counters["labels"] =
        static_cast<double>(labels) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    engine::Renderer::shared().reset();
}
BENCHMARK(BM_PlainTextReference)->Unit(benchmark::kMillisecond);

}  // namespace
