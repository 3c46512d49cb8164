#pragma once

#include "app/menu_layer.h"
#include "app/scene_frame.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/sprite.h"

namespace mypage {

// The main scene: the time card, the dog and its companions.
class MyPageScene : public engine::Layer {
  public:
    static engine::Scene* createScene();
    std::string className() const override { return "MyPageScene"; }
    bool init();
    void initView();
    void onEnter() override;

    app::MenuLayer* menuLayer = nullptr;
    engine::Size visibleSize;
    int pointBone = 0;

  private:
    template <typename T, typename... A>
    friend T* app::createLayer(A&&... args);
    MyPageScene() = default;
};

}  // namespace mypage
