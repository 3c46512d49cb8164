/*
 * Checks how spine::SkeletonAnimation plays and draws a skeleton, and how spine::parseSkeleton
 * underneath it accepts or refuses files. The fixture tests write JSON files, add a node to a
 * running scene, advance the harness's virtual clock and then read the current frame or draw into
 * a canvas that records the calls. The parser test goes round the engine: it hands JSON text
 * straight to the parser and compares the reason it gives. Expected frames therefore follow from
 * the fps in the JSON and the time advanced, not from real time.
 */
#include "spine/skeleton_animation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/director.h"
#include "engine/image_info.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/testing.h"
#include "tests/platform/spine/fixture_dir.h"
#include "tests/platform/spine/recording_canvas.h"

using engine::testing::Harness;
using spine::SkeletonAnimation;
using spine::SkeletonCache;

namespace {

// At 4 fps the three walk frames last 0.75 s; at 2 fps the two jump frames last 1 s. The origin
// lies 50 of 100 across and 10 of 80 up, which the anchor test expects back as 0.5 and 0.125.
const char* kSkeleton = R"({"skeleton": {"width": 100, "height": 80, "origin": [50, 10]},
  "animations": {"walk": {"fps": 4, "frames": ["w0", "w1", "w2"]},
                 "jump": {"fps": 2, "frames": ["j0", "j1"]}}})";
// Regions are half the skeleton's size, so a draw that mixed up source and destination would show.
// Jump frames sit on a second row at y = 40, so a source rectangle also tells which animation was
// drawn.
const char* kAtlas = R"({"page": "dog.png", "regions": {
  "w0": [0, 0, 50, 40], "w1": [50, 0, 50, 40], "w2": [100, 0, 50, 40],
  "j0": [0, 40, 50, 40], "j1": [50, 40, 50, 40]}})";

// The harness and the fixture directory are members, so both exist before the constructor body
// writes the files and runs the scene. Tests may then call add() at once.
class SpineSkeleton : public ::testing::Test {
  protected:
    SpineSkeleton() {
        fixtures.write("dog/dog.json", kSkeleton);
        fixtures.write("dog/dog.atlas", kAtlas);
        scene = engine::Scene::create();
        engine::Director::shared().runWithScene(scene);
    }

    // Puts the node into the running scene, so that advancing the harness also moves its
    // animation. The tests use the returned pointer without deleting it.
    SkeletonAnimation* add(const std::string& json = "dog/dog.json",
                           const std::string& atlas = "dog/dog.atlas", float scale = 1) {
        auto* s = SkeletonAnimation::create(json, atlas, scale);
        scene->addChild(s);
        return s;
    }

    Harness h;
    spinetest::FixtureDir fixtures;
    engine::Scene* scene = nullptr;
};

// Scale 2 doubles 100 x 80 to 200 x 160, while the anchor is a fraction of the size and stays the
// same. The page picture is named relative to the atlas, so "dog.png" becomes "dog/dog.png".
TEST_F(SpineSkeleton, SizeAndOriginComeFromTheSkeletonAtItsScale) {
    auto* s = add("dog/dog.json", "dog/dog.atlas", 2.0f);
    EXPECT_TRUE(s->isLoaded());
    EXPECT_EQ(s->contentSize(), engine::Size(200, 160));
    EXPECT_FLOAT_EQ(s->anchorPoint().x, 0.5f);
    EXPECT_FLOAT_EQ(s->anchorPoint().y, 0.125f);
    EXPECT_EQ(s->skeletonFile(), "dog/dog.json");
    EXPECT_EQ(s->atlasFile(), "dog/dog.atlas");
    EXPECT_EQ(s->pagePicture(), "dog/dog.png");
}

