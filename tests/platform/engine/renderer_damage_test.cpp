// The change count and the window's partial redraw: every kind of visible change marks the frame,
// ticks that change nothing do not, and a frame redrawn only where it changed has the pixels of
// one drawn whole.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/sprite.h"
#include "render_fixture.h"

namespace render_test {
namespace {

class RendererDamage : public RenderFixture {
  protected:
    void SetUp() override {
        scene_->addChild(engine::LayerColor::create({250, 240, 220, 255}));
        sprite_ = engine::Sprite::create(quad());
        sprite_->setPosition(200, 300);
        scene_->addChild(sprite_, 1);
        other_ = engine::Sprite::create(quad());
        other_->setPosition(230, 320);
        other_->setRotation(20);
        scene_->addChild(other_, 2);
        label_ = engine::Label::createWithSystemFont("出勤 08:30", "HiraKakuProN-W3", 28);
        label_->setColor({40, 30, 20});
        label_->setPosition(320, 900);
        scene_->addChild(label_, 3);
        panel_ = engine::Scale9Sprite::create(quad(), {10, 10, 20, 20});
        panel_->setPreferredSize({120, 80});
        panel_->setPosition(400, 600);
        scene_->addChild(panel_, 1);
        engine::Renderer::shared().refresh();
    }

    // The window's frame after the change equals a frame drawn whole, pixel for pixel.
    void expectSameAsWholeFrame(const std::string& what) {
        auto& renderer = engine::Renderer::shared();
        const engine::Frame& partial = renderer.refresh();
        const engine::Frame whole = renderer.renderFrame();
        ASSERT_EQ(partial.width(), whole.width());
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                if (colourDistance(partial.pixel(x, y), whole.pixel(x, y)) != 0)
                    ++differing;
        EXPECT_EQ(differing, 0) << what;
    }

    engine::Sprite* sprite_ = nullptr;
    engine::Sprite* other_ = nullptr;
    engine::Label* label_ = nullptr;
    engine::Scale9Sprite* panel_ = nullptr;
};

TEST_F(RendererDamage, EveryKindOfVisibleChangeMarksTheFrame) {
    engine::Sprite* s = sprite_;
    engine::Label* l = label_;
    engine::Scale9Sprite* p = panel_;
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"position", [s] { s->setPosition(201, 300); }},
        {"position x", [s] { s->setPositionX(150); }},
        {"position y", [s] { s->setPositionY(350); }},
        {"anchor",
         [s] {
             s->setAnchorPoint({0, 0});
         }},
        {"scale", [s] { s->setScale(1.5f); }},
        {"scale x (mirrored)", [s] { s->setScaleX(-1.5f); }},
        {"rotation", [s] { s->setRotation(45); }},
        {"opacity", [s] { s->setOpacity(128); }},
        {"colour",
         [s] {
             s->setColor({255, 0, 0});
         }},
        {"picture",
         [this, s] {
             s->setTexture(picture("red.png", 30, 30, {{{0, 0, 30, 30}, kRed}}));
         }},
        {"text", [l] { l->setString("退勤 17:45"); }},
        {"text colour",
         [l] {
             l->setTextColor({200, 0, 0, 255});
         }},
        {"a child added", [this] { scene_->addChild(engine::Sprite::create(quad()), 4); }},
        {"z order", [l] { l->setLocalZOrder(-1); }},
        {"nine-slice size",
         [p] {
             p->setPreferredSize({200, 90});
         }},
        {"hidden", [s] { s->setVisible(false); }},
        {"shown again", [s] { s->setVisible(true); }},
        {"a child removed", [s] { s->removeFromParent(); }},
    };
    auto& renderer = engine::Renderer::shared();
    for (const auto& [what, apply] : changes) {
        EXPECT_FALSE(renderer.hasChanges()) << "before " << what;
        const uint64_t before = engine::Node::sceneRevision();
        apply();
        EXPECT_GT(engine::Node::sceneRevision(), before) << what;
        EXPECT_TRUE(renderer.hasChanges()) << what;
        expectSameAsWholeFrame(what);
        EXPECT_FALSE(renderer.damage().empty()) << what;
    }
}

TEST_F(RendererDamage, TicksThatChangeNothingVisibleDrawNothing) {
    auto& renderer = engine::Renderer::shared();
    // A timer that sets what is already set, every frame, as clocks and counters do.
    sprite_->schedule(
        [this](float) {
            sprite_->setPosition(200, 300);
            label_->setString("出勤 08:30");
            sprite_->setOpacity(255);
        },
        "same", 0);
    // A node built aside changes without showing.
    engine::RefPtr<engine::Sprite> aside(engine::Sprite::create(quad()));
    for (int i = 0; i < 30; ++i) {
        aside->setPosition(static_cast<float>(i), 0);
        harness_.frame();
        EXPECT_FALSE(renderer.hasChanges()) << "tick " << i;
        renderer.refresh();
        EXPECT_TRUE(renderer.damage().empty()) << "tick " << i;
    }
}

TEST_F(RendererDamage, OnlyTheOldAndNewPlaceOfAMovedNodeIsDrawnAgain) {
    auto& renderer = engine::Renderer::shared();
    // The panel is 120 x 80 design units, 60 x 40 pixels here; moved 5 pixels, with a margin.
    panel_->setPosition(410, 600);
    renderer.refresh();
    ASSERT_EQ(renderer.damage().size(), 1u);
    const engine::PixelBox box = renderer.damage().front();
    EXPECT_LE(box.width, 70);
    EXPECT_LE(box.height, 44);
    EXPECT_TRUE(box.intersects({180, 320, 10, 10}));

    // Moved over a turned picture, the box takes that picture whole.
    const Rect turned = other_->worldBoundingBox();  // design units, y up
    const float scale = engine::Director::shared().contentScale();
    sprite_->setPosition(202, 300);
    renderer.refresh();
    ASSERT_EQ(renderer.damage().size(), 1u);
    const engine::PixelBox grown = renderer.damage().front();
    EXPECT_LE(grown.x, turned.minX() * scale);
    EXPECT_GE(grown.x + grown.width, turned.maxX() * scale);
    EXPECT_LE(grown.y, 640 - turned.maxY() * scale);
    EXPECT_GE(grown.y + grown.height, 640 - turned.minY() * scale);
}

TEST_F(RendererDamage, PartialRedrawsMatchWholeFramesOverManySteps) {
    // Overlapping moves, a turning picture under a label, text that grows and shrinks, a panel
    // that resizes: drawn only where they change, frame after frame.
    for (int i = 1; i <= 12; ++i) {
        sprite_->setPosition(200.0f + i * 7.3f, 300.0f + i * 3.1f);
        other_->setRotation(20.0f + i * 11);
        label_->setString(i % 2 ? "出勤 08:3" + std::to_string(i) : "退勤");
        label_->setPosition(320, 900.0f - i * 9.5f);
        panel_->setPreferredSize({120.0f + i * 5, 80.0f + (i % 3) * 7});
        if (i == 6)
            other_->setVisible(false);
        if (i == 9)
            other_->setVisible(true);
        expectSameAsWholeFrame("step " + std::to_string(i));
    }
}

}  // namespace
}  // namespace render_test
