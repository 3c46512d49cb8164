/*
 * Builds the wardrobe page and switches between its looks, weathers and album boards. The first
 * board follows the tab number given to init; afterwards the tab buttons go through showTab, which
 * removes the old board and builds the new one. All boards share one tag and one place, while
 * header, tabs and menu layer stay. The looks and weathers boards come from one builder that reads
 * ownership and the current choice from the store, and their taps lead to the confirmation dialog.
 */
#include "collection/clothes_scene.h"

#include "app/sound.h"
#include "app/store_keys.h"
#include "bridges/google_analytics_tracker.h"
#include "collection/animation_class.h"
#include "collection/wardrobe_items.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/store.h"

namespace collection {

engine::Scene* ClothesScene::sceneWithParam(int tabIndex) {
    return app::sceneWith(app::createLayer<ClothesScene>(tabIndex));
}

bool ClothesScene::init(int tabIndex) {
    app::endAppOnBackKey(this);
    // Has to be set before initView, which picks the first board by it.
    tabIndex_ = tabIndex;
    selectItem_ = 99;
    isDialogOpen_ = false;
    initView();
    return true;
}

void ClothesScene::initView() {
    const auto& director = engine::Director::shared();
    const engine::Vec2 origin = director.visibleOrigin();
    const engine::Size visible = director.visibleSize();

    app::addPageBackground(this);
    const engine::Sprite* header = app::addHeader(this, "header_clothes.png");

    // Top edge of the tabs, 5 below the header's lower edge; it fits the top-centre anchor given
    // to each item below.
    const float tabY = origin.y + visible.height - header->contentSize().height - 5;
    struct Tab {
        const char* normal;
        const char* pressed;
        float x;
        // A member function pointer lets one loop build all three tabs with their own callbacks.
        void (ClothesScene::*callback)(engine::Ref*);
    };
    const Tab tabs[] = {
        {"button_tag_chara_off.png", "button_tag_chara_on.png", 0.2f,
         &ClothesScene::buttonTab1Callback},
        {"button_tag_weather_off.png", "button_tag_weather_on.png", 0.5f,
         &ClothesScene::buttonTab2Callback},
        {"button_tag_album_off.png", "button_tag_album_on.png", 0.8f,
         &ClothesScene::buttonTab3Callback},
    };
    auto* tabMenu = engine::Menu::create();
    for (const Tab& tab : tabs) {
        // Copied out of the table, because the lambda outlives this function and its local array.
        auto callback = tab.callback;
        auto* item = engine::MenuItemImage::create(
            tab.normal, tab.pressed, [this, callback](engine::Ref* s) { (this->*callback)(s); });
        item->setAnchorPoint({0.5f, 1});
        item->setPosition(origin.x + visible.width * tab.x, tabY);
        tabMenu->addChild(item);
    }
    tabMenu->setPosition(0, 0);
    addChild(tabMenu, 4);

    // Any number other than 2 or 3 shows the looks.
    if (tabIndex_ == 3)
        viewAlbum();
    else if (tabIndex_ == 2)
        viewWeather();
    else
        viewChara();

    menuLayer_ = app::MenuLayer::createWithParam(app::MenuScreen::Clothes);
    // Drawn above the tabs at 4 and the board at 2, but below the dialog, which opens at 6.
    addChild(menuLayer_, 5);
}

void ClothesScene::onEnter() {
    engine::Layer::onEnter();
    bridges::GoogleAnalyticsTracker::sendScreen("ClothesScene");
}

void ClothesScene::viewChara() {
    buildButtonBoard(true);
}

void ClothesScene::viewWeather() {
    buildButtonBoard(false);
}

// Looks and weathers differ only in board picture, item list and setting key, all chosen by
// isChara.
void ClothesScene::buildButtonBoard(bool isChara) {
    const auto& director = engine::Director::shared();
    const engine::Vec2 origin = director.visibleOrigin();
    const engine::Size visible = director.visibleSize();

    auto* board = engine::Sprite::create(isChara ? "board_chara.png" : "board_weather.png");
    board->setPosition(origin.x + visible.width * 0.5f, origin.y + visible.height * 0.545f);
    addChild(board, 2, kBoardTag);
    const engine::Size size = board->contentSize();

    const auto& store = engine::Store::shared();
    const int current =
        isChara ? store.getInt(app::keys::kSettingChara, app::keys::defaults::kSettingChara)
                : store.getInt(app::keys::kSettingWeather, app::keys::defaults::kSettingWeather);

    // Created before the buttons, because the loop below moves it onto the button of the current
    // choice.
    marker_ = engine::Sprite::create("button_select/button_change_select_01.png");
    marker_->runAction(engine::RepeatForever::create(
        engine::Animate::create(AnimationClass::buttonFrameAnimation())));

    auto* buttons = engine::Menu::create();
    for (const auto& button : wardrobeButtons(isChara)) {
        const std::string ownedKey = wardrobeOwnedKey(isChara, button.value);
        const bool owned = ownedKey.empty() || store.getBool(ownedKey, false);
        const int value = button.value;
        // An item not owned shows its disabled picture in both states but still receives taps;
        // itemTapped checks ownership again.
        auto* item = engine::MenuItemImage::create(owned ? button.normal : button.disabled,
                                                   owned ? button.pressed : button.disabled,
                                                   [this, isChara, value](engine::Ref*) {
                                                       if (isChara)
                                                           buttonCharaCallback(value);
                                                       else
                                                           buttonWeatherCallback(value);
                                                   });
        // Button positions are fractions of the board: x 0.5 on a board 600 wide gives 300.
        const engine::Vec2 at{size.width * button.position.x, size.height * button.position.y};
        item->setPosition(at);
        buttons->addChild(item);
        if (value == current)
            marker_->setPosition(at);
    }
    buttons->setPosition(0, 0);
    board->addChild(buttons);
    // Order 1 keeps the marker above the buttons.
    board->addChild(marker_, 1);
}

void ClothesScene::showTab(ClothesTab tab) {
    // Ignores the tab already shown and any switch during a dialog, whose answer depends on
    // tabIndex_.
    if (isDialogOpen_ || clothesTabNumber(tab) == tabIndex_)
        return;
    sePlay();
    tabIndex_ = clothesTabNumber(tab);
    // The marker and the table are children of the board and go with it, so both pointers are
    // cleared before the new board sets the one it uses.
    removeChildByTag(kBoardTag, true);
    marker_ = nullptr;
    tableView_ = nullptr;
    switch (tab) {
        case ClothesTab::Looks:
            viewChara();
            break;
        case ClothesTab::Weathers:
            viewWeather();
            break;
        case ClothesTab::Album:
            viewAlbum();
            break;
    }
}

void ClothesScene::buttonTab1Callback(engine::Ref*) {
    showTab(ClothesTab::Looks);
}

void ClothesScene::buttonTab2Callback(engine::Ref*) {
    showTab(ClothesTab::Weathers);
}

void ClothesScene::buttonTab3Callback(engine::Ref*) {
    showTab(ClothesTab::Album);
}

void ClothesScene::sePlay() {
    app::sePlay();
}

}  // namespace collection
