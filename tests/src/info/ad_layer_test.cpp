/*
 * Checks where the ad banner goes and when it is asked for. bannerPosition is tested as a plain
 * function first; the layer tests then follow the whole path, in which making the layer asks the
 * host for the screen density, the answer arrives on a later frame, and the banner is requested
 * with the position worked out from it. Screen size and the ad switch come from the store and have
 * to be set before the layer is made. Density answers can be automatic or given by hand, which
 * lets a test hold one back or send it after the layer has gone.
 */
#include "info/ad_layer.h"

#include <gtest/gtest.h>

#include "app/settings.h"
#include "app/store_keys.h"
#include "engine/director.h"
#include "engine/image_info.h"
#include "engine/sprite.h"
#include "engine/store.h"
#include "info_fixture.h"

namespace keys = app::keys;

namespace {
// Puts the layer into a running scene and reads back what reached the ad networks.
class InfoAdLayer : public InfoFixture {
  protected:
    // My Page's place for it: in the running scene, so it lives until the scene goes.
    info::AdLayer* addToScene() {
        // The layer must sit in the scene that runs, since an answer for a layer that has left
        // opens no banner.
        auto* scene = engine::Scene::create();
        info::AdLayer* layer = info::AdLayer::create();
        scene->addChild(engine::Layer::create());
        scene->addChild(layer, 10);
        engine::Director::shared().replaceScene(scene);
        return layer;
    }
    static float menuHeight() {
        // Read from the picture, so the expected heights follow the artwork. A picture that cannot
        // be found throws here and fails the test.
        return engine::ImageInfo::shared().sizeOf("bg_menu.png").value().height;
    }
    static void storeScreen(int width, int height) {
        engine::Store::shared().setInt(keys::kDispWidth, width);
        engine::Store::shared().setInt(keys::kDispHeight, height);
    }
    // Null as long as no banner has been requested, which the tests use as proof that nothing was
    // opened.
    static const ads::AdRequest* banner() {
        return ads::AdNetworks::shared().last(ads::AdKind::Banner);
    }
};
}  // namespace

TEST(InfoBannerPosition, CentresTheBannerOnTheScreenPixelsAboveTheMenuBar) {
    struct Case {
        float density;
        int width, height;
        float x, offset;
    };
    // The banner is 320 x density pixels wide and the rest is split evenly: at density 2 on 720
    // pixels, (720 - 640) / 2 = 40. The height above the menu bar is a flat 50 below density 1.5,
    // and from 1.5 on it is 100 divided by densityY, the screen height over 1280 and at least 1.
    // So 1920 rows give 100 / 1.5, and 1.49 against 1.5 marks the switch.
    const Case cases[] = {
        {2.0f, 720, 1280, 40, 100},          // margin 80
        {1.0f, 320, 1280, 0, 50},            // no margin, low density
        {2.0f, 600, 1280, 0, 100},           // narrower than the banner: no negative margin
        {3.0f, 1080, 1920, 60, 100 / 1.5f},  // densityY 1.5
        {2.0f, 720, 800, 40, 100},           // shorter screens count as 1280 rows
        {1.49f, 720, 1280, (720 - 1.49f * 320) / 2, 50},
        {1.5f, 720, 2560, (720 - 1.5f * 320) / 2, 50},  // 100 over densityY 2
    };
    for (const Case& c : cases) {
        const info::BannerPosition at = info::bannerPosition(c.density, c.width, c.height, 130);
        EXPECT_FLOAT_EQ(at.x, c.x) << c.density << " " << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(at.y, 130 + c.offset) << c.density << " " << c.width << "x" << c.height;
    }
}