TEST_F(SpineSkeleton, LoopingAnimationWrapsInVirtualTime) {
    auto* s = add();
    ASSERT_TRUE(s->setAnimation(0, "walk", true));
    EXPECT_EQ(s->animationName(), "walk");
    EXPECT_TRUE(s->isLooping());
    // The times are absolute, counted from the start, and must rise from case to case. They lie
    // off the multiples of 0.25 s, so rounding cannot tip a frame. In the last case 3.0 s is four
    // whole loops and the remaining 0.55 s falls in frame 2.
    struct Case {
        double until;
        int frame;
    };
    // 4 frames a second over three frames: 0.25 s each, wrapping after 0.75 s.
    const Case cases[] = {{0.1, 0}, {0.3, 1}, {0.55, 2}, {0.8, 0}, {1.05, 1}, {3.0 + 0.55, 2}};
    double now = 0;
    for (const auto& c : cases) {
        // advance() takes a step, not a point in time, so the time already passed is subtracted.
        h.advance(c.until - now);
        now = c.until;
        EXPECT_EQ(s->currentFrame(), c.frame) << "at " << c.until << " s";
        EXPECT_FALSE(s->isFinished());
    }
}

TEST_F(SpineSkeleton, OneShotStopsOnItsLastFrame) {
    auto* s = add();
    s->setAnimation(0, "jump", false);
    // Each jump frame lasts 0.5 s: at 0.6 s the last frame is showing but the animation still runs
    // until 1.0 s. The next step reaches 1.1 s and finishes it.
    h.advance(0.6);
    EXPECT_EQ(s->currentFrame(), 1);
    EXPECT_FALSE(s->isFinished());
    h.advance(0.5);
    EXPECT_TRUE(s->isFinished());
    h.advance(5);
    EXPECT_EQ(s->currentFrame(), 1);
    EXPECT_EQ(s->currentRegion(), "j1");
    // Setting it again plays it from the start.
    s->setAnimation(0, "jump", false);
    EXPECT_EQ(s->currentFrame(), 0);
    EXPECT_FALSE(s->isFinished());
}

TEST_F(SpineSkeleton, DrawsTheCurrentRegionOfThePageOverItsWholeSize) {
    auto* s = add();
    s->setAnimation(0, "walk", true);
    h.advance(0.3);
    spinetest::RecordingCanvas canvas;
    s->draw(canvas);
    ASSERT_EQ(canvas.pictures.size(), 1u);
    EXPECT_EQ(canvas.pictures[0].file, "dog/dog.png");
    EXPECT_EQ(canvas.pictures[0].dest, engine::Rect(0, 0, 100, 80));
    // At 0.3 s walk shows w1, which starts at x = 50 on the page. Its 50 x 40 pixels are stretched
    // over the 100 x 80 content size.
    EXPECT_EQ(canvas.pictures[0].source, engine::Rect(50, 0, 50, 40));
}

// The file lists walk first, but jump sorts before it, so the resting picture is j0 at (0, 40).
// The second that passes before drawing shows that nothing plays by itself.
TEST_F(SpineSkeleton, WithoutAnimationRestsInTheSetupPose) {
    auto* s = add();
    h.advance(1);
    EXPECT_EQ(s->animationName(), "");
    spinetest::RecordingCanvas canvas;
    s->draw(canvas);
    ASSERT_EQ(canvas.pictures.size(), 1u);
    // No setup region named: the first frame of the first animation by name.
    EXPECT_EQ(canvas.pictures[0].source, engine::Rect(0, 40, 50, 40));
}

TEST_F(SpineSkeleton, UnknownAnimationIsLoggedAndLeavesTheSetupPose) {
    auto* s = add();
    s->setAnimation(0, "walk", true);
    // A failed call does not keep the walk that was playing: the name becomes empty again.
    EXPECT_FALSE(s->setAnimation(0, "fly", true));
    EXPECT_EQ(s->animationName(), "");
    EXPECT_TRUE(h.logged("skeleton dog/dog.json has no animation fly"));
    // Index 1 is refused even though walk exists; the animations that play here are set on index
    // 0.
    EXPECT_FALSE(s->setAnimation(1, "walk", true));
}

