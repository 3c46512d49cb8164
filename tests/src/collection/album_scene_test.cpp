/*
 * Drives the album from its list of rows to the replay scene and back, by tapping pictures and
 * advancing the clock. Unlock flags in the store decide which rows show a picture and react to a
 * tap; such a tap fades into a replay of that look, weather and overtime level. From the replay, a
 * tweet travels through the host and its answer returns to the scene, which adds points to the
 * store and then plays a celebration and an ad. Further tests cover values out of range, failed
 * answers and the ways out of the scene.
 */
#include "collection/album_scene.h"

#include <gtest/gtest.h>

#include "actors/chara.h"
#include "actors/weather.h"
#include "ads/ad_networks.h"
#include "app/settings.h"
#include "app/store_keys.h"
#include "bridges/native_callbacks.h"
#include "collection/album_rules.h"
#include "collection/clothes_scene.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/random.h"
#include "engine/store.h"
#include "tests/src/collection/collection_fixture.h"

using namespace collection;
using engine::Store;

namespace {

class CollectionAlbum : public collection::testing::CollectionTest {
  protected:
    // Without the callbacks, the host's answers to a tweet or sign-in would have no way back to
    // the scene.
    void SetUp() override { bridges::installNativeCallbacks(); }
    // Scrolls to the row and runs a frame before looking, since a table need not hold a cell for a
    // row out of view. A missing cell or picture gives "(none)", which matches no expected file
    // name and so fails the comparison without a crash.
    std::string rowPicture(ClothesScene* clothes, int index) {
        clothes->tableView()->scrollToCell(index);
        h.frame();
        auto* cell = clothes->tableView()->cellAtIndex(index);
        auto* picture =
            cell ? cell->getChildByTag<engine::Sprite>(ClothesScene::kAlbumPictureTagBase + index)
                 : nullptr;
        return picture ? picture->textureFile() : "(none)";
    }
    std::string runningLayer() {
        return h.mainLayer() ? h.mainLayer()->className() : std::string("(none)");
    }
};

// The 75 rows are 5 looks by 5 weathers by 3 overtime levels, with the level changing fastest.
TEST_F(CollectionAlbum, NothingUnlockedShowsEveryRowLocked) {
    ClothesScene* clothes = run<ClothesScene>(ClothesScene::sceneWithParam(3));
    ASSERT_NE(clothes->tableView(), nullptr);
    EXPECT_EQ(clothes->tableView()->numberOfCells(), 75);
    for (int i = 0; i < 75; ++i) EXPECT_EQ(rowPicture(clothes, i), kAlbumLockedPicture) << i;
    EXPECT_EQ(clothes->marker(), nullptr) << "the album has no marker";
    ASSERT_TRUE(tapCell(clothes->tableView(), 20));
    // Longer than the roughly 1.2 s in which an unlocked row reaches its replay in the tap test,
    // so a tap wrongly accepted would show by now.
    h.advance(1.5);
    EXPECT_EQ(runningLayer(), "ClothesScene") << "a locked row ignores the tap";
    EXPECT_EQ(rowPicture(clothes, 20), kAlbumLockedPicture);
}

TEST_F(CollectionAlbum, UnlockedRowsShowTheirPicture) {
    // The key holds look, weather and programme. Look 2, weather 2, level 3 is row 15 + 3 + 2 =
    // 20, and its programme is 4 + 1 + 2 * 5 = 15: programmes start at 4, go up by one per weather
    // and by five per level. The picture name ends in the level instead, hence 02_02_03.
    Store::shared().setBool("Key_Scene_02_02_15", true);
    Store::shared().setBool("Key_Scene_05_05_18", true);
    // Unlocked under another programme: not this album's row.
    Store::shared().setBool("Key_Scene_01_01_05", true);
    ClothesScene* clothes = run<ClothesScene>(ClothesScene::sceneWithParam(1));
    ASSERT_TRUE(tapItem("button_tag_album_off.png"));
    EXPECT_EQ(clothes->tabIndex(), 3);
    EXPECT_EQ(rowPicture(clothes, 20), "button_album/button_album_02_02_03_off.png");
    EXPECT_EQ(rowPicture(clothes, 74), "button_album/button_album_05_05_03_off.png");
    EXPECT_EQ(rowPicture(clothes, 0), kAlbumLockedPicture);
    // Row 19 is the level just below row 20 in the same look and weather, so an unlock must not
    // spill over to its neighbour.
    EXPECT_EQ(rowPicture(clothes, 19), kAlbumLockedPicture);

    // Back to the looks and again to the album: the rows are read from the store again.
    Store::shared().setBool("Key_Scene_01_01_04", true);
    ASSERT_TRUE(tapItem("button_tag_chara_off.png"));
    ASSERT_TRUE(tapItem("button_tag_album_off.png"));
    EXPECT_EQ(rowPicture(clothes, 0), "button_album/button_album_01_01_01_off.png");
}

TEST_F(CollectionAlbum, TapPressesTheRowThenFadesIntoTheReplay) {
    Store::shared().setBool("Key_Scene_02_02_15", true);
    ClothesScene* clothes = run<ClothesScene>(ClothesScene::sceneWithParam(3));
    ASSERT_TRUE(tapCell(clothes->tableView(), 20));
    EXPECT_EQ(rowPicture(clothes, 20), "button_album/button_album_02_02_03_on.png");
    // The scene change must begin between about 0.25 s and 0.35 s after the tap; the next two
    // steps bracket that moment.
    h.advance(0.25);
    EXPECT_FALSE(engine::Director::shared().isInTransition()) << "the pressed row shows first";
    h.advance(0.1);
    EXPECT_TRUE(engine::Director::shared().isInTransition());
    h.advance(0.85);
    ASSERT_EQ(runningLayer(), "AlbumScene");
    auto* album = dynamic_cast<AlbumScene*>(h.mainLayer());
    EXPECT_EQ(album->charaType(), 2);
    EXPECT_EQ(album->getAnimType(), 15);
    EXPECT_EQ(album->getCaption(), "てんこう：あめ　 残業:２時間以上（レア）");
}

TEST_F(CollectionAlbum, ReplayShowsBackdropOverlayAndTheDogInItsProgramme) {
    // The arguments are look, weather and level. Look 3 is the rapper, weather 4 the typhoon, and
    // level 1 gives programme 4 + 3 + 0 = 7.
    auto* album = run<AlbumScene>(AlbumScene::sceneWithParam(3, 4, 1));
    ASSERT_NE(album, nullptr);
    auto* backdrop = album->getChildByTag<actors::Weather>(AlbumScene::kBackdropTag);
    auto* overlay = album->getChildByTag<actors::Weather>(AlbumScene::kOverlayTag);
    auto* chara = album->getChildByTag<actors::Chara>(AlbumScene::kCharaTag);
    ASSERT_NE(backdrop, nullptr);
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(chara, nullptr);
    EXPECT_EQ(backdrop->getWeatherType(), actors::WeatherType::Typhoon);
    EXPECT_FALSE(backdrop->getIsFront());
    EXPECT_TRUE(overlay->getIsFront());
    // Draw order is backdrop, dog, overlay, so the dog stands between the two weather layers.
    EXPECT_LT(backdrop->localZOrder(), chara->localZOrder());
    EXPECT_GT(overlay->localZOrder(), chara->localZOrder());
    EXPECT_EQ(chara->getCharaType(), actors::CharaType::Rapper);
    EXPECT_EQ(chara->getAnimType(), 7) << "a programme that stands still";
    const engine::Size visible = engine::Director::shared().visibleSize();
    // The cast to int drops the fraction, so a width of 641 would place the dog at 320 and not
    // 320.5.
    EXPECT_EQ(chara->getPosX(), static_cast<float>(static_cast<int>(visible.width * 0.5f)));
    EXPECT_EQ(chara->getPosY(), static_cast<float>(static_cast<int>(visible.height * 0.4f)));

    EXPECT_EQ(album->menuLayer()->buttonId(), 7);
    EXPECT_EQ(host::HostActivity::shared().lastCall("sendScreen")->toString(),
              "sendScreen \"AlbumScene\"");
    const ads::AdRequest* spot = ads::AdNetworks::shared().last(ads::AdKind::Registration);
    ASSERT_NE(spot, nullptr);
    const auto& settings = app::Settings::shared();
    EXPECT_EQ(spot->ids,
              (std::vector<std::string>{settings.imobilePublisherId(), settings.imobileMediaId(),
                                        settings.imobileSpotId()}));
}

TEST_F(CollectionAlbum, LookAndWeatherOutsideTheirRangesReplayTheFirst) {
    // Look 9 and weather 0 both fall back to the first of their kind, and the programme follows
    // the corrected weather: 4 + 0 + 0 = 4.
    auto* album = run<AlbumScene>(AlbumScene::sceneWithParam(9, 0, 1));
    auto* chara = album->getChildByTag<actors::Chara>(AlbumScene::kCharaTag);
    EXPECT_EQ(chara->getCharaType(), actors::CharaType::Pomuta);
    EXPECT_EQ(chara->getAnimType(), 4);
    EXPECT_EQ(album->getChildByTag<actors::Weather>(AlbumScene::kBackdropTag)->getWeatherType(),
              actors::WeatherType::Fine);
    EXPECT_EQ(album->charaType(), 9) << "the look is kept as received for the tweet";
}

TEST_F(CollectionAlbum, TweetSendsTheCaptionAndThePackagedPicture) {
    // Weather 3 at level 2 is programme 4 + 2 + 5 = 11, which together with look 2 gives the
    // picture name 02_11 checked at the end.
    run<AlbumScene>(AlbumScene::sceneWithParam(2, 3, 2));
    ASSERT_TRUE(tapItem("button_twitter_off.png"));
    const host::Call* tweet = host::HostActivity::shared().lastCall("tweet2");
    ASSERT_NE(tweet, nullptr);
    ASSERT_EQ(tweet->args.size(), 2u);
    EXPECT_EQ(std::get<std::string>(tweet->args[0]),
              "みため:ぎゃる  てんこう：ゆき　 残業:２時間以上（のーまる） " +
                  app::Settings::shared().shortStoreLink() + " #ポムタ #残業 #ぼくのポムタ");
    EXPECT_EQ(std::get<std::string>(tweet->args[1]), "icon/twitter_icon_02_11.png");
}

// Follows one reward in order: points stored, celebration after 0.5 s, ad 4.5 s after that. The
// touch flag is down during the celebration and must be up again once the ad has been requested.
TEST_F(CollectionAlbum, SuccessfulTweetAwardsPointsWithTheCelebration) {
    Store::shared().setInt(app::keys::kPointBone, 100);
    auto* album = run<AlbumScene>(AlbumScene::sceneWithParam(1, 1, 1));
    ASSERT_TRUE(tapItem("button_twitter_off.png"));
    // Queued after the scene is built and the tweet sent, so nothing drawn earlier can use it up.
    // The reward is 7, taking the stored 100 to 107.
    engine::Random::shared().queue(6);  // 6 mod 10 + 1
    ASSERT_TRUE(host::HostActivity::shared().answerPost(true));
    // The answer is looked for one frame later, once the scene has had its turn to handle it.
    h.frame();
    EXPECT_TRUE(h.logged("AlbumScene:onSuccessTwitter"));
    EXPECT_EQ(album->getAddPoint(), 7);
    EXPECT_EQ(Store::shared().getInt(app::keys::kPointBone, 0), 107);
    EXPECT_FALSE(Store::shared().hasPendingWrites()) << "stored before the celebration";
    EXPECT_TRUE(album->menuLayer()->getTouchFlag()) << "the celebration starts 0.5 s later";

    h.advance(0.5);
    EXPECT_FALSE(album->menuLayer()->getTouchFlag());
    engine::Node* container = nullptr;
    // The container is recognised by its z-order; the number label is then found inside it by tag.
    for (engine::Node* child : album->children())
        if (child->localZOrder() == AlbumScene::kAwardZ)
            container = child;
    ASSERT_NE(container, nullptr);
    auto* number = container->getChildByTag<engine::Label>(AlbumScene::kAwardLabelTag);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->string(), "7");
    EXPECT_EQ(ads::AdNetworks::shared().count(ads::AdKind::Spot), 0);

