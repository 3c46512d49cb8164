// The window's frame over a cross-fade: each scene kept in a frame of its own and redrawn only
// where it changed, then blended, must show what a frame drawn whole shows, at every step of the
// fade, at its end and after it; and what did not change is not drawn again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/sprite.h"
#include "render_fixture.h"

namespace render_test {
namespace {

// A filled box that counts how often it is asked to draw (for the frame or to be measured).
class CountingBox : public engine::Node {
  public:
    static CountingBox* create(Color4B color, engine::Size size) {
        auto* box = engine::autoreleased(new CountingBox());
        box->color_ = color;
        box->setContentSize(size);
        return box;
    }
    void draw(engine::Canvas& canvas) const override {
        ++draws;
        canvas.fillRect(*this, {0, 0, contentSize().width, contentSize().height}, color_);
    }
    mutable int draws = 0;

  private:
    Color4B color_;
};

class RendererFade : public RenderFixture {
  protected:
    // The outgoing scene: an opaque backdrop, a picture that moves, one turned, a label.
    void SetUp() override {
        scene_->addChild(engine::LayerColor::create({250, 240, 220, 255}));
        leavingSprite_ = engine::Sprite::create(quad());
        leavingSprite_->setPosition(150, 300);
        scene_->addChild(leavingSprite_, 1);
        auto* turned = engine::Sprite::create(quad());
        turned->setPosition(400, 500);
        turned->setRotation(25);
        scene_->addChild(turned, 2);
        leavingLabel_ = engine::Label::createWithSystemFont("出勤 08:30", "HiraKakuProN-W3", 28);
        leavingLabel_->setColor({40, 30, 20});
        leavingLabel_->setPosition(320, 1000);
        scene_->addChild(leavingLabel_, 3);
        leavingStill_ = CountingBox::create({0, 90, 160, 255}, {100, 60});
        leavingStill_->setPosition(60, 1100);
        scene_->addChild(leavingStill_, 1);
        engine::Renderer::shared().refresh();
    }

    // The incoming scene, with or without a backdrop that covers the frame. Without one, only
    // a half-transparent panel and the pictures cover part of it.
    engine::Scene* incoming(bool opaqueBackdrop) {
        auto* scene = engine::Scene::create();
        if (opaqueBackdrop)
            scene->addChild(engine::LayerColor::create({20, 60, 120, 255}));
        auto* panel = engine::LayerColor::create({255, 255, 255, 128}, 300, 400);
        panel->setPosition(200, 400);
        scene->addChild(panel);
        arrivingSprite_ = engine::Sprite::create(quad());
        arrivingSprite_->setPosition(300, 200);
        arrivingSprite_->setScale(1.5f);
        scene->addChild(arrivingSprite_, 1);
        auto* turned = engine::Sprite::create(quad());
        turned->setPosition(500, 800);
        turned->setRotation(-40);
        turned->setOpacity(200);
        scene->addChild(turned, 1);
        auto* mirrored = engine::Sprite::create(quad());
        mirrored->setPosition(120, 700);
        mirrored->setScaleX(-1.25f);
        scene->addChild(mirrored, 1);
        arrivingLabel_ = engine::Label::createWithSystemFont("退勤 17:45", "HiraKakuProN-W3", 32);
        arrivingLabel_->setColor({250, 250, 250});
        arrivingLabel_->setPosition(320, 1150);
        scene->addChild(arrivingLabel_, 2);
        arrivingStill_ = CountingBox::create({200, 40, 40, 255}, {80, 80});
        arrivingStill_->setPosition(500, 100);
        scene->addChild(arrivingStill_, 2);
        return scene;
    }

    // Something moves in both scenes, as the dog walks while the title's animation plays; by
    // whole pixels at both frame sizes, since a picture between pixels redrawn through a clip of
    // two boxes can differ at its edge from a whole frame, in a still scene too.
    void moveBoth(int step) {
        leavingSprite_->setPosition(150.0f + step * 6, 300.0f + step * 2);
        if (step % 3 == 0)
            leavingLabel_->setString("出勤 08:3" + std::to_string(step % 10));
        arrivingSprite_->setPosition(300.0f - step * 4, 200.0f + step * 4);
        arrivingLabel_->setPosition(320, 1150.0f - step * 2);
    }

    // refresh() against renderFrame() for the same state, pixel for pixel.
    void expectSameAsWholeFrame(const std::string& what) {
        auto& renderer = engine::Renderer::shared();
        const engine::Frame& window = renderer.refresh();
        const engine::Frame whole = renderer.renderFrame();
        ASSERT_EQ(window.width(), whole.width()) << what;
        ASSERT_EQ(window.height(), whole.height()) << what;
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                if (colourDistance(window.pixel(x, y), whole.pixel(x, y)) != 0)
                    ++differing;
        EXPECT_EQ(differing, 0) << what;
    }

