/*
 * Builds the weather layer for each kind and side and checks its children: their order, files,
 * animations and positions. A back layer is a picture followed by looping skeletons, while a front
 * layer is either one overlay or one hidden picture. Everything is built by create, so the tests
 * look at the children at once and do not advance the clock.
 */
#include "actors/weather.h"

#include <gtest/gtest.h>

#include "actors/weather_assets.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/testing.h"
#include "lwf/lwf_node.h"
#include "spine/skeleton_animation.h"

using actors::Weather;
using actors::WeatherType;
using engine::Vec2;
using engine::testing::Harness;

namespace {

class ActorsWeather : public ::testing::Test {
  protected:
    ActorsWeather() {
        scene = engine::Scene::create();
        engine::Director::shared().runWithScene(scene);
        size = engine::Director::shared().visibleSize();
    }
    // The back layer goes in at order 0 and the front one at order 4, which leaves room between
    // them for the dog.
    Weather* make(int kind, bool front) {
        auto* w = Weather::create(actors::weatherFromNumber(kind), front);
        scene->addChild(w, front ? 4 : 0, front ? 1 : 0);
        return w;
    }
    Harness h;
    engine::Scene* scene = nullptr;
    engine::Size size;
};

TEST_F(ActorsWeather, BackLayersHoldThePictureThenTheSkeletonsInOrder) {
    struct Case {
        int kind;
        const char* picture;
        std::vector<std::string> skeletons;
    };
    const Case cases[] = {
        {0, "bg_anim/bg_room.jpg", {}},
        {1, "bg_anim/bg_fine.jpg", {}},
        {2, "bg_anim/rain/rain_bg.jpg", {"rain_bg_splash", "rain_bg1", "rain_bg2"}},
        {3, "bg_anim/snow/snow_bg.jpg", {"snow_bg1", "snow_bg2"}},
        {4,
         "bg_anim/typhoon/typhoon_bg.jpg",
         {"typhoon_bg_splash", "typhoon_thunder", "typhoon_bg1", "typhoon_bg2"}},
        {5, "bg_anim/hail/hail_bg.jpg", {"hail_bg1", "hail_bg2"}},
    };
    for (const auto& c : cases) {
        // Each layer is removed at the end of its turn, so the scene never holds two kinds at
        // once.
        auto* w = make(c.kind, false);
        EXPECT_FALSE(w->getIsFront());
        EXPECT_EQ(w->getWeatherType(), actors::weatherFromNumber(c.kind));
        const auto& children = w->children();
        // Fatal, because the lines below index the children: the picture plus one child for each
        // skeleton, so 4 for rain and 5 for typhoon.
        ASSERT_EQ(children.size(), 1 + c.skeletons.size()) << c.kind;
        auto* picture = dynamic_cast<engine::Sprite*>(children[0]);
        ASSERT_TRUE(picture) << c.kind;
        EXPECT_EQ(picture->textureFile(), c.picture);
        EXPECT_TRUE(picture->isVisible());
        EXPECT_EQ(picture->position(), Vec2(0.5f * size.width, 0.5f * size.height));
        for (size_t i = 0; i < c.skeletons.size(); ++i) {
            // Child 0 is the picture, so skeleton i is child i + 1. The order matters, since it
            // decides which skeleton is drawn over which.
            auto* s = dynamic_cast<spine::SkeletonAnimation*>(children[i + 1]);
            ASSERT_TRUE(s) << c.kind;
            const std::string& n = c.skeletons[i];
            const std::string folder = actors::weatherFolder(actors::weatherFromNumber(c.kind));
            // The skeleton's name is used three times, as folder, file and animation. Typhoon's
            // thunder, for example, is bg_anim/typhoon/typhoon_thunder/typhoon_thunder.json.
            EXPECT_EQ(s->skeletonFile(), "bg_anim/" + folder + "/" + n + "/" + n + ".json");
            EXPECT_EQ(s->atlasFile(), "bg_anim/" + folder + "/" + n + "/" + n + ".atlas");
            EXPECT_EQ(s->animationName(), n);
            EXPECT_TRUE(s->isLooping());
            EXPECT_EQ(s->position(), Vec2(0.5f * size.width, 0.5f * size.height));
        }
        w->removeFromParent();
    }
}

TEST_F(ActorsWeather, RainSkeletonPathsAreThoseOfTheFiles) {
    EXPECT_EQ(actors::weatherSkeletonJson(actors::WeatherType::Rain, "rain_bg1"),
              "bg_anim/rain/rain_bg1/rain_bg1.json");
    EXPECT_EQ(actors::weatherSkeletonAtlas(actors::WeatherType::Rain, "rain_bg1"),
              "bg_anim/rain/rain_bg1/rain_bg1.atlas");
}

TEST_F(ActorsWeather, RoomAndFineShowNothingInFront) {
    for (int kind : {0, 1}) {
        auto* w = make(kind, true);
        EXPECT_TRUE(w->getIsFront());
        ASSERT_EQ(w->childCount(), 1u);
        auto* picture = dynamic_cast<engine::Sprite*>(w->children()[0]);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->textureFile(), actors::weatherPicture(actors::weatherFromNumber(kind)));
        // The picture is still created, but hidden: shown in front, it would cover everything
        // behind this layer.
        EXPECT_FALSE(picture->isVisible());
        w->removeFromParent();
    }
}