    // Stops at 4.4 s into the celebration, just short of the ad; the next 0.2 s crosses the 4.5 s
    // mark.
    h.advance(4.4);
    EXPECT_EQ(ads::AdNetworks::shared().count(ads::AdKind::Spot), 0);
    h.advance(0.2);
    EXPECT_EQ(ads::AdNetworks::shared().count(ads::AdKind::Spot), 1) << "the ad 4.5 s later";
    EXPECT_TRUE(album->menuLayer()->getTouchFlag());
    EXPECT_EQ(runningLayer(), "AlbumScene") << "the album stays";
}

TEST_F(CollectionAlbum, TweetRewardFollowsTheRangeKey) {
    struct Case {
        int range;
        int random;
        int points;
    };
    // From a range of 1 upwards the reward is the random number modulo the range, plus 1: 9 mod 10
    // + 1 = 10, 5 mod 3 + 1 = 3, 12345 mod 1 + 1 = 1. A range of 0 gives nothing, and -5 takes two
    // points away, leaving 48 of the 50.
    const Case cases[] = {{10, 9, 10}, {3, 5, 3}, {1, 12345, 1}, {0, 0, 0}, {-5, 0, -2}};
    for (const Case& c : cases) {
        Store::shared().setInt(app::keys::kPointBone, 50);
        Store::shared().setInt("Key_point_range_twitter_03", c.range);
        auto* album = run<AlbumScene>(AlbumScene::sceneWithParam(1, 1, 1));
        // Clears a number the previous case left unused, and comes after the scene is built, so
        // the count below reflects the reward alone.
        engine::Random::shared().reset();
        engine::Random::shared().queue(static_cast<uint32_t>(c.random));
        // Called directly, so no tweet or host answer is needed for each case.
        album->onSuccessTwitter();
        EXPECT_EQ(album->getAddPoint(), c.points) << c.range;
        EXPECT_EQ(Store::shared().getInt(app::keys::kPointBone, 0), 50 + c.points) << c.range;
        EXPECT_EQ(engine::Random::shared().queued(), c.range >= 1 ? 0u : 1u)
            << "one draw, or none below 1";
    }
}