    static engine::Director& director() { return engine::Director::shared(); }

    engine::Sprite* leavingSprite_ = nullptr;
    engine::Label* leavingLabel_ = nullptr;
    CountingBox* leavingStill_ = nullptr;
    engine::Sprite* arrivingSprite_ = nullptr;
    engine::Label* arrivingLabel_ = nullptr;
    CountingBox* arrivingStill_ = nullptr;
};

TEST_F(RendererFade, EveryFrameOfAFadeIsTheWholeRedrawsPixels) {
    // The second fade leaves the first one's incoming scene, which then has no backdrop.
    for (const bool opaque : {true, false}) {
        SCOPED_TRACE(opaque ? "incoming scene with an opaque backdrop" : "without a backdrop");
        director().replaceScene(incoming(opaque), 1.0f);
        // The fade begins on this tick and has not moved yet.
        director().tick(0);
        ASSERT_TRUE(director().isInTransition());
        ASSERT_EQ(director().transitionProgress(), 0.0f);
        expectSameAsWholeFrame("progress 0");
        for (int step = 1; director().isInTransition(); ++step) {
            if (step < 40 || step % 7 == 0)  // both scenes change, or only the progress
                moveBoth(step);
            harness_.frame();
            if (step == 20)
                director().setFrameSize({480, 960});  // a new frame size halfway
            const std::string what =
                "step " + std::to_string(step) + " at " +
                std::to_string(director().isInTransition() ? director().transitionProgress() : 1);
            expectSameAsWholeFrame(what);
            const engine::Size size = director().frameSize();
            if (director().isInTransition()) {
                EXPECT_EQ(engine::Renderer::shared().damage(),
                          std::vector<engine::PixelBox>(1, {0, 0, static_cast<int>(size.width),
                                                            static_cast<int>(size.height)}))
                    << what;
            }
        }
        // The fade ended on the last step; the incoming scene runs alone and carries on.
        for (int step = 0; step < 5; ++step) {
            arrivingSprite_->setPosition(100.0f + step * 9, 600);
            arrivingLabel_->setString("退勤 17:4" + std::to_string(step));
            expectSameAsWholeFrame("after the fade, step " + std::to_string(step));
        }
        director().setFrameSize({320, 640});
        expectSameAsWholeFrame("the first size again");
        leavingSprite_ = arrivingSprite_;
        leavingLabel_ = arrivingLabel_;
        leavingStill_ = arrivingStill_;
    }
}

TEST_F(RendererFade, ATrueProgressOfOneDrawsTheIncomingSceneStraightOverTheOutgoing) {
    // A long fade can reach a progress that rounds to 1 just before it ends.
    director().replaceScene(incoming(false), 100.0f);
    director().tick(99.99f);
    director().tick(static_cast<float>(100.0 - 2e-6 - static_cast<double>(99.99f)));
    ASSERT_TRUE(director().isInTransition());
    ASSERT_EQ(director().transitionProgress(), 1.0f);
    expectSameAsWholeFrame("progress 1");
    moveBoth(3);
    expectSameAsWholeFrame("progress 1, both moved");
    director().tick(1e-3f);
    ASSERT_FALSE(director().isInTransition());
    expectSameAsWholeFrame("the end");
}

TEST_F(RendererFade, AFadeCutShortByAnotherKeepsTheScenesApart) {
    director().replaceScene(incoming(true), 1.0f);
    harness_.advance(0.3);
    expectSameAsWholeFrame("first fade");
    engine::Sprite* firstArriving = arrivingSprite_;
    director().replaceScene(incoming(false), 1.0f);
    harness_.frame();
    ASSERT_TRUE(director().isInTransition());
    ASSERT_LT(director().transitionProgress(), 0.1f);
    expectSameAsWholeFrame("second fade begins");
    for (int step = 0; step < 10; ++step) {
        firstArriving->setPosition(200.0f + step * 5, 300);
        arrivingSprite_->setPosition(100, 200.0f + step * 5);
        harness_.frame();
        expectSameAsWholeFrame("second fade, step " + std::to_string(step));
    }
}

TEST_F(RendererFade, OnlyWhatChangedInEitherSceneIsDrawnAgain) {
    auto& renderer = engine::Renderer::shared();
    // Counted after its scene is gone.
    const engine::RefPtr<CountingBox> leavingStill(leavingStill_);
    director().replaceScene(incoming(true), 1.0f);
    harness_.frame();
    renderer.refresh();
    // The fade's first frame draws the incoming scene whole; the outgoing one is already drawn.
    const int leavingBefore = leavingStill_->draws;
    const int arrivingBefore = arrivingStill_->draws;
    EXPECT_GT(arrivingBefore, 0);
    int frames = 0;
    for (int step = 1; director().isInTransition(); ++step, ++frames) {
        moveBoth(step);
        harness_.frame();
        renderer.refresh();
    }
    ASSERT_GT(frames, 50);
    EXPECT_EQ(leavingStill->draws, leavingBefore) << "an unchanged box of the outgoing scene";
    // Up to and with the end of the fade, when the incoming scene's frame carries on as the
    // running one's.
    EXPECT_EQ(arrivingStill_->draws, arrivingBefore) << "an unchanged box of the incoming scene";
    arrivingSprite_->setPosition(40, 40);
    renderer.refresh();
    EXPECT_EQ(arrivingStill_->draws, arrivingBefore) << "after the fade";
    ASSERT_FALSE(renderer.damage().empty());
    EXPECT_LT(renderer.damage().front().width, 320) << "a change after the fade is drawn alone";

    // The box itself changing is drawn again, in the scene it belongs to.
    arrivingStill_->setPosition(520, 100);
    renderer.refresh();
    EXPECT_GT(arrivingStill_->draws, arrivingBefore);
}

TEST_F(RendererFade, AFadeIsDrawnAgainWhenItsProgressOrAScenesChanges) {
    auto& renderer = engine::Renderer::shared();
    director().replaceScene(incoming(false), 1.0f);
    harness_.frame();
    renderer.refresh();
    EXPECT_FALSE(renderer.hasChanges()) << "the same progress and scenes";
    moveBoth(1);
    EXPECT_TRUE(renderer.hasChanges()) << "a scene changed";
    renderer.refresh();
    harness_.frame();
    EXPECT_TRUE(renderer.hasChanges()) << "the progress moved";
    renderer.refresh();
    EXPECT_FALSE(renderer.hasChanges());
    harness_.advance(1.0);
    ASSERT_FALSE(director().isInTransition());
    EXPECT_TRUE(renderer.hasChanges()) << "the fade ended";
    renderer.refresh();
    EXPECT_EQ(renderer.damage(), std::vector<engine::PixelBox>(1, {0, 0, 320, 640}));
    EXPECT_FALSE(renderer.hasChanges());
}

// What a window that blends a fade itself keeps: a copy of each scene's frame, brought up to date
// only in the boxes it is told changed.
class KeptScene {
  public:
    ~KeptScene() {
        if (copy_)
            cairo_surface_destroy(copy_);
    }
    void take(const engine::Renderer::FadeScene& handed) {
        cairo_surface_t* source = handed.frame->surface();
        const int w = handed.frame->width(), h = handed.frame->height();
        if (!copy_ || cairo_image_surface_get_width(copy_) != w ||
            cairo_image_surface_get_height(copy_) != h) {
            if (copy_)
                cairo_surface_destroy(copy_);
            // Stale on purpose: what the damage leaves out shows as a difference.
            copy_ = cairo_image_surface_create(cairo_image_surface_get_format(source), w, h);
        }
        cairo_t* cr = cairo_create(copy_);
        for (const engine::PixelBox& b : handed.damage)
            cairo_rectangle(cr, b.x, b.y, b.width, b.height);
        cairo_clip(cr);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(copy_);
    }
    const uint32_t* row(int y) const {
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(copy_) +
                                                 static_cast<size_t>(y) *
                                                     cairo_image_surface_get_stride(copy_));
    }

