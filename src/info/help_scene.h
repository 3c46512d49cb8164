#pragma once

#include <string>

#include "app/menu_layer.h"
#include "app/scene_frame.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scene.h"

namespace info {

// The information tab: the sound switch and, while the content server answers, the links to the
// official site, the promotions and the app's store page, whose review grants look 02 once.
// It has no back-key handling of its own.
class HelpScene : public engine::Layer {
  public:
    static engine::Scene* createScene();
    static HelpScene* create();
    std::string className() const override { return "HelpScene"; }
    bool init();
    void initView();
    void onEnter() override;

    void buttonBgmCallback(engine::Ref* sender);
    void buttonHpCallback(engine::Ref* sender);
    void buttonHowToPlayCallback(engine::Ref* sender);
    void buttonWebView1Callback(engine::Ref* sender);
    void buttonWebView2Callback(engine::Ref* sender);
    void buttonMoreappsCallback(engine::Ref* sender);
    void buttonReviewCallback(engine::Ref* sender);
    // The reward dialog of the review button.
    void getCharaAnim();

    app::MenuLayer* menuLayer() const { return menuLayer_; }
    engine::Menu* soundMenu() const { return soundMenu_; }
    // Null when the network did not answer, or the configuration left them out.
    engine::Menu* linkMenu() const { return linkMenu_; }
    engine::Menu* reviewMenu() const { return reviewMenu_; }
    engine::Menu* promotionMenu() const { return promotionMenu_; }

    static constexpr int kRewardDialogTag = 1;
    static constexpr const char* kNetworkMessage =
        "ネットワークを有効にして下さい。\n\nネットワークを有効にすると\nゲーム内で使える骨ポイント"
        "を\n"
        "取得することができます。";
    static constexpr const char* kReviewNote = "※レビューを書くとポムタ（ギャル）がもらえます。";
    static constexpr const char* kRewardText =
        "ポムタ（ギャル）にお着替え\nできるようになりました。";

  private:
    template <typename T, typename... A>
    friend T* app::createLayer(A&&... args);
    HelpScene() = default;
    void addSoundMenu();
    void addOnlineItems();
    void sendButtonEvent(const char* label);
    void setLinkMenusEnabled(bool enabled);

    app::MenuLayer* menuLayer_ = nullptr;
    engine::Menu* soundMenu_ = nullptr;
    engine::Menu* linkMenu_ = nullptr;
    engine::Menu* reviewMenu_ = nullptr;
    engine::Menu* promotionMenu_ = nullptr;
};

}  // namespace info
