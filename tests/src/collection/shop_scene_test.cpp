/*
 * Plays the shop scene the way a user does, tapping cells, tabs and dialog buttons, and reads the
 * result back from the node tree, the store and the host calls. The fixture stores the points,
 * opens the scene and offers helpers that read a cell's picture, the points label and the dialog
 * text. Expected pictures come from shopItemPicture, so these tests cover the wiring of the scene
 * rather than file names. An open dialog blocks the list and the tabs, so a test has to close it
 * before the next tap can count.
 */
#include "collection/shop_scene.h"

#include <gtest/gtest.h>

#include "app/store_keys.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/store.h"
#include "host/host_activity.h"
#include "tests/src/collection/collection_fixture.h"

using namespace collection;
using engine::Store;

namespace {

// The dialog texts as the user reads them.
constexpr const char* kAsk = "このアイテムを\n骨ポイントで購入しますか？";
constexpr const char* kOwned = "すでに購入済みです。";
constexpr const char* kShort = "骨ポイントが不足しています。";

// The helpers report failures as odd strings such as "(none)", so a missing node ends in a
// readable mismatch instead of a null access.
class CollectionShopScene : public collection::testing::CollectionTest {
  protected:
    // The points go into the store before the scene is made, because the board shows them as soon
    // as it is built. Owned items have to be stored before this call for the same reason.
    ShopScene* open(int points) {
        Store::shared().setInt(app::keys::kPointBone, points);
        return run<ShopScene>(ShopScene::createScene());
    }
    // The picture file a cell of the current list shows.
    std::string cellPicture(ShopScene* shop, int index) {
        // A cell outside the visible part of the list may not exist, so it is scrolled into view
        // and given a frame before it is looked up.
        shop->tableView()->scrollToCell(index);
        h.frame();
        auto* cell = shop->tableView()->cellAtIndex(index);
        auto* picture =
            cell ? cell->getChildByTag<engine::Sprite>(ShopScene::kItemPictureTagBase + index)
                 : nullptr;
        return picture ? picture->textureFile() : "(none)";
    }
    std::string pointsShown() {
        // The cast yields null both for a missing node and for one that is no label, and both read
        // as "(none)".
        auto* label = dynamic_cast<engine::Label*>(
            h.nodeByTags({ShopScene::kBoardTag, ShopScene::kPointLabelTag}));
        return label ? label->string() : "(none)";
    }
    // Taps a cell, waits for the dialog and returns its message (empty when none shows).
    std::string tapAndRead(ShopScene* shop, int index) {
        EXPECT_TRUE(tapCell(shop->tableView(), index));
        waitDialogOpen();
        // The fixed texts are looked up first. The purchase conditions differ from item to item
        // and are found by their font below.
        for (const char* m : {kAsk, kOwned, kShort})
            if (h.findLabel(m))
                return m;
        auto* dialog = h.nodeByTags({ShopScene::kDialogTag});
        if (!dialog)
            return "";
        // The font sets the message apart from the other labels on the screen, so changing the
        // dialog's font breaks this lookup.
        for (engine::Label* label : h.labels())
            if (label->fontName() == "HiraKakuProN-W1")
                return label->string();
        return "(dialog without message)";
    }
    void closeDialog() {
        // A failed ASSERT leaves only this helper and not the calling test, which then goes on
        // with the dialog still open.
        ASSERT_TRUE(tapItem("button_close_off.png"));
        // Gives the closing animation time to end, since the list takes no tap until the dialog is
        // gone.
        h.advance(0.6);
    }
};

TEST_F(CollectionShopScene, BuildsTheLooksBoardWithPointsAndSecretPictures) {
    ShopScene* shop = open(1234);
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->isCharaTab());
    EXPECT_EQ(pointsShown(), "1234");
    EXPECT_EQ(shop->tableView()->numberOfCells(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cellPicture(shop, i), shopItemPicture(ShopTab::Chara, i, false));
    EXPECT_EQ(shop->menuLayer()->buttonId(), 5);
    const host::Call* screen = host::HostActivity::shared().lastCall("sendScreen");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->toString(), "sendScreen \"ShopScene\"");
}

// Follows a purchase at the limit, 350 points for a price of 350, which must leave exactly 0. The
// store, the label and the picture are checked right after the tap on yes, before any time passes,
// so the purchase may not wait for the closing animation.
TEST_F(CollectionShopScene, FirstLookBoughtWithExactlyItsPrice) {
    ShopScene* shop = open(350);
    EXPECT_EQ(tapAndRead(shop, 0), kAsk);
    EXPECT_FALSE(shop->touchEnabled());
    EXPECT_FALSE(shop->menuLayer()->getTouchFlag()) << "the menu bar is off under the dialog";
    EXPECT_NE(h.findSprite(shopItemPicture(ShopTab::Chara, 0, false)), nullptr);

    ASSERT_TRUE(tapItem("button_yes_off.png"));
    // The fallback of -1 tells a stored 0 from a key that is missing.
    EXPECT_EQ(Store::shared().getInt(app::keys::kPointBone, -1), 0);
    EXPECT_TRUE(Store::shared().getBool("Key_Item_Chara_02", false));
    EXPECT_FALSE(Store::shared().hasPendingWrites()) << "the purchase is flushed";
    EXPECT_EQ(pointsShown(), "0");
    EXPECT_EQ(cellPicture(shop, 0), shopItemPicture(ShopTab::Chara, 0, true))
        << "the bought look shows its picture at once";
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(cellPicture(shop, i), shopItemPicture(ShopTab::Chara, i, false));

    h.advance(0.6);
    EXPECT_EQ(h.nodeByTags({ShopScene::kDialogTag}), nullptr) << "the dialog has shrunk away";
    // Touches return to the scene and to the menu bar only after the dialog has gone, and both
    // have to be given back or the shop would stay locked.
    EXPECT_TRUE(shop->touchEnabled());
    EXPECT_TRUE(shop->menuLayer()->getTouchFlag());
}