  private:
    cairo_surface_t* copy_ = nullptr;
};

TEST_F(RendererFade, AWindowThatBlendsForItselfIsHandedBothScenesAndWhatChangedInEach) {
    auto& renderer = engine::Renderer::shared();
    KeptScene keptOutgoing, keptIncoming;
    // The kept copies blended at the handed opacity against a whole redraw.
    auto expectBlendOfKept = [&](const engine::Renderer::FadeFrames& fade,
                                 const std::string& what) {
        keptOutgoing.take(fade.outgoing);
        keptIncoming.take(fade.incoming);
        const engine::Frame whole = renderer.renderFrame();
        std::vector<uint32_t> row(static_cast<size_t>(whole.width()));
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y) {
            engine::blendRow(keptIncoming.row(y), keptOutgoing.row(y), row.data(), whole.width(),
                             fade.opacity);
            for (int x = 0; x < whole.width(); ++x) {
                const uint32_t p = row[static_cast<size_t>(x)];
                const Color4B kept{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                   static_cast<uint8_t>(p), 255};
                if (colourDistance(kept, whole.pixel(x, y)) != 0)
                    ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << what;
    };
    auto isWhole = [](const std::vector<engine::PixelBox>& damage, engine::Size size) {
        return damage == std::vector<engine::PixelBox>(1, {0, 0, static_cast<int>(size.width),
                                                           static_cast<int>(size.height)});
    };

    EXPECT_EQ(renderer.refreshFade(), nullptr) << "no fade";
    director().replaceScene(incoming(false), 1.0f);
    director().tick(0);
    ASSERT_EQ(director().transitionProgress(), 0.0f);
    const engine::Renderer::FadeFrames* begun = renderer.refreshFade();
    ASSERT_NE(begun, nullptr) << "the fade at progress 0";
    EXPECT_EQ(begun->opacity, 0u);
    expectBlendOfKept(*begun, "progress 0");
    EXPECT_FALSE(renderer.hasChanges()) << "progress 0";
    int handed = 0, partial = 0;
    for (int step = 1; director().isInTransition(); ++step) {
        if (step % 4 != 0)  // both scenes change, or only the progress
            moveBoth(step);
        harness_.frame();
        const std::string what = "step " + std::to_string(step);
        if (step == 12)
            director().setFrameSize({480, 960});
        if (step % 9 == 0) {
            // A refresh() in between draws what the window was not told of.
            expectSameAsWholeFrame(what + ", refresh()");
            continue;
        }
        const engine::Renderer::FadeFrames* fade = renderer.refreshFade();
        if (!director().isInTransition() || director().transitionProgress() >= 1) {
            EXPECT_EQ(fade, nullptr) << what;
            break;
        }
        ASSERT_NE(fade, nullptr) << what;
        ++handed;
        const engine::Size size = director().frameSize();
        if (step == 12 || (step > 1 && step % 9 == 1)) {
            EXPECT_TRUE(isWhole(fade->outgoing.damage, size)) << what;
            EXPECT_TRUE(isWhole(fade->incoming.damage, size)) << what;
        } else if (step % 4 == 0) {
            EXPECT_TRUE(fade->outgoing.damage.empty()) << what;
            EXPECT_TRUE(fade->incoming.damage.empty()) << what;
        } else {
            partial += !isWhole(fade->outgoing.damage, size) && !fade->outgoing.damage.empty() &&
                       !isWhole(fade->incoming.damage, size) && !fade->incoming.damage.empty();
        }
        expectBlendOfKept(*fade, what);
        EXPECT_FALSE(renderer.hasChanges()) << what;
        if (step == 30)
            expectSameAsWholeFrame(what + ", refresh() after the hand-out");
    }
    EXPECT_GT(handed, 40);
    EXPECT_GT(partial, 20);
    // The fade's end: the incoming scene carries on alone, shown whole once.
    harness_.advance(0.1);
    ASSERT_FALSE(director().isInTransition());
    EXPECT_EQ(renderer.refreshFade(), nullptr);
    EXPECT_TRUE(renderer.hasChanges());
    expectSameAsWholeFrame("the end");
    EXPECT_TRUE(isWhole(renderer.damage(), director().frameSize()));
    arrivingSprite_->setPosition(60, 60);
    expectSameAsWholeFrame("after the end");
}

TEST_F(RendererFade, TheBlendIsCairosOwnAtEveryOpacity) {
    // Pictures of every colour and alpha, scaled up so their bilinear edges add more, on a frame
    // 326 pixels wide: rows blended eight, four and one pixel at a time.
    auto noise = [this](const std::string& name, uint32_t seed) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        for (int y = 0; y < 64; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(s));
            for (int x = 0; x < 64; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const uint32_t a = seed >> 24;
                const auto part = [&](int shift) { return ((seed >> shift) & 0xff) * a / 255; };
                row[x] = a << 24 | part(16) << 16 | part(8) << 8 | part(0);
            }
        }
        cairo_surface_mark_dirty(s);
        EXPECT_EQ(cairo_surface_write_to_png(s, (dir_ / name).c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(s);
        return name;
    };
    director().setFrameSize({326, 652});
    auto* under = engine::Sprite::create(noise("under.png", 7));
    under->setPosition(320, 640);
    under->setScale(11);
    scene_->addChild(under, 4);
    auto* next = engine::Scene::create();
    auto* over = engine::Sprite::create(noise("over.png", 99));
    over->setPosition(330, 650);
    over->setScale(10.5f);
    next->addChild(over);
    director().replaceScene(next, 1.0f);
    for (int step = 0; director().isInTransition() || step == 0; ++step) {
        director().tick(0.004f + static_cast<float>(step % 5) * 0.011f);
        expectSameAsWholeFrame("at " + std::to_string(director().isInTransition()
                                                          ? director().transitionProgress()
                                                          : 1));
    }
}

}  // namespace
}  // namespace render_test
