#pragma once

#include "app/menu_layer.h"
#include "app/scene_frame.h"
#include "engine/scene.h"

namespace records {

class RosterScene : public engine::Layer {
  public:
    static engine::Scene* sceneWithParam(int page);
    std::string className() const override { return "RosterScene"; }
    bool init(int page);
    void initView();
    void onEnter() override;

    app::MenuLayer* menuLayer() const { return menuLayer_; }

  private:
    template <typename T, typename... A>
    friend T* app::createLayer(A&&... args);
    RosterScene() = default;
    app::MenuLayer* menuLayer_ = nullptr;
    int page_ = 0;
};

}  // namespace records
