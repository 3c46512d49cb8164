#include "app/common_dialog.h"
#include "app/store_keys.h"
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
    if (index < 0 || index >= cellCount_)
        return;

    selectedIndex_ = index;
    itemSprite_ = cell->getChildByTag<engine::Sprite>(kItemPictureTagBase + index);
    idxItem_ = shopItems(tab())[static_cast<size_t>(index)].itemNumber;
    const ShopVerdict verdict = judgeShopTap(tab(), owned(), index, pointBone_);
    if (verdict.showChosen && itemSprite_)
        itemSprite_->setTexture(shopItemPicture(tab(), index, ShopPicture::SecretChosen));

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
    if (const engine::Node* board = getChildByTag(kBoardTag))
        y = board->positionY() - board->contentSize().height * kDialogBelowBoard;
    dialog.board->setPosition(visible.width * 0.5f, y);
    const engine::Size size = dialog.board->contentSize();

    const bool isOwned = owned()[static_cast<size_t>(selectedIndex_)];
    auto* item = engine::Sprite::create(shopItemPicture(tab(), selectedIndex_, isOwned));
    item->setPosition(size.width * 0.5f, size.height * 0.7f);
    dialog.board->addChild(item);

    auto* message = engine::Label::createWithSystemFont(verdict.message, "HiraKakuProN-W1", 30, {},
                                                        engine::TextHAlign::Center);
    message->setColor({255, 0, 0});
    message->setPosition(size.width * 0.5f, size.height * 0.4f);
    dialog.board->addChild(message);

    if (verdict.purchasable) {
        auto* yes =
            engine::MenuItemImage::create("button_yes_off.png", "button_yes_on.png",
                                          [this](engine::Ref* s) { buttonItemYesCallback(s); });
        yes->setPosition(size.width * 0.25f, size.height * 0.2f);
        auto* no =
            engine::MenuItemImage::create("button_no_off.png", "button_no_on.png",
                                          [this](engine::Ref* s) { buttonItemNoCallback(s); });
        no->setPosition(size.width * 0.75f, size.height * 0.2f);
        dialogMenu_ = engine::Menu::createWith(yes, no);
        sePlay();
    } else {
        auto* close =
            engine::MenuItemImage::create("button_close_off.png", "button_close_on.png",
                                          [this](engine::Ref* s) { buttonItemNoCallback(s); });
        close->setPosition(size.width * 0.975f, size.height * 0.975f);
        dialogMenu_ = engine::Menu::createWith(close);
    }
    dialogMenu_->setPosition(0, 0);
    dialog.board->addChild(dialogMenu_);
}

void ShopScene::buttonItemYesCallback(engine::Ref*) {
    sePlay();
    const int price = shopItems(tab())[static_cast<size_t>(selectedIndex_)].price;
    // The points are compared once more: the verdict was given when the dialog opened.
    const bool bought = pointBone_ >= price;
    if (bought) {
        auto& store = engine::Store::shared();
        pointBone_ -= price;
        store.setInt(app::keys::kPointBone, pointBone_);
        store.flush();
        (isCharaTab_ ? isItemChara_ : isItemWeather_)[selectedIndex_] = true;
        store.setBool(
            isCharaTab_ ? app::keys::itemChara(idxItem_) : app::keys::itemWeather(idxItem_), true);
        store.flush();
        removeChildByTag(kBoardTag, true);
        tableView_ = nullptr;
        if (isCharaTab_)
            viewChara();
        else
            viewWeather();
    } else {
        engine::log("ShopScene:buttonItemYesCallback %d points are short of %d", pointBone_, price);
    }
    if (auto* board = getChildByTag(kBoardTag))
        if (auto* label = board->getChildByTag<engine::Label>(kPointLabelTag))
            label->setString(engine::stringFormat("%d", pointBone_));
    dialogConfirmClosed(bought);
}

void ShopScene::buttonItemNoCallback(engine::Ref*) {
    sePlay();
    dialogConfirmClosed(false);
}

void ShopScene::dialogConfirmClosed(bool purchased) {
    sePlay();
    if (dialogMenu_)
        dialogMenu_->setEnabled(false);
    dialogMenu_ = nullptr;
    app::closeDialog(getChildByTag(kDialogTag), [this, purchased] {
        menuLayer_->setTouchFlag(true);
        touchEnabled_ = true;
        if (!purchased && itemSprite_) {
            const bool isOwned = owned()[static_cast<size_t>(selectedIndex_)];
            itemSprite_->setTexture(shopItemPicture(tab(), selectedIndex_, isOwned));
        }
    });
}

}  // namespace collection
