// Laid-out text kept and shared between labels: whatever a label changes shows in the window's
// frame exactly as a label made that way from the start in an engine of its own, and labels
// showing the same text the same way share one layout.

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/fonts.h"
#include "engine/label.h"
#include "render_fixture.h"

namespace render_test {
namespace {

// Everything a system-font label is made or changed with.
struct LabelLook {
    std::string text = "出勤 09:00";
    std::string font = "HiraKakuProN-W3";
    float size = 28;
    engine::Size dimensions;
    engine::TextHAlign hAlign = engine::TextHAlign::Left;
    engine::TextVAlign vAlign = engine::TextVAlign::Top;
    engine::Color3B colour{40, 30, 20};
    uint8_t opacity = 255;
};

engine::Label* makeLabel(const LabelLook& s) {
    auto* l = engine::Label::createWithSystemFont(s.text, s.font, s.size, s.dimensions, s.hAlign,
                                                  s.vAlign);
    l->setColor(s.colour);
    l->setOpacity(s.opacity);
    l->setAnchorPoint({0, 0});
    l->setPosition(40, 600);
    return l;
}

// Where two frames of the same size differ, as a count of pixels.
size_t differingPixels(const engine::Frame& a, const engine::Frame& b) {
    const auto pa = a.rgba(), pb = b.rgba();
    if (pa.size() != pb.size())
        return pa.size() + pb.size();
    size_t differ = 0;
    for (size_t i = 0; i < pa.size(); i += 4)
        differ += pa[i] != pb[i] || pa[i + 1] != pb[i + 1] || pa[i + 2] != pb[i + 2];
    return differ;
}

class LabelLayout : public RenderFixture {
  protected:
    void SetUp() override { scene_->addChild(backdrop()); }
    static engine::LayerColor* backdrop() {
        return engine::LayerColor::create({250, 240, 220, 255});
    }
    // The label drawn whole by an engine of its own, which has laid out no text before.
    static engine::Frame drawnAfresh(const LabelLook& look) {
        engine::testing::Harness fresh("2026-03-05 08:30", "Asia/Tokyo", {320, 640});
        auto* scene = engine::Scene::create();
        scene->addChild(backdrop());
        scene->addChild(makeLabel(look), 1);
        engine::Director::shared().runWithScene(scene);
        return engine::Renderer::shared().renderFrame();
    }
    // The window's frame: only what changed is drawn again.
    static engine::Frame windowFrame() {
        const engine::Frame& f = engine::Renderer::shared().refresh();
        engine::Frame copy(f.width(), f.height());
        cairo_t* cr = cairo_create(copy.surface());
        cairo_set_source_surface(cr, f.surface(), 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        return copy;
    }
};

TEST_F(LabelLayout, EveryChangeOfALabelShowsAsInALabelMadeThatWay) {
    struct Case {
        const char* what;
        // Changes the label in place, or leaves it to be made anew from `after`.
        std::function<void(engine::Label*)> change;
        std::function<void(LabelLook&)> after;
    };
    const auto text = [](const char* t) {
        return Case{"", [t](engine::Label* l) { l->setString(t); },
                    [t](LabelLook& s) { s.text = t; }};
    };
    std::vector<Case> cases = {
        text("出勤 18:45"),
        text("退勤 18:45 残業 2:05 おつかれさま"),  // longer: the new ink lies past the old box
        text("9"),                                  // shorter: the old ink must go
        text(""),
        {"colour",
         [](engine::Label* l) {
             l->setColor({200, 30, 30});
         },
         [](LabelLook& s) {
             s.colour = {200, 30, 30};
         }},
        {"opacity", [](engine::Label* l) { l->setOpacity(90); },
         [](LabelLook& s) { s.opacity = 90; }},
        {"wrap width",
         [](engine::Label* l) {
             l->setDimensions({60, 0});
         },
         [](LabelLook& s) {
             s.dimensions = {60, 0};
         }},
        {"alignment", [](engine::Label* l) { l->setHAlign(engine::TextHAlign::Right); },
         [](LabelLook& s) {
             s.dimensions = {220, 0};
             s.hAlign = engine::TextHAlign::Right;
         }},
        {"vertical alignment", [](engine::Label* l) { l->setVAlign(engine::TextVAlign::Bottom); },
         [](LabelLook& s) {
             s.dimensions = {220, 90};
             s.vAlign = engine::TextVAlign::Bottom;
         }},
        // A font or size is only ever given when a label is made: the same text in another one
        // must not be drawn from what was laid out for the first.
        {"font", nullptr, [](LabelLook& s) { s.font = "arial"; }},
        {"size", nullptr, [](LabelLook& s) { s.size = 40; }},
        {"size by a fraction", nullptr, [](LabelLook& s) { s.size = 28.5f; }},
    };
    cases[0].what = "text";
    cases[1].what = "longer text";
    cases[2].what = "shorter text";
    cases[3].what = "no text";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LabelLook before;
        // The alignment cases start from the box they are aligned in.
        LabelLook probe = before;
        c.after(probe);
        if (c.change && (probe.hAlign != before.hAlign || probe.vAlign != before.vAlign))
            before.dimensions = probe.dimensions;
        engine::Label* label = makeLabel(before);
        scene_->addChild(label, 1);
        const engine::Frame old = windowFrame();
        ASSERT_EQ(differingPixels(old, drawnAfresh(before)), 0u);

        LabelLook after = before;
        c.after(after);
        if (c.change) {
            c.change(label);
        } else {
            scene_->removeChild(label, true);
            scene_->addChild(makeLabel(after), 1);
        }
        const engine::Frame changed = windowFrame();
        EXPECT_GT(differingPixels(changed, old), 0u) << "the change does not show";
        EXPECT_EQ(differingPixels(changed, drawnAfresh(after)), 0u);
        scene_->removeAllChildren();
        scene_->addChild(backdrop());
    }
}

TEST_F(LabelLayout, LabelsShowingTheSameTextTheSameWayShareOneLayout) {
    auto* first = makeLabel({});
    auto* same = makeLabel({});
    LabelLook bigger;
    bigger.size = 40;
    auto* other = makeLabel(bigger);
    scene_->addChild(first, 1);
    scene_->addChild(same, 1);
    scene_->addChild(other, 1);
    ASSERT_NE(first->layout(), nullptr);
    EXPECT_EQ(first->layout(), same->layout());
    EXPECT_NE(first->layout(), other->layout());

    // A value shown before comes back without being laid out again.
    PangoLayout* shownBefore = first->layout();
    same->setString("退勤 18:45");
    EXPECT_NE(same->layout(), shownBefore);
    same->setString(LabelLook{}.text);
    EXPECT_EQ(same->layout(), shownBefore);
}

TEST_F(LabelLayout, KeptLayoutsAreBoundedAndALabelKeepsItsOwn) {
    auto& fonts = engine::Fonts::shared();
    // A size that is no number is laid out but not kept: it would equal no key, its own neither.
    LabelLook odd;
    odd.size = std::nanf("");
    const size_t keptBefore = fonts.keptLayouts();
    makeLabel(odd);
    makeLabel(odd);
    EXPECT_EQ(fonts.keptLayouts(), keptBefore);

    auto* label = makeLabel({});
    scene_->addChild(label, 1);
    const engine::Frame before = windowFrame();
    const engine::Size size = label->contentSize();

    // Far more texts than are kept: the label's own layout is let go by the cache, not by it.
    std::vector<engine::Label*> many;
    for (size_t i = 0; i < engine::Fonts::kKeptLayouts * 2; ++i) {
        LabelLook look;
        look.text = std::to_string(i) + " 分";
        many.push_back(makeLabel(look));
    }
    EXPECT_EQ(fonts.keptLayouts(), engine::Fonts::kKeptLayouts);
    EXPECT_EQ(label->contentSize(), size);
    label->setOpacity(254);
    label->setOpacity(255);
    EXPECT_EQ(differingPixels(windowFrame(), before), 0u);

    // The label showing its text again after the cache forgot it lays it out anew, the same.
    auto* again = makeLabel({});
    EXPECT_NE(again->layout(), label->layout());
    EXPECT_EQ(again->contentSize(), size);
}

// The renderer hands cairo the glyphs of a label itself; pango drawing the same layout at the same
// place must give the same pixels, at either scale, on whole and fractional positions, wrapped,
// aligned, and where a glyph has no font (which pango draws itself as a box).
TEST_F(LabelLayout, GlyphsAreDrawnAsPangoDrawsTheLayout) {
    struct Text {
        const char* text;
        const char* font;
        float size;
        float wrap;
        engine::TextHAlign align;
    };
    const Text texts[] = {
        {"今日もお仕事おつかれさま", "HiraKakuProN-W3", 32, 0, engine::TextHAlign::Left},
        {"出勤 09:00 - 退勤 18:45", "arial", 34, 0, engine::TextHAlign::Left},
        {"AVAWAY fi ffi 1:07", "arial", 27.5f, 0, engine::TextHAlign::Left},
        {"わんこと一緒に毎日の勤務時間を記録しましょう", "HiraKakuProN-W6", 24, 150,
         engine::TextHAlign::Center},
        {"右へ寄せた\n二行目", "HiraKakuProN-W3", 22, 200, engine::TextHAlign::Right},
        {"e\u0301 a\tb", "arial", 30, 0, engine::TextHAlign::Left},
        {"箱 \U0010FFFD 箱", "HiraKakuProN-W3", 30, 0, engine::TextHAlign::Left},
    };
    const engine::Vec2 places[] = {{40, 600}, {40.3f, 600.7f}, {13.37f, 222.5f}};
    const engine::Size frames[] = {{320, 640}, {720, 1280}};
    for (const engine::Size frameSize : frames)
        for (const Text& t : texts)
            for (const engine::Vec2 at : places) {
                SCOPED_TRACE(std::string(t.text) + " at " + std::to_string(at.x) + ", " +
                             std::to_string(at.y) + " in " + std::to_string(frameSize.width));
                engine::testing::Harness h("2026-03-05 08:30", "Asia/Tokyo", frameSize);
                auto* scene = engine::Scene::create();
                scene->addChild(backdrop());
                auto* label = engine::Label::createWithSystemFont(t.text, t.font, t.size,
                                                                  {t.wrap, 0}, t.align);
                label->setColor({40, 30, 20});
                label->setAnchorPoint({0, 0});
                label->setPosition(at);
                scene->addChild(label, 1);
                engine::Director::shared().runWithScene(scene);
                const engine::Frame drawn = engine::Renderer::shared().renderFrame();

                engine::Frame plain(drawn.width(), drawn.height());
                cairo_t* cr = cairo_create(plain.surface());
                cairo_set_source_rgb(cr, 250 / 255.0, 240 / 255.0, 220 / 255.0);
                cairo_paint(cr);
                const double s = engine::Director::shared().contentScale();
                cairo_matrix_t m;
                cairo_matrix_init(&m, s, 0, 0, -s, s * at.x, drawn.height() - s * at.y);
                cairo_set_matrix(cr, &m);
                cairo_translate(cr, 0, label->contentSize().height);
                cairo_scale(cr, 1, -1);
                cairo_move_to(cr, 0, 0);
                cairo_set_source_rgba(cr, 40 / 255.0, 30 / 255.0, 20 / 255.0, 1);
                PangoLayout* layout =
                    engine::Fonts::shared().createLayout(t.text, t.font, t.size, t.wrap, t.align);
                pango_cairo_show_layout(cr, layout);
                g_object_unref(layout);
                cairo_destroy(cr);
                cairo_surface_flush(plain.surface());
                EXPECT_GT(differingPixels(drawn, engine::Frame(drawn.width(), drawn.height())), 0u);
                EXPECT_EQ(differingPixels(drawn, plain), 0u);
            }
}

}  // namespace
}  // namespace render_test
