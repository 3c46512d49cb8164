/*
 * Drives the clothes scene with simulated taps and time, and checks the buttons, the marker, the
 * question dialog and what Yes or No leave in the store. A test first writes the settings and
 * owned items it needs, then opens the scene on a tab. Buttons are looked up by the picture they
 * show, so finding one also checks whether it is enabled. After a tap on an item the tests let the
 * dialog finish opening before they read its message or answer it.
 */
#include "collection/clothes_scene.h"

#include <gtest/gtest.h>

#include "app/store_keys.h"
#include "collection/shop_scene.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/store.h"
#include "tests/src/collection/collection_fixture.h"

using namespace collection;
using engine::Store;

namespace {

class CollectionClothesScene : public collection::testing::CollectionTest {
  protected:
    // A second call replaces the running scene, so loops may call this repeatedly, but a pointer
    // or button from an earlier call must not be used afterwards. The result is null when the main
    // layer is not a ClothesScene.
    ClothesScene* open(int tab = 1) { return run<ClothesScene>(ClothesScene::sceneWithParam(tab)); }
    engine::MenuItem* button(const std::string& picture) { return h.findMenuItem(picture); }
    // The placeholder text lets a missing layer fail as a readable comparison instead of a null
    // dereference.
    std::string runningLayer() {
        return h.mainLayer() ? h.mainLayer()->className() : std::string("(none)");
    }
    std::string dialogText() {
        auto* dialog = h.nodeByTags({ClothesScene::kDialogTag});
        if (!dialog)
            return "(no dialog)";
        // The labels come from the whole scene, not just the dialog, so font and size are the sole
        // filter and the first match wins. If the message's font or size changes in the scene,
        // this condition has to change with it.
        for (engine::Label* label : h.labels())
            if (label->fontName() == "arial" && label->fontSize() == 38)
                return label->string();
        return "(no message)";
    }
};

// No item is marked as owned and no setting is stored, so the first button of a tab is the current
// choice and the others show their disabled pictures.
TEST_F(CollectionClothesScene, FirstStartOnlyTheFirstButtonsAreActiveAndMarked) {
    struct Case {
        int tab;
        const char* first;
        std::vector<const char*> disabled;
    };
    const Case cases[] = {
        {1,
         "button_chara/button_chara_normal_off.png",
         {"button_chara/button_chara_gyaru_disabled.png",
          "button_chara/button_chara_rapper_disabled.png",
          "button_chara/button_chara_mother_disabled.png",
          "button_chara/button_chara_god_disabled.png"}},
        {2,
         "button_weather/button_weather_now_off.png",
         {"button_weather/button_weather_fine_disabled.png",
          "button_weather/button_weather_rain_disabled.png",
          "button_weather/button_weather_snow_disabled.png",
          "button_weather/button_weather_typhoon_disabled.png",
          "button_weather/button_weather_hail_disabled.png"}},
    };
    for (const Case& c : cases) {
        ClothesScene* clothes = open(c.tab);
        ASSERT_NE(clothes, nullptr);
        engine::MenuItem* first = button(c.first);
        ASSERT_NE(first, nullptr) << c.tab;
        for (const char* picture : c.disabled) EXPECT_NE(button(picture), nullptr) << picture;
        ASSERT_NE(clothes->marker(), nullptr);
        // The marker is a child of the board, while the button sits one level deeper in a menu.
        // Equal local positions therefore mean the same place on screen as long as the menu itself
        // has no offset.
        EXPECT_EQ(clothes->marker()->position(), first->position()) << c.tab;
        EXPECT_EQ(clothes->marker()->parent(), first->parent()->parent()) << "on the board";
        // Marker and menu are siblings on the board, so the marker's order is compared with the
        // menu's and not with the button's.
        EXPECT_GT(clothes->marker()->localZOrder(), first->parent()->localZOrder())
            << "drawn above the buttons";

        // A tap on a disabled button or the current one does nothing.
        engine::Log::shared().clear();
        ASSERT_TRUE(h.tapNode(button(c.disabled[0])));
        ASSERT_TRUE(h.tapNode(first));
        // One second is longer than the 0.85 s a dialog needs to open, so a dialog that started
        // late would be noticed too.
        h.advance(1.0);
        EXPECT_FALSE(clothes->isDialogOpen());
        EXPECT_EQ(h.nodeByTags({ClothesScene::kDialogTag}), nullptr);
        // 99 is what selectItem() reports while nothing has been picked; a tap that opens the
        // question changes it to the button's value.
        EXPECT_EQ(clothes->selectItem(), 99);
    }
    EXPECT_EQ(host::HostActivity::shared().lastCall("sendScreen")->toString(),
              "sendScreen \"ClothesScene\"");
}

TEST_F(CollectionClothesScene, MarkerAnimatesItsSeventeenFramesForever) {
    ClothesScene* clothes = open();
    engine::Sprite* marker = clothes->marker();
    EXPECT_EQ(marker->textureFile(), "button_select/button_change_select_01.png");
    // The times are picked to fall in the middle of a 0.1 s frame, which leaves slack for the
    // frame run by open(). 0.45 s lies in the fifth frame (0.4 to 0.5), 1.65 s in the seventeenth
    // (1.6 to 1.7), and 1.75 s is 0.05 s into the second run.
    h.advance(0.45);
    EXPECT_EQ(marker->textureFile(), "button_select/button_change_select_05.png");
    h.advance(1.2);
    EXPECT_EQ(marker->textureFile(), "button_select/button_change_select_17.png");
    h.advance(0.1);
    EXPECT_EQ(marker->textureFile(), "button_select/button_change_select_01.png")
        << "the run starts again after 1.7 s";
    // Three whole runs later the animation is at the same phase, so the first picture must show
    // again; an animation that stopped after two runs would fail here.
    h.advance(1.7 * 3);
    EXPECT_EQ(marker->textureFile(), "button_select/button_change_select_01.png");
}

TEST_F(CollectionClothesScene, StoredChoicesMoveTheMarker) {
    struct Case {
        int tab;
        const char* key;
        int value;
        const char* itemKey;
        const char* picture;
    };
    // Look values and key numbers agree (4 and _04), but weather keys are one lower than the value
    // (4 and _03), because weather value 1 is the current weather, which has no key.
    const Case cases[] = {
        {1, app::keys::kSettingChara, 4, "Key_Item_Chara_04",
         "button_chara/button_chara_mother_off.png"},
        {2, app::keys::kSettingWeather, 1, nullptr, "button_weather/button_weather_now_off.png"},
        {2, app::keys::kSettingWeather, 4, "Key_Item_Weather_03",
         "button_weather/button_weather_snow_off.png"},
    };
    for (const Case& c : cases) {
        Store::shared().setInt(c.key, c.value);
        // Without ownership the button would carry its disabled picture and the lookup by the
        // "_off" name would find nothing.
        if (c.itemKey)
            Store::shared().setBool(c.itemKey, true);
        ClothesScene* clothes = open(c.tab);
        engine::MenuItem* item = button(c.picture);
        ASSERT_NE(item, nullptr) << c.picture;
        EXPECT_EQ(clothes->marker()->position(), item->position()) << c.picture;
    }
    // 9 matches no button of the first tab, so the marker has no place to go and stays at the
    // origin of its parent.
    Store::shared().setInt(app::keys::kSettingChara, 9);
    ClothesScene* clothes = open(1);
    EXPECT_EQ(clothes->marker()->position(), engine::Vec2(0, 0)) << "no button: board origin";
}

TEST_F(CollectionClothesScene, YesStoresTheLookAndReturnsToMyPage) {
    Store::shared().setBool("Key_Item_Chara_03", true);
    ClothesScene* clothes = open();
    ASSERT_TRUE(h.tapNode(button("button_chara/button_chara_rapper_off.png")));
    // The open flag and the selection change with the tap itself, before the dialog has finished
    // growing.
    EXPECT_TRUE(clothes->isDialogOpen());
    EXPECT_EQ(clothes->selectItem(), 3);
    waitDialogOpen();
    EXPECT_EQ(dialogText(), "ポムタのみためを\n「らっぱー」に変更しますか？");

    // A second item tap while the question is open is ignored.
    ASSERT_TRUE(h.tapNode(button("button_chara/button_chara_normal_off.png")));
    EXPECT_EQ(clothes->selectItem(), 3);

    ASSERT_TRUE(tapItem("button_yes_off.png"));
    EXPECT_EQ(Store::shared().getInt(app::keys::kSettingChara, 0), 3);
    // The choice must already be written out when Yes has been handled, not later at the scene
    // change.
    EXPECT_FALSE(Store::shared().hasPendingWrites());
    EXPECT_EQ(dialogText(), "お着替えしました");
    EXPECT_EQ(h.findMenuItem("button_yes_off.png"), nullptr) << "the dialog's buttons are off";

    // Together the two steps place the change to My Page between 1.2 s and 1.4 s after Yes.
    // Shortening the delay in the scene breaks the first check, lengthening it breaks the last.
    h.advance(1.2);
    EXPECT_EQ(runningLayer(), "ClothesScene") << "the confirmation stays readable";
    h.advance(0.2);
    EXPECT_EQ(runningLayer(), "MyPageScene");
}

TEST_F(CollectionClothesScene, YesOnTheWeathersTabStoresTheWeather) {
    Store::shared().setBool("Key_Item_Weather_05", true);
    open(2);
    ASSERT_TRUE(h.tapNode(button("button_weather/button_weather_hail_off.png")));
    waitDialogOpen();
    EXPECT_EQ(dialogText(), "天気を「ひょう」に\n変更しますか？");
    ASSERT_TRUE(tapItem("button_yes_off.png"));
    // The fifth weather key belongs to value 6, since value 1 is taken by the current weather.
    EXPECT_EQ(Store::shared().getInt(app::keys::kSettingWeather, 0), 6);
    EXPECT_EQ(dialogText(), "変更しました");
    h.advance(1.4);
    EXPECT_EQ(runningLayer(), "MyPageScene");
}

TEST_F(CollectionClothesScene, NoKeepsTheWardrobeAndTheSetting) {
    Store::shared().setBool("Key_Item_Weather_01", true);
    ClothesScene* clothes = open(2);
    ASSERT_TRUE(h.tapNode(button("button_weather/button_weather_fine_off.png")));
    waitDialogOpen();
    // The tap is reported as delivered even when the scene ignores it, so the unchanged tab index
    // is the real check.
    ASSERT_TRUE(tapItem("button_tag_chara_off.png"));
    EXPECT_EQ(clothes->tabIndex(), 2) << "tabs are ignored while the question is open";
    ASSERT_TRUE(tapItem("button_no_off.png"));
    // This is as long as a Yes would need to leave the scene, so a change started by mistake would
    // show.
    h.advance(1.4);
    EXPECT_EQ(runningLayer(), "ClothesScene");
    EXPECT_FALSE(clothes->isDialogOpen());
    EXPECT_EQ(h.nodeByTags({ClothesScene::kDialogTag}), nullptr);
    // has() tells a setting that was never written from one written with a default value.
    EXPECT_FALSE(Store::shared().has(app::keys::kSettingWeather));
    ASSERT_TRUE(h.tapNode(button("button_weather/button_weather_fine_off.png")));
    EXPECT_TRUE(clothes->isDialogOpen()) << "asks again after No";
}

TEST_F(CollectionClothesScene, MenuBarStaysUsableWhileTheQuestionIsOpen) {
    Store::shared().setBool("Key_Item_Chara_02", true);
    open();
    ASSERT_TRUE(h.tapNode(button("button_chara/button_chara_gyaru_off.png")));
    waitDialogOpen();
    // The shop switches its menu bar off under a dialog, but here the bar must still lead to
    // another scene.
    ASSERT_TRUE(tapItem("button_menu/button_menu_05_off.png"));
    h.frame();
    EXPECT_EQ(runningLayer(), "ShopScene");
}

TEST_F(CollectionClothesScene, LookBoughtInTheShopIsWornOnMyPage) {
    // The first look costs 350, so 400 points leave the 50 checked at the end. Cell 0 of the shop
    // is look value 2, which is what the setting must hold after the change.
    Store::shared().setInt(app::keys::kPointBone, 400);
    auto* shop = run<ShopScene>(ShopScene::createScene());
    ASSERT_TRUE(tapCell(shop->tableView(), 0));
    waitDialogOpen();
    ASSERT_TRUE(tapItem("button_yes_off.png"));
    // The shop's dialog has to shrink away first, because the menu bar takes no touches until
    // then.
    h.advance(0.6);
    ASSERT_TRUE(tapItem("button_menu/button_menu_03_off.png"));
    h.frame();
    ASSERT_EQ(runningLayer(), "ClothesScene");
    ASSERT_TRUE(h.tapNode(button("button_chara/button_chara_gyaru_off.png")))
        << "the bought look shows its picture and is selectable";
    waitDialogOpen();
    ASSERT_TRUE(tapItem("button_yes_off.png"));
    h.advance(1.4);
    EXPECT_EQ(runningLayer(), "MyPageScene");
    EXPECT_EQ(Store::shared().getInt(app::keys::kSettingChara, 0), 2);
    EXPECT_EQ(Store::shared().getInt(app::keys::kPointBone, 0), 50);
}

TEST_F(CollectionClothesScene, BackKeyEndsTheApp) {
    open(3);
    h.back();
    EXPECT_TRUE(engine::Director::shared().isEnded());
}

}  // namespace