TEST_F(CollectionShopScene, OnlyTheFirstItemOfEachListCanBeBoughtAtFirst) {
    ShopScene* shop = open(100000);
    EXPECT_EQ(tapAndRead(shop, 1), "購入条件\n\nみため「ぎゃる」を\n購入してください。");
    closeDialog();
    EXPECT_EQ(tapAndRead(shop, 3), "購入条件\n\nみため「おかん」まで\n購入してください。");
    closeDialog();

    // The dialog was closed just before, as the tab would ignore this tap otherwise.
    ASSERT_TRUE(tapItem("button_tag_weather_off.png"));
    EXPECT_FALSE(shop->isCharaTab());
    EXPECT_EQ(shop->tableView()->numberOfCells(), 5);
    EXPECT_EQ(tapAndRead(shop, 1), "購入条件\n\nてんこう「はれ」を\n購入してください。");
    closeDialog();
    EXPECT_EQ(tapAndRead(shop, 0), kAsk);
    // The last dialog is still unanswered here, so this also shows that merely asking stores
    // nothing.
    EXPECT_EQ(Store::shared().entries().size(), 1u) << "only the points were ever stored";
}

// A later item on offer shows its chosen picture under the dialog, and declining must put the
// secret picture back and leave both points and ownership alone. The first weather is owned
// beforehand so that the order check lets the second one through.
TEST_F(CollectionShopScene, LaterItemIsChosenWhileItsDialogIsOpenAndRestoredOnNo) {
    Store::shared().setBool("Key_Item_Weather_01", true);
    ShopScene* shop = open(700);
    ASSERT_TRUE(tapItem("button_tag_weather_off.png"));
    EXPECT_EQ(tapAndRead(shop, 1), kAsk);
    EXPECT_EQ(cellPicture(shop, 1),
              shopItemPicture(ShopTab::Weather, 1, ShopPicture::SecretChosen));

    ASSERT_TRUE(tapItem("button_no_off.png"));
    h.advance(0.6);
    EXPECT_EQ(cellPicture(shop, 1), shopItemPicture(ShopTab::Weather, 1, false));
    EXPECT_EQ(Store::shared().getInt(app::keys::kPointBone, -1), 700);
    EXPECT_FALSE(Store::shared().getBool("Key_Item_Weather_02", false));
    EXPECT_TRUE(shop->touchEnabled());
}

TEST_F(CollectionShopScene, OwnedItemSaysSoEvenWithoutPoints) {
    Store::shared().setBool("Key_Item_Chara_02", true);
    ShopScene* shop = open(0);
    EXPECT_EQ(cellPicture(shop, 0), shopItemPicture(ShopTab::Chara, 0, true));
    EXPECT_EQ(tapAndRead(shop, 0), kOwned);
    EXPECT_EQ(h.findMenuItem("button_yes_off.png"), nullptr) << "only a close button";
    closeDialog();
    // With the first look owned the order is satisfied for the second, so the missing points are
    // what stops it.
    EXPECT_EQ(tapAndRead(shop, 1), kShort);
}

TEST_F(CollectionShopScene, LooksAndWeathersAreIndependent) {
    // Runs over item numbers, not indexes: 2 to 5 are the four looks. Owning them must not open a
    // weather or satisfy the order of the weather list.
    for (int look = 2; look <= 5; ++look) Store::shared().setBool(app::keys::itemChara(look), true);
    ShopScene* shop = open(100000);
    ASSERT_TRUE(tapItem("button_tag_weather_off.png"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cellPicture(shop, i), shopItemPicture(ShopTab::Weather, i, false));
    EXPECT_EQ(tapAndRead(shop, 2), "購入条件\n\nてんこう「あめ」まで\n購入してください。");
}

TEST_F(CollectionShopScene, TabsAndListIgnoreTapsWhileADialogIsOpen) {
    ShopScene* shop = open(100000);
    EXPECT_EQ(tapAndRead(shop, 0), kAsk);
    // The node itself is kept, since a rebuilt board would carry the same tag and could only be
    // told apart by its address.
    engine::Node* board = h.nodeByTags({ShopScene::kBoardTag});
    // The tap still reaches the tab's button, so tapItem succeeds; it is the scene that has to
    // ignore it.
    ASSERT_TRUE(tapItem("button_tag_weather_off.png"));
    EXPECT_TRUE(shop->isCharaTab());
    EXPECT_EQ(h.nodeByTags({ShopScene::kBoardTag}), board) << "the board was not rebuilt";
    // Cleared so that a line left by the first tap cannot be taken for one from the second.
    engine::Log::shared().clear();
    EXPECT_TRUE(tapCell(shop->tableView(), 1));
    EXPECT_FALSE(h.logged("ShopScene:tableCellTouched")) << "the list takes no tap";
}

// Tapping the tab already shown must not rebuild the list, which would be wasted work.
TEST_F(CollectionShopScene, TappingTheShownTabKeepsTheBoard) {
    open(0);
    engine::Node* board = h.nodeByTags({ShopScene::kBoardTag});
    ASSERT_TRUE(tapItem("button_tag_chara_off.png"));
    EXPECT_EQ(h.nodeByTags({ShopScene::kBoardTag}), board);
}

TEST_F(CollectionShopScene, BackKeyEndsTheApp) {
    open(0);
    h.back();
    EXPECT_TRUE(engine::Director::shared().isEnded());
}

}  // namespace
