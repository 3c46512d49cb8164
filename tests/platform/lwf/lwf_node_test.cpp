/*
 * Checks the node that plays a particle overlay described by a JSON file. The file gives a stage
 * and layers of rain, snow or streaks; the node takes its size from the stage and works out where
 * each particle is from the layer, the particle's index and the play time. A fixture writes the
 * overlay into a temporary folder and runs a scene, the harness moves time on, and a recording
 * canvas keeps what was drawn for comparison.
 */
#include "lwf/lwf_node.h"

#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/testing.h"
#include "tests/platform/spine/fixture_dir.h"
#include "tests/platform/spine/recording_canvas.h"

using engine::testing::Harness;
using lwf::LWFNode;

namespace {

// The 30 rain and 5 streak particles are drawn as coloured fills and the 10 snow particles as
// pictures, which gives the 35 and 10 the drawing test counts.
const char* kOverlay = R"({"stage": {"width": 640, "height": 1000},
  "layers": [{"kind": "rain", "count": 30, "speed": 1000, "drift": -50, "size": [3, 30],
              "color": [200, 220, 255, 180], "seed": 7},
             {"kind": "snow", "count": 10, "speed": 100, "sway": 20, "size": [12, 12],
              "picture": "flake.png", "seed": 8},
             {"kind": "streak", "count": 5, "speed": 1200, "size": [100, 3], "seed": 9}]})";

class LwfOverlay : public ::testing::Test {
  protected:
    // The overlay file has to exist before a node is created from it, and the scene has to run for
    // its nodes to be given time.
    LwfOverlay() {
        fixtures.write("fx/front.lwf", kOverlay);
        scene = engine::Scene::create();
        engine::Director::shared().runWithScene(scene);
    }
    // Even a missing or unreadable file must yield a node here, since it is added to the scene
    // without a check.
    LWFNode* add(const std::string& file = "fx/front.lwf") {
        auto* n = LWFNode::create(file);
        scene->addChild(n);
        return n;
    }
    Harness h;
    spinetest::FixtureDir fixtures;
    engine::Scene* scene = nullptr;
};

TEST_F(LwfOverlay, HangsItsStageBelowItsPositionAndDrawsEveryParticle) {
    auto* n = add();
    ASSERT_TRUE(n->isLoaded());
    EXPECT_EQ(n->contentSize(), engine::Size(640, 1000));
    // In a space where y points up, the anchor (0, 1) is the top left corner, so the stage extends
    // downwards from the node's position.
    EXPECT_EQ(n->anchorPoint(), engine::Vec2(0, 1));
    spinetest::RecordingCanvas canvas;
    n->draw(canvas);
    EXPECT_EQ(canvas.fills.size(), 35u);
    ASSERT_EQ(canvas.pictures.size(), 10u);
    // Pictures are named beside the overlay file.
    EXPECT_EQ(canvas.pictures[0].file, "fx/flake.png");
    EXPECT_EQ(canvas.pictures[0].dest.size, engine::Size(12, 12));
    EXPECT_EQ(canvas.fills[0].color, (engine::Color4B{200, 220, 255, 180}));
}

TEST_F(LwfOverlay, PlaysByItselfAndTheSameMomentLooksTheSame) {
    // Leaves one value waiting in the shared random source. A node that drew from it would use the
    // value up, and the count at the end would be 0.
    engine::Random::shared().queue(12345);
    auto* a = add();
    auto* b = add();
    const engine::Vec2 start = a->particleAt(0, 3);
    h.advance(0.1);
    const engine::Vec2 later = a->particleAt(0, 3);
    // Rain falls (y up in node space) unless it just wrapped to the top of the stage.
    EXPECT_TRUE(later.y < start.y || later.y > 900) << start.y << " -> " << later.y;
    // The drift of -50 a second over 0.1 s moves the drop by -5.
    EXPECT_NEAR(later.x - start.x, -5, 0.01);
    EXPECT_NEAR(a->playTime(), 0.1, 1e-6);
    // Two nodes of the same file with the same play time must agree in every layer, as positions
    // depend on the seeds in the file.
    for (size_t l = 0; l < 3; ++l)
        for (int i = 0; i < 5; ++i) EXPECT_EQ(a->particleAt(l, i), b->particleAt(l, i));
    // The app's random source is left alone for the app's own draws.
    EXPECT_EQ(engine::Random::shared().queued(), 1u);
}

TEST_F(LwfOverlay, ParticlesStayOnOrNearTheStage) {
    auto* n = add();
    // Covers 50 x 0.37 = 18.5 s. Rain at speed 1000 moves 370 in a step on a stage 1000 high, so
    // it wraps many times.
    for (int step = 0; step < 50; ++step) {
        h.advance(0.37);
        for (size_t l = 0; l < 3; ++l)
            for (int i = 0; i < 5; ++i) {
                const engine::Vec2 p = n->particleAt(l, i);
                // The bounds are the 640 x 1000 stage with a margin of 120 on each side, which
                // leaves room to enter and leave.
                EXPECT_GE(p.x, -120);
                EXPECT_LE(p.x, 760);
                EXPECT_GE(p.y, -120);
                EXPECT_LE(p.y, 1120);
            }
    }
}

TEST_F(LwfOverlay, SnowSwaysAndStreaksCrossSideways) {
    lwf::ParticleLayer snow;
    snow.kind = lwf::ParticleKind::Snow;
    // Without falling speed only the sway is left, so y must stay the same while x changes.
    snow.speed = 0;
    snow.sway = 20;
    const engine::Size stage{640, 1000};
    const auto s0 = lwf::particlePosition(snow, stage, 1, 0);
    const auto s1 = lwf::particlePosition(snow, stage, 1, 1.2);
    EXPECT_EQ(s0.y, s1.y);
    EXPECT_NE(s0.x, s1.x);
    lwf::ParticleLayer streak;
    streak.kind = lwf::ParticleKind::Streak;
    streak.speed = 100;
    const auto t0 = lwf::particlePosition(streak, stage, 1, 0);
    // The short step moves the streak by only about 100 x 0.01 = 1 to the right, at an unchanged
    // height.
    const auto t1 = lwf::particlePosition(streak, stage, 1, 0.01);
    EXPECT_EQ(t0.y, t1.y);
    EXPECT_GT(t1.x, t0.x);
}

TEST_F(LwfOverlay, MissingOrBadFilesAreLoggedAndShowNothing) {
    // The file is valid JSON, but fog is not a known kind; the reader reports it as a layer
    // without a kind.
    fixtures.write("fx/bad.lwf", R"({"stage": {"width": 10, "height": 10},
        "layers": [{"kind": "fog", "count": 3}]})");
    auto* missing = add("fx/none.lwf");
    auto* bad = add("fx/bad.lwf");
    EXPECT_TRUE(h.logged("missing overlay: fx/none.lwf"));
    EXPECT_TRUE(h.logged("unreadable overlay fx/bad.lwf: a layer has no kind"));
    // Both failures must leave a node that is harmless to keep in the scene: not loaded, of size
    // zero and drawing nothing.
    for (auto* n : {missing, bad}) {
        EXPECT_FALSE(n->isLoaded());
        EXPECT_EQ(n->contentSize(), engine::Size(0, 0));
        spinetest::RecordingCanvas canvas;
        n->draw(canvas);
        EXPECT_TRUE(canvas.fills.empty());
        EXPECT_TRUE(canvas.pictures.empty());
    }
}

}  // namespace
