#pragma once

#include <string>

#include "engine/menu.h"
#include "engine/scene.h"

namespace app {

// The scene a bar is made for. Its number is the bar's number: the button of that scene is the
// bar's own, and buttons 1 to 6 show the pictures of that number. The album has no button of its
// own, so all six lead away from it.
enum class MenuScreen : int {
    MyPage = 1,
    Setting = 2,
    Clothes = 3,
    Roster = 4,
    Shop = 5,
    Help = 6,
    Album = 7,
};

constexpr int menuNumber(MenuScreen screen) {
    return static_cast<int>(screen);
}

// The bar of six buttons along the bottom of every main scene: the only way between them.
class MenuLayer : public engine::Layer {
  public:
    static MenuLayer* createWithParam(int number);
    static MenuLayer* createWithParam(MenuScreen screen) {
        return createWithParam(menuNumber(screen));
    }
    std::string className() const override { return "MenuLayer"; }

    virtual bool getTouchFlag() const { return touchFlag; }
    virtual void setTouchFlag(bool flag) { touchFlag = flag; }
    virtual bool getEditFlag() const { return editFlag; }
    virtual void setEditFlag(bool flag) { editFlag = flag; }
    virtual float getSizeHeight() const { return sizeHeight; }
    virtual bool initWithParam(int number);

    void buttonMenuMypageCallback(engine::Ref* sender);
    void buttonMenuSettingCallback(engine::Ref* sender);
    void buttonMenuClothesCallback(engine::Ref* sender);
    void buttonMenuRosterCallback(engine::Ref* sender);
    void buttonMenuShopCallback(engine::Ref* sender);
    void buttonMenuHelpCallback(engine::Ref* sender);
    bool flagCheck(MenuScreen screen);

    void showDialog(const std::string& text);
    void buttonYesCallback(engine::Ref* sender);
    void buttonNoCallback(engine::Ref* sender);
    void closeDialog();

    void sceneToMypage();
    void sceneToSetting();
    void sceneToClothes();
    void sceneToRoster();
    void sceneToShop();
    void sceneToHelp();

    int buttonId() const { return mButton_id; }
    bool dialogOpen() const { return isDialog; }

  private:
    MenuLayer() = default;
    void onButton(MenuScreen screen);
    void sceneTo(MenuScreen screen);

    bool touchFlag = true;
    bool editFlag = false;
    float sizeHeight = 0;
    int mButton_id = 0;
    bool isDialog = false;
    engine::Menu* dialogMenu = nullptr;
};

}  // namespace app