TEST_F(CollectionAlbum, FailedTweetOrSignInOnlyLogs) {
    run<AlbumScene>(AlbumScene::sceneWithParam(1, 1, 1));
    ASSERT_TRUE(tapItem("button_twitter_off.png"));
    host::HostActivity::shared().answerPost(false);
    host::HostActivity::shared().reportAuth(false);
    // Well past the 0.5 s after which a success would start its celebration, so a delayed effect
    // would have had time to show.
    h.advance(5);
    EXPECT_TRUE(h.logged("AlbumScene:onFailTwitter"));
    EXPECT_TRUE(h.logged("AlbumScene:onFailAuth"));
    EXPECT_EQ(Store::shared().getInt(app::keys::kPointBone, 0), 0);
    EXPECT_EQ(runningLayer(), "AlbumScene");
}

// Each way out starts from a fresh replay, because the one before has left the scene. The back
// button on screen returns to tab 3, the album, and menu button 03 opens tab 1.
TEST_F(CollectionAlbum, BackReturnsToTheAlbumTabAndTheMenuBarLeads) {
    run<AlbumScene>(AlbumScene::sceneWithParam(1, 1, 1));
    ASSERT_TRUE(tapItem("button_back_off.png"));
    h.frame();
    ASSERT_EQ(runningLayer(), "ClothesScene");
    EXPECT_EQ(dynamic_cast<ClothesScene*>(h.mainLayer())->tabIndex(), 3);

    run<AlbumScene>(AlbumScene::sceneWithParam(1, 1, 1));
    ASSERT_TRUE(tapItem("button_menu/button_menu_03_off.png")) << "every menu button leads away";
    h.frame();
    ASSERT_EQ(runningLayer(), "ClothesScene");
    EXPECT_EQ(dynamic_cast<ClothesScene*>(h.mainLayer())->tabIndex(), 1);

    run<AlbumScene>(AlbumScene::sceneWithParam(1, 1, 1));
    // Unlike the button on screen, the device's back key ends the application.
    h.back();
    EXPECT_TRUE(engine::Director::shared().isEnded());
}

}  // namespace
