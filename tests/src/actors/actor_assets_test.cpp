// Every skeleton, picture and overlay that the dog and the weather can load exists in the
// generated art and can be played: driving each programme through its routines collects the
// files it really loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "actors/chara.h"
#include "actors/chara_rules.h"
#include "actors/weather.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/image_info.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/testing.h"
#include "lwf/lwf_node.h"
#include "spine/skeleton_animation.h"

using engine::testing::Harness;

namespace {

// Each check here is non-fatal, so one missing file does not hide the next. The page picture is
// asked for only after a successful load. The name goes into the set even when a check failed, so
// the totals at the end of the tests count distinct skeleton files, not successes.
void expectPlayable(const spine::SkeletonAnimation& s, std::set<std::string>& seen) {
    const std::string gen = std::string(POMUTA_GENERATED_DIR) + "/";
    EXPECT_TRUE(std::filesystem::is_regular_file(gen + s.skeletonFile())) << s.skeletonFile();
    EXPECT_TRUE(std::filesystem::is_regular_file(gen + s.atlasFile())) << s.atlasFile();
    EXPECT_TRUE(s.isLoaded()) << s.skeletonFile();
    if (s.isLoaded()) {
        EXPECT_TRUE(std::filesystem::is_regular_file(gen + s.pagePicture())) << s.pagePicture();
    }
    seen.insert(s.skeletonFile());
}

// Safe to call again and again on the same tree: the set keeps one entry per file however often a
// skeleton is met.
void collect(engine::Node* root, std::set<std::string>& seen) {
    for (auto* n : engine::testing::nodesInDrawOrder(root))
        if (auto* s = dynamic_cast<spine::SkeletonAnimation*>(n))
            expectPlayable(*s, seen);
}

// The set is shared by all looks and types, so a programme that borrowed another look's files
// would lower the total, and a stray extra file would raise it.
TEST(ActorsAssets, EveryProgrammeOfEveryLookLoadsOnlyGeneratedSkeletons) {
    Harness h;
    auto* scene = engine::Scene::create();
    engine::Director::shared().runWithScene(scene);
    std::set<std::string> seen;
    for (int look = 1; look <= actors::kCharaTypeCount; ++look)
        for (int type = actors::kFirstAnimType; type <= actors::kLastAnimType; ++type) {
            // Added to the running scene because the timers that load the later skeletons need the
            // clock to reach this node.
            auto* c = actors::Chara::create(actors::charaFromNumber(look), type, 1, 320, 455);
            scene->addChild(c);
            // Long enough for every routine to have run at least once (the type 17 flights,
            // the type 8 runs both ways, the type 18 swaps).
            for (int step = 0; step < 16; ++step) {
                // Collecting before advancing catches the skeletons built by create itself. The
                // sixteen samples fall at 0, 0.5 and so on up to 7.5 seconds.
                collect(c, seen);
                h.advance(0.5);
            }
            // Which tags are filled depends on the programme and the moment, so an absent one is
            // skipped. The empty name is skipped too, since the type 17 placeholder carries no
            // animation until its first flight.
            for (int tag : {1, 2, 3}) {
                if (auto* s = c->skeleton(tag); s && !s->animationName().empty()) {
                    EXPECT_TRUE(s->hasAnimation(s->animationName()));
                }
            }
            c->removeFromParent();
        }
    // Programmes with two skeletons: 1, 4, 8, 10, 13, 15, 16, 17, 18.
    EXPECT_EQ(seen.size(), 5u * (18 + 9));
    // The log also covers a load or an animation change that came and went between two samples.
    EXPECT_FALSE(h.logged("missing skeleton"));
    EXPECT_FALSE(h.logged("has no animation"));
}

TEST(ActorsAssets, EveryWeatherKindLoadsGeneratedPicturesSkeletonsAndOverlays) {
    Harness h;
    auto* scene = engine::Scene::create();
    engine::Director::shared().runWithScene(scene);
    const std::string gen = std::string(POMUTA_GENERATED_DIR) + "/";
    std::set<std::string> seen;
    for (int kind = 0; kind <= 5; ++kind)
        for (bool front : {false, true}) {
            // Both sides of a kind are built, since the back holds the picture and skeletons while
            // the front holds the overlay.
            auto* w = actors::Weather::create(actors::weatherFromNumber(kind), front);
            scene->addChild(w);
            for (auto* n : engine::testing::nodesInDrawOrder(w)) {
                if (auto* sprite = dynamic_cast<engine::Sprite*>(n)) {
                    EXPECT_TRUE(std::filesystem::is_regular_file(gen + sprite->textureFile()))
                        << sprite->textureFile();
                    // Finding the file on disk is not enough: the sprite must also have taken it
                    // instead of falling back to a placeholder.
                    EXPECT_FALSE(sprite->isPlaceholder()) << sprite->textureFile();
                }
                if (auto* s = dynamic_cast<spine::SkeletonAnimation*>(n))
                    expectPlayable(*s, seen);
                if (auto* o = dynamic_cast<lwf::LWFNode*>(n)) {
                    EXPECT_TRUE(std::filesystem::is_regular_file(gen + o->file())) << o->file();
                    // Fatal, unlike the checks around it, because the loop below reads the
                    // overlay's data.
                    ASSERT_TRUE(o->isLoaded()) << o->file();
                    for (const auto& layer : o->data()->layers) {
                        // A layer may name no picture, and then there is nothing to look up.
                        if (!layer.picture.empty()) {
                            EXPECT_TRUE(engine::ImageInfo::shared().sizeOf(layer.picture))
                                << layer.picture;
                        }
                    }
                }
            }
            w->removeFromParent();
        }
    // Rain brings 3 skeletons, snow 2, typhoon 4 and hail 2, which makes 11. Room, fine weather
    // and the front sides add none.
    EXPECT_EQ(seen.size(), 11u);
}

TEST(ActorsAssets, TitleAndBoneAwardSkeletonsPlayTheirAnimations) {
    Harness h;
    struct Case {
        const char* json;
        const char* atlas;
        const char* animation;
    };
    const Case cases[] = {
        {"loading/loading.json", "loading/loading.atlas", "loading"},
        {"bone_point/bone_point.json", "bone_point/bone_point.atlas", "bone_point"}};
    for (const auto& c : cases) {
        auto* s = spine::SkeletonAnimation::create(c.json, c.atlas, 1.0f);
        EXPECT_TRUE(s->setAnimation(0, c.animation, true)) << c.json;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: the path must resolve inside the generated folder and not to a file of the same
        // name elsewhere.
        EXPECT_EQ(engine::Files::shared().fullPath(c.json).rfind(POMUTA_GENERATED_DIR, 0), 0u);
        EXPECT_TRUE(engine::ImageInfo::shared().sizeOf(s->pagePicture())) << c.json;
    }
}

}  // namespace
