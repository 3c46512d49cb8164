#pragma once

#include <string>

#include "engine/menu.h"
#include "engine/scene.h"

namespace app {

// The bar of six buttons along the bottom of every main scene: the only way between them.
// Numbers: 1 My Page, 2 settings, 3 wardrobe, 4 records, 5 shop, 6 help, 7 the album (no button
// of its own, so all six lead away).
class MenuLayer : public engine::Layer {
  public:
    static MenuLayer* createWithParam(int number);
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
    bool flagCheck(int number);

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
    void onButton(int number);
    void sceneTo(int number);

    bool touchFlag = true;
    bool editFlag = false;
    float sizeHeight = 0;
    int mButton_id = 0;
    bool isDialog = false;
    engine::Menu* dialogMenu = nullptr;
};

}  // namespace app
