#pragma once

#include "app/menu_layer.h"
#include "app/scene_frame.h"
#include "engine/scene.h"

namespace collection {

class ClothesScene : public engine::Layer {
  public:
    static engine::Scene* sceneWithParam(int tabIndex);
    std::string className() const override { return "ClothesScene"; }
    bool init(int tabIndex);
    void initView();
    void onEnter() override;

    app::MenuLayer* menuLayer() const { return menuLayer_; }

  private:
    template <typename T, typename... A>
    friend T* app::createLayer(A&&... args);
    ClothesScene() = default;
    app::MenuLayer* menuLayer_ = nullptr;
    int tabIndex_ = 0;
};

}  // namespace collection