TEST_F(ActorsWeather, FrontOverlayHangsFromTheTopLeftOfTheVisibleArea) {
    // The array is indexed by kind. The two empty entries stand for kinds 0 and 1, which have no
    // overlay, and the loop starts at 2 to pass over them.
    const char* files[] = {"",
                           "",
                           "bg_anim/rain/front_rain/front_rain.lwf",
                           "bg_anim/snow/front_snow/front_snow.lwf",
                           "bg_anim/typhoon/front_typhoon/front_typhoon.lwf",
                           "bg_anim/hail/front_hail/front_hail.lwf"};
    for (int kind = 2; kind <= 5; ++kind) {
        auto* w = make(kind, true);
        ASSERT_EQ(w->childCount(), 1u);
        // The cast gives null for any other node type, so this also proves that the front holds an
        // overlay and not a picture.
        auto* overlay = dynamic_cast<lwf::LWFNode*>(w->children()[0]);
        ASSERT_TRUE(overlay) << kind;
        EXPECT_EQ(overlay->file(), files[kind]);
        // y grows upwards, so the top left corner is x 0 and y equal to the full height.
        EXPECT_EQ(overlay->position(), Vec2(0, size.height));
        w->removeFromParent();
    }
}

TEST_F(ActorsWeather, UnknownKindsBuildEmptyLayers) {
    // -1 and 6 lie directly beside the valid kinds 0 to 5. Such a layer is still a usable node
    // that can be added and removed, only without children.
    for (int kind : {-1, 6, 99})
        for (bool front : {false, true}) {
            auto* w = make(kind, front);
            EXPECT_EQ(w->childCount(), 0u) << kind << front;
            w->removeFromParent();
        }
}

// The pictures of all kinds but the typhoon sit at the window's middle height, while the
// typhoon's picture and every skeleton follow the visible origin. The director's origin is (0, 0)
// under the fixed-width policy, so the two agree on screen; the accessors let a subclass see both.
TEST_F(ActorsWeather, AccessorsReadAndWriteTheKindAndSide) {
    auto* w = make(2, false);
    // The layer was built as rain at the back. The test reads back the stored values only and
    // expects nothing of the children already built.
    w->setWeatherType(actors::WeatherType::Hail);
    w->setIsFront(true);
    EXPECT_EQ(w->getWeatherType(), actors::WeatherType::Hail);
    EXPECT_TRUE(w->getIsFront());
    EXPECT_EQ(w->className(), "Weather");
}

}  // namespace