TEST_F(InfoAdLayer, AdsOnAskTheDensityThenOpenTheBannerWithTheSettingsIds) {
    // At the default density of this host, 2, these sizes give the first row of the position
    // table: x 40 and 100 above the bar.
    storeScreen(720, 1280);
    addToScene();
    EXPECT_EQ(host().callCount("getDensity"), 1u) << "asked while the layer is made";
    EXPECT_EQ(banner(), nullptr) << "the answer comes on a later frame";
    h.frame();
    ASSERT_NE(banner(), nullptr);
    EXPECT_FLOAT_EQ(banner()->x, 40);
    EXPECT_FLOAT_EQ(banner()->y, menuHeight() + 100);
    const auto& s = app::Settings::shared();
    // The order matters: the API key comes first and the spot id second.
    EXPECT_EQ(banner()->ids,
              (std::vector<std::string>{s.nendBannerApiKey(), s.nendBannerSpotId()}));
    EXPECT_TRUE(banner()->wellFormed);
    EXPECT_EQ(h.findSprite(info::AdLayer::kPromotionPicture), nullptr);
    // A further second of frames must not bring a second request.
    h.advance(1);
    EXPECT_EQ(ads::AdNetworks::shared().count(ads::AdKind::Banner), 1) << "one per layer";
}

TEST_F(InfoAdLayer, DensityAnswersAndTheirFallbacks) {
    struct Case {
        const char* what;
        bool stored;
        float density;  // 0: the host fails
        float x, offset;
    };
    // A failed request is reckoned as density 1, so 1080 pixels leave (1080 - 320) / 2 = 380 on
    // each side, and the offset stays 50 even on 1920 rows because low densities are not scaled.
    // With no stored size the width is taken as 320 x 2 = 640, exactly the banner, which leaves no
    // margin.
    const Case cases[] = {
        {"density 3 on 1080 x 1920", true, 3.0f, 60, 100 / 1.5f},
        {"failure counts as density 1", true, 0, (1080 - 320) / 2.0f, 50},
        {"nothing stored: 320 x density wide, 1280 high", false, 2.0f, 0, 100},
    };
    for (const Case& c : cases) {
        // Each case on an engine of its own (an empty store, no ads asked for yet).
        engine::testing::Harness fresh;
        // The path is given again because the engine is new for each case.
        engine::Files::shared().setWritablePath(dataDir_);
        if (c.stored)
            storeScreen(1080, 1920);
        // Switches the automatic answer off, so that the case decides between an answer and a
        // failure. It has to come before the layer is made, as that is when the density is asked
        // for.
        host().setAutoDensity(std::nullopt);
        addToScene();
        if (c.density > 0)
            host().answerDensity(c.density);
        else
            host().failDensity();
        fresh.frame();
        ASSERT_NE(banner(), nullptr) << c.what;
        EXPECT_FLOAT_EQ(banner()->x, c.x) << c.what;
        EXPECT_FLOAT_EQ(banner()->y, menuHeight() + c.offset) << c.what;
    }
}

TEST_F(InfoAdLayer, NoAnswerOrAGoneLayerOpensNothing) {
    host().setAutoDensity(std::nullopt);
    addToScene();
    h.advance(5);
    ASSERT_NE(h.mainLayer(), nullptr);
    EXPECT_EQ(host().pendingCount(host::HostActivity::Request::Density), 1u);
    EXPECT_EQ(banner(), nullptr) << "the request waits for the host";

    // The scene goes while its request is still waiting. The frame lets the change take effect
    // before the late answer is sent, which must then find no layer to act on.
    engine::Director::shared().replaceScene(engine::Scene::create());
    h.frame();
    host().answerDensity(2.0f);
    h.frame();
    EXPECT_EQ(banner(), nullptr) << "the layer left with its scene";
}

TEST_F(InfoAdLayer, AdsOffShowThePromotionalPictureInstead) {
    // A stored 1 turns the ads off; with nothing stored, as in the tests above, they are on.
    engine::Store::shared().setInt(keys::kConfAdOnoff, 1);
    addToScene();
    h.advance(1);
    ASSERT_NE(h.mainLayer(), nullptr);
    // With no banner to place, the density is not even asked for.
    EXPECT_EQ(host().callCount("getDensity"), 0u);
    EXPECT_EQ(ads::AdNetworks::shared().count(ads::AdKind::Banner), 0);
    const engine::Sprite* picture = h.findSprite(info::AdLayer::kPromotionPicture);
    ASSERT_NE(picture, nullptr);
    // Anchored at the middle of its lower edge, the picture stands on top of the menu bar whatever
    // its own height.
    EXPECT_EQ(picture->anchorPoint(), engine::Vec2(0.5f, 0));
    EXPECT_EQ(picture->position(), engine::Vec2(320, menuHeight()));
}
