/*
 * Draws the bar of six screen buttons and decides whether a tap may change the scene. Each button
 * callback hands its screen to onButton, which asks flagCheck and then either moves on or stays.
 * With unsaved edits flagCheck opens a confirmation instead, and the move happens later from its
 * Yes button. The touch, edit and dialog flags steer this, and mButton_id holds the bar's own
 * screen until a confirmation stores the requested one there.
 */
#include "app/menu_layer.h"

#include "app/common_dialog.h"
#include "app/scene_registry.h"
#include "app/sound.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/sprite.h"

namespace app {
namespace {
constexpr int kDialogTag = 2;
// Button positions in multiples of the first button's width: at 100 wide, the second stands 160
// from the visible origin.
constexpr float kButtonSteps[6] = {0.55f, 1.6f, 2.61f, 3.64f, 4.65f, 5.7f};

// Numbers are padded to two digits: 3 with "off" gives "button_menu/button_menu_03_off.png".
std::string buttonPicture(int number, const char* state) {
    return engine::stringFormat("button_menu/button_menu_%02d_%s.png", number, state);
}
}  // namespace

MenuLayer* MenuLayer::createWithParam(int number) {
    auto* layer = new MenuLayer();
    if (!layer->initWithParam(number)) {
        delete layer;
        return nullptr;
    }
    return engine::autoreleased(layer);
}

bool MenuLayer::initWithParam(int number) {
    // The button with this number belongs to the screen already showing, and flagCheck ignores it.
    mButton_id = number;
    touchFlag = true;
    editFlag = false;
    isDialog = false;

    auto* background = engine::Sprite::create("bg_menu.png");
    background->setAnchorPoint({0, 0});
    background->setPosition(0, 0);
    addChild(background);
    sizeHeight = background->contentSize().height;

    const engine::Vec2 origin = engine::Director::shared().visibleOrigin();
    // The order must follow the picture numbers: entry 0 serves picture 1. Swapping two entries
    // would make a picture open the wrong screen.
    void (MenuLayer::*callbacks[6])(engine::Ref*) = {
        &MenuLayer::buttonMenuMypageCallback,  &MenuLayer::buttonMenuSettingCallback,
        &MenuLayer::buttonMenuClothesCallback, &MenuLayer::buttonMenuRosterCallback,
        &MenuLayer::buttonMenuShopCallback,    &MenuLayer::buttonMenuHelpCallback};
    auto* menu = engine::Menu::create();
    for (int i = 1; i <= 6; ++i) {
        // Copied into the lambda by value, as the local table is gone by the time a button is
        // tapped.
        auto cb = callbacks[i - 1];
        auto* button =
            engine::MenuItemImage::create(buttonPicture(i, "off"), buttonPicture(i, "on"),
                                          [this, cb](engine::Ref* s) { (this->*cb)(s); });
        menu->addChild(button);
    }
    // Every button is placed by the size of the first one's picture.
    const engine::Size size = menu->children().front()->contentSize();
    for (int i = 0; i < 6; ++i)
        menu->children()[i]->setPosition(origin.x + size.width * kButtonSteps[i],
                                         origin.y + size.height * 0.7f);
    // With the menu at zero, the button positions above need no further offset.
    menu->setPosition(0, 0);
    // Host dialogs do not block the bar: it keeps its own rule, the touch flag.
    menu->setOverModal(true);
    addChild(menu, 1);
    return true;
}

// The sound plays only for an accepted tap; refused ones stay silent.
void MenuLayer::onButton(MenuScreen screen) {
    engine::log("mButton_id:%d", mButton_id);
    if (!flagCheck(screen))
        return;
    sePlay();
    sceneTo(screen);
}

// This and the five callbacks below only name their screen; the shared rules live in onButton.
void MenuLayer::buttonMenuMypageCallback(engine::Ref*) {
    onButton(MenuScreen::MyPage);
}
void MenuLayer::buttonMenuSettingCallback(engine::Ref*) {
    onButton(MenuScreen::Setting);
}
void MenuLayer::buttonMenuClothesCallback(engine::Ref*) {
    onButton(MenuScreen::Clothes);
}
void MenuLayer::buttonMenuRosterCallback(engine::Ref*) {
    onButton(MenuScreen::Roster);
}
void MenuLayer::buttonMenuShopCallback(engine::Ref*) {
    onButton(MenuScreen::Shop);
}
void MenuLayer::buttonMenuHelpCallback(engine::Ref*) {
    onButton(MenuScreen::Help);
}

// The order of the tests matters. A locked bar refuses everything, and the bar's own screen is
// ruled out before the edit flag, so tapping the current button does not raise the dialog.
bool MenuLayer::flagCheck(MenuScreen screen) {
    if (!touchFlag) {
        engine::log("touchFlag でダメ");
        return false;
    }
    if (menuNumber(screen) == mButton_id)
        return false;
    if (!editFlag)
        return true;
    engine::log("editFlag でダメ");
    // The dialog's buttons carry no target, so the requested screen is kept here for Yes.
    mButton_id = menuNumber(screen);
    // The text says that the settings have not been saved and asks whether to go on.
    showDialog("設定は保存されていません\n\nよろしいですか？");
    return false;
}

void MenuLayer::showDialog(const std::string& text) {
    // The bar stays tappable above its own dialog, so another request can come while one is open.
    if (isDialog) {
        engine::log("ダイアログ二重表示");
        return;
    }
    isDialog = true;
    // The tag is how closeDialog finds this layer again.
    const DialogParts dialog = openDialog(this, 1, kDialogTag);
    const engine::Size board = dialog.board->contentSize();

    auto* label = engine::Label::createWithSystemFont(text, "arial", 35);
    label->setColor({0, 0, 0});
    label->setPosition(board.width * 0.5f, board.height * 0.6f);
    dialog.board->addChild(label);

    auto* yes = engine::MenuItemImage::create("button_yes_off.png", "button_yes_on.png",
                                              [this](engine::Ref* s) { buttonYesCallback(s); });
    yes->setPosition(board.width * 0.25f, board.height * 0.2f);
    auto* no = engine::MenuItemImage::create("button_no_off.png", "button_no_on.png",
                                             [this](engine::Ref* s) { buttonNoCallback(s); });
    no->setPosition(board.width * 0.75f, board.height * 0.2f);
    // Kept in a member so that closeDialog can switch both buttons off.
    dialogMenu = engine::Menu::createWith(yes, no);
    dialogMenu->setPosition(0, 0);
    dialog.board->addChild(dialogMenu);
}

// Goes to sceneTo directly: flagCheck would refuse, since mButton_id already equals the target.
// The scene changes without waiting for the dialog to shrink.
void MenuLayer::buttonYesCallback(engine::Ref*) {
    isDialog = false;
    editFlag = false;
    closeDialog();
    // Only a button's own scene is ever asked for, so the number names one of the six.
    sceneTo(static_cast<MenuScreen>(mButton_id));
}

// The edit flag stays set, because the edits are still unsaved.
void MenuLayer::buttonNoCallback(engine::Ref*) {
    sePlay();
    closeDialog();
}

void MenuLayer::closeDialog() {
    // The buttons would otherwise take further taps during the 0.5 s in which the dialog shrinks.
    if (dialogMenu)
        dialogMenu->setEnabled(false);
    engine::Node* layer = getChildByTag(kDialogTag);
    if (!layer) {
        isDialog = false;
        return;
    }
    // After Yes the scene is being replaced, so the bar may be gone before the dialog has closed.
    engine::WeakRef<MenuLayer> self(this);
    dialogMenu = nullptr;
    // The namespace is needed because the member of the same name hides the free function. After
    // No, isDialog stays true until the shrinking ends, which keeps a second dialog from opening
    // under the same tag.
    app::closeDialog(layer, [self] {
        if (MenuLayer* bar = self.get())
            bar->isDialog = false;
    });
}

void MenuLayer::sceneTo(MenuScreen screen) {
    switch (screen) {
        case MenuScreen::MyPage:
            sceneToMypage();
            break;
        case MenuScreen::Setting:
            sceneToSetting();
            break;
        case MenuScreen::Clothes:
            sceneToClothes();
            break;
        case MenuScreen::Roster:
            sceneToRoster();
            break;
        case MenuScreen::Shop:
            sceneToShop();
            break;
        case MenuScreen::Help:
            sceneToHelp();
            break;
        // The bar has no album button, so this value leads nowhere.
        case MenuScreen::Album:
            break;
    }
}

void MenuLayer::sceneToMypage() {
    engine::Director::shared().replaceScene(makeScene(SceneId::MyPage));
}
void MenuLayer::sceneToSetting() {
    engine::Director::shared().replaceScene(makeScene(SceneId::Setting));
}
void MenuLayer::sceneToClothes() {
    // Clothes and the roster take a starting argument: tab 1 here, page 0 below.
    engine::Director::shared().replaceScene(makeScene(SceneId::Clothes, tabArgs(1)));
}
void MenuLayer::sceneToRoster() {
    engine::Director::shared().replaceScene(makeScene(SceneId::Roster, pageArgs(0)));
}
void MenuLayer::sceneToShop() {
    engine::Director::shared().replaceScene(makeScene(SceneId::Shop));
}
void MenuLayer::sceneToHelp() {
    engine::Director::shared().replaceScene(makeScene(SceneId::Help));
}

}  // namespace app