TEST_F(SpineSkeleton, MissingFilesAreLoggedOnceAndDrawThePlaceholder) {
    auto* a = add("nowhere/none.json", "nowhere/none.atlas");
    // A second node with the same paths is needed to show that the missing file is reported once
    // for both, not once per node.
    auto* b = add("nowhere/none.json", "nowhere/none.atlas");
    EXPECT_FALSE(a->isLoaded());
    EXPECT_EQ(b->contentSize(), engine::kPlaceholderSize);
    EXPECT_FALSE(a->setAnimation(0, "walk", true));
    int lines = 0;
    // The comparison is against the whole line, and its bool result adds 0 or 1 to the count.
    for (const auto& l : h.logLines()) lines += l == "missing skeleton: nowhere/none.json";
    EXPECT_EQ(lines, 1);
    spinetest::RecordingCanvas canvas;
    a->draw(canvas);
    EXPECT_TRUE(canvas.pictures.empty());
    ASSERT_EQ(canvas.placeholders.size(), 1u);
    EXPECT_EQ(canvas.placeholders[0].size, engine::kPlaceholderSize);
    // With no frames loaded, passing time must leave the frame index at 0.
    h.advance(1);
    EXPECT_EQ(a->currentFrame(), 0);
}

TEST(SpineSkeletonParse, RejectsMalformedFilesWithAReason) {
    struct Case {
        const char* json;
        const char* atlas;
        const char* reason;
    };
    const char* goodAtlas = R"({"page": "p.png", "regions": {"a": [0, 0, 10, 10]}})";
    const char* goodJson =
        R"({"skeleton": {"width": 10, "height": 10}, "animations": {"x": {"frames": ["a"]}}})";
    // Reasons are compared in full, so a file refused on other grounds than the intended one fails
    // its case. Where an animation or region is at fault, the text names it.
    const Case cases[] = {
        {"not json", goodAtlas, "skeleton is not a JSON object"},
        {R"({"animations": {}})", goodAtlas, "skeleton has no size"},
        {R"({"skeleton": {"width": 0, "height": 10}, "animations": {}})", goodAtlas,
         "skeleton size is not positive"},
        {R"({"skeleton": {"width": 10, "height": 10}, "animations": {"x": {"frames": []}}})",
         goodAtlas, "animation x has no frames"},
        {R"({"skeleton": {"width": 10, "height": 10},
             "animations": {"x": {"fps": -1, "frames": ["a"]}}})",
         goodAtlas, "animation x has no positive fps"},
        {R"({"skeleton": {"width": 10, "height": 10}, "animations": {"x": {"frames": ["b"]}}})",
         goodAtlas, "animation x shows region b that the atlas lacks"},
        {goodJson, R"({"regions": {}})", "atlas has no page"},
        {goodJson, R"({"page": "p.png", "regions": {"a": [0, 0, -1, 10]}})",
         "atlas region a is not [x, y, width, height]"},
    };
    for (const auto& c : cases) {
        // A fresh string per case keeps an earlier reason from passing for the current one.
        std::string error;
        EXPECT_FALSE(spine::parseSkeleton(c.json, c.atlas, "f/f.atlas", error)) << c.reason;
        EXPECT_EQ(error, c.reason);
    }
    std::string error;
    const auto ok = spine::parseSkeleton(goodJson, goodAtlas, "f/f.atlas", error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->page, "f/p.png");
    // goodJson gives neither origin nor fps and still parses. The origin falls back to the middle
    // of the bottom edge: half of width 10 is 5, and y is 0.
    EXPECT_EQ(ok->origin, engine::Vec2(5, 0));
}

// Both files exist and the atlas is valid, so the failure is a parse error of the skeleton and not
// a missing file. The log line joins the skeleton's path with the parser's reason.
TEST_F(SpineSkeleton, UnreadableSkeletonIsLoggedWithItsReason) {
    fixtures.write("bad/bad.json", "{");
    fixtures.write("bad/bad.atlas", kAtlas);
    auto* s = add("bad/bad.json", "bad/bad.atlas");
    EXPECT_FALSE(s->isLoaded());
    EXPECT_TRUE(h.logged("unreadable skeleton bad/bad.json: skeleton is not a JSON object"));
}

}  // namespace
