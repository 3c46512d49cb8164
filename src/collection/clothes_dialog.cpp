/*
 * Handles a tap on a look or weather button, from the question to the stored choice. itemTapped
 * decides whether to ask and remembers the value in selectItem_, confirmDialog shows the question,
 * and Yes or No ends in closeDialog. isDialogOpen_ stays true from the opening until the closing
 * has finished, which blocks further questions and tab changes. After a change My Page replaces
 * the wardrobe; after No the player stays here.
 */
#include "app/common_dialog.h"
#include "app/scene_registry.h"
#include "app/store_keys.h"
#include "collection/clothes_scene.h"
#include "collection/wardrobe_items.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/store.h"

namespace collection {
namespace {
// The confirmation stays readable this long before the dialog shrinks.
constexpr float kConfirmationPause = 0.8f;
}  // namespace

void ClothesScene::buttonCharaCallback(int value) {
    itemTapped(true, value);
}

void ClothesScene::buttonWeatherCallback(int value) {
    itemTapped(false, value);
}

void ClothesScene::itemTapped(bool isChara, int value) {
    const auto& store = engine::Store::shared();
    const std::string ownedKey = wardrobeOwnedKey(isChara, value);
    // An empty key marks an item that needs no purchase, so it counts as owned without a look in
    // the store.
    const bool owned = ownedKey.empty() || store.getBool(ownedKey, false);
    const int current =
        isChara ? store.getInt(app::keys::kSettingChara, app::keys::defaults::kSettingChara)
                : store.getInt(app::keys::kSettingWeather, app::keys::defaults::kSettingWeather);
    // The rule gets the open dialog, the ownership, the stored choice and the tapped value; a tap
    // it rejects has no sound and leaves selectItem_ alone.
    if (!wardrobeTapAsks(isDialogOpen_, owned, current, value))
        return;
    sePlay();
    // Must be set before confirmDialog, which builds its message from it; buttonYesCallback stores
    // it later.
    selectItem_ = value;
    confirmDialog(isChara);
}

void ClothesScene::confirmDialog(bool isChara) {
    // A second guard besides the one in itemTapped, because confirmDialog is public and can be
    // called directly.
    if (isDialogOpen_) {
        engine::log("ダイアログ二重表示");
        return;
    }
    isDialogOpen_ = true;
    const app::DialogParts dialog = app::openDialog(this, 6, kDialogTag);
    const engine::Size size = dialog.board->contentSize();

    dialogLabel = engine::Label::createWithSystemFont(wardrobeMessage(isChara, selectItem_),
                                                      "arial", 38, {}, engine::TextHAlign::Center);
    dialogLabel->setColor({0, 0, 0});
    dialogLabel->setPosition(size.width * 0.5f, size.height * 0.6f);
    dialog.board->addChild(dialogLabel);

    auto* yes = engine::MenuItemImage::create("button_yes_off.png", "button_yes_on.png",
                                              [this](engine::Ref* s) { buttonYesCallback(s); });
    yes->setPosition(size.width * 0.25f, size.height * 0.2f);
    auto* no = engine::MenuItemImage::create("button_no_off.png", "button_no_on.png",
                                             [this](engine::Ref* s) { buttonNoCallback(s); });
    no->setPosition(size.width * 0.75f, size.height * 0.2f);
    dialogMenu = engine::Menu::createWith(yes, no);
    dialogMenu->setPosition(0, 0);
    dialog.board->addChild(dialogMenu);
}

void ClothesScene::buttonYesCallback(engine::Ref*) {
    sePlay();
    auto& store = engine::Store::shared();
    bool changed = false;
    // The tab tells whether the value is a look or a weather. It cannot have changed since the
    // question, because showTab refuses to switch while the dialog is open.
    if (tabIndex_ == 1) {
        store.setInt(app::keys::kSettingChara, selectItem_);
        // The label that held the question now shows the confirmation, which stays up during the
        // pause in closeDialog.
        dialogLabel->setString(kWardrobeChangedChara);
        changed = true;
    } else if (tabIndex_ == 2) {
        store.setInt(app::keys::kSettingWeather, selectItem_);
        dialogLabel->setString(kWardrobeChangedWeather);
        changed = true;
    }
    store.flush();
    closeDialog(changed);
}

void ClothesScene::buttonNoCallback(engine::Ref*) {
    sePlay();
    closeDialog(false);
}

void ClothesScene::closeDialog(bool changed) {
    // Disabled at once, so that a second press during the pause cannot answer again.
    if (dialogMenu)
        dialogMenu->setEnabled(false);
    dialogMenu = nullptr;
    engine::Node* layer = getChildByTag(kDialogTag);
    if (!layer)
        return;
    // Scheduled on the dialog layer rather than on the scene, so the timer belongs to the node it
    // closes.
    layer->scheduleOnce(
        [this, layer, changed](float) {
            app::closeDialog(layer, [this, changed] {
                // The label belongs to the dialog, so the pointer is dropped when the dialog has
                // closed. Only now may another question open.
                dialogLabel = nullptr;
                isDialogOpen_ = false;
                if (changed)
                    engine::Director::shared().replaceScene(app::makeScene(app::SceneId::MyPage));
            });
        },
        "closeDialog", kConfirmationPause);
}

}  // namespace collection
