/*
 * Runs a purchase in the shop from the tap on a row to the closing of its dialog. cellTouched
 * stores the choice, locks the menu and the list, and opens a dialog that follows the verdict. Yes
 * pays and records the item, while No and Close leave the points alone; each of them ends in
 * dialogConfirmClosed, which unlocks the scene. selectedIndex, idxItem and itemSprite carry the
 * choice from the tap to the answer, so they must not change while the dialog is open;
 * touchEnabled_ guards them.
 */
#include "app/common_dialog.h"
#include "app/store_keys.h"
#include "app/text_font.h"
#include "collection/shop_scene.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/store.h"

namespace collection {

void ShopScene::cellTouched(engine::TableView*, engine::TableViewCell* cell) {
    if (!touchEnabled_)
        return;
    const int index = cell->index();
    engine::log("ShopScene:tableCellTouched %d", index);
    // Valid rows are 0 to cellCount - 1. The later steps index the item and ownership lists with
    // selectedIndex unchecked, so a bad row has to stop here.
    if (index < 0 || index >= cellCount)
        return;

    selectedIndex = index;
    itemSprite = cell->getChildByTag<engine::Sprite>(kItemPictureTagBase + index);
    idxItem = shopItems(tab())[static_cast<size_t>(index)].itemNumber;
    // The verdict may ask for the chosen look of a secret item; dialogConfirmClosed puts the
    // ordinary picture back if nothing is bought.
    const ShopVerdict verdict = judgeShopTap(tab(), owned(), index, pointBone);
    if (verdict.showChosen && itemSprite)
        itemSprite->setTexture(shopItemPicture(tab(), index, ShopPicture::SecretChosen));

    menuLayer_->setTouchFlag(false);
    touchEnabled_ = false;
    openItemDialog(verdict);
}

void ShopScene::openItemDialog(const ShopVerdict& verdict) {
    const engine::Size visible = engine::Director::shared().visibleSize();
    const app::DialogParts dialog = app::openDialog(this, 6, kDialogTag);
    // The shop's dialog sits lower than the other scenes' boards: far enough below the board
    // that the dog peeking over its top leaves the board's points row whole, at any screen
    // height (the middle of the screen would cut the points in half).
    float y = visible.height * 0.5f;
    // Without a board on the scene, y stays at the middle of the screen.
    if (const engine::Node* board = getChildByTag(kBoardTag))
        y = board->positionY() - board->contentSize().height * kDialogBelowBoard;
    dialog.board->setPosition(visible.width * 0.5f, y);
    const engine::Size size = dialog.board->contentSize();

    const bool isOwned = owned()[static_cast<size_t>(selectedIndex)];
    auto* item = engine::Sprite::create(shopItemPicture(tab(), selectedIndex, isOwned));
    item->setPosition(size.width * 0.5f, size.height * 0.7f);
    dialog.board->addChild(item);

    auto* message = engine::Label::createWithSystemFont(verdict.message, app::kTextFont, 30, {},
                                                        engine::TextHAlign::Center);
    message->setColor({255, 0, 0});
    message->setPosition(size.width * 0.5f, size.height * 0.4f);
    dialog.board->addChild(message);

    // An item that can be bought gets Yes and No, any other just a Close button. Close shares the
    // No callback, so it ends as a dialog without a purchase.
    if (verdict.purchasable) {
        auto* yes =
            engine::MenuItemImage::create("button_yes_off.png", "button_yes_on.png",
                                          [this](engine::Ref* s) { buttonItemYesCallback(s); });
        yes->setPosition(size.width * 0.25f, size.height * 0.2f);
        auto* no =
            engine::MenuItemImage::create("button_no_off.png", "button_no_on.png",
                                          [this](engine::Ref* s) { buttonItemNoCallback(s); });
        no->setPosition(size.width * 0.75f, size.height * 0.2f);
        dialogMenu = engine::Menu::createWith(yes, no);
        sePlay();
    } else {
        auto* close =
            engine::MenuItemImage::create("button_close_off.png", "button_close_on.png",
                                          [this](engine::Ref* s) { buttonItemNoCallback(s); });
        close->setPosition(size.width * 0.975f, size.height * 0.975f);
        dialogMenu = engine::Menu::createWith(close);
    }
    dialogMenu->setPosition(0, 0);
    dialog.board->addChild(dialogMenu);
}

void ShopScene::buttonItemYesCallback(engine::Ref*) {
    sePlay();
    const int price = shopItems(tab())[static_cast<size_t>(selectedIndex)].price;
    // The points are compared once more: the verdict was given when the dialog opened.
    const bool bought = pointBone >= price;
    // Having exactly the price is enough: 100 points buy an item for 100 and leave 0, while 99 buy
    // nothing.
    if (bought) {
        auto& store = engine::Store::shared();
        pointBone -= price;
        store.setInt(app::keys::kPointBone, pointBone);
        store.flush();
        (isCharaTab_ ? isItemChara : isItemWeather)[selectedIndex] = true;
        // The store key is built from the item number, whereas the flag in memory is indexed by
        // the row.
        store.setBool(isCharaTab_ ? app::keys::itemChara(idxItem) : app::keys::itemWeather(idxItem),
                      true);
        store.flush();
        // The old board is removed before the tab's view method runs, and tableView_ is cleared so
        // that it does not keep pointing at the old list.
        removeChildByTag(kBoardTag, true);
        tableView_ = nullptr;
        if (isCharaTab_)
            viewChara();
        else
            viewWeather();
    } else {
        engine::log("ShopScene:buttonItemYesCallback %d points are short of %d", pointBone, price);
    }
    // The label is looked up by tag because a purchase has just replaced the board; a pointer
    // taken earlier would belong to the removed one.
    if (auto* board = getChildByTag(kBoardTag))
        if (auto* label = board->getChildByTag<engine::Label>(kPointLabelTag))
            label->setString(engine::stringFormat("%d", pointBone));
    dialogConfirmClosed(bought);
}

void ShopScene::buttonItemNoCallback(engine::Ref*) {
    sePlay();
    dialogConfirmClosed(false);
}

// Disabling the menu first keeps a second tap from answering the same dialog again. Touches come
// back in the callback given to closeDialog, which holds its own copy of purchased because it may
// run after this method has returned.
void ShopScene::dialogConfirmClosed(bool purchased) {
    sePlay();
    if (dialogMenu)
        dialogMenu->setEnabled(false);
    dialogMenu = nullptr;
    app::closeDialog(getChildByTag(kDialogTag), [this, purchased] {
        menuLayer_->setTouchFlag(true);
        touchEnabled_ = true;
        // After a purchase itemSprite belonged to the removed board and must not be used.
        // Otherwise the row is still there and gets back the picture for its ownership state.
        if (!purchased && itemSprite) {
            const bool isOwned = owned()[static_cast<size_t>(selectedIndex)];
            itemSprite->setTexture(shopItemPicture(tab(), selectedIndex, isOwned));
        }
    });
}

}  // namespace collection
