#pragma once

#include "app/menu_layer.h"
#include "app/scene_frame.h"
#include "engine/scene.h"

namespace records {

class SettingScene : public engine::Layer {
  public:
    static engine::Scene* createScene();
    std::string className() const override { return "SettingScene"; }
    bool init();
    void initView();
    void onEnter() override;

    app::MenuLayer* menuLayer() const { return menuLayer_; }

  private:
    template <typename T, typename... A>
    friend T* app::createLayer(A&&... args);
    SettingScene() = default;
    app::MenuLayer* menuLayer_ = nullptr;
};

}  // namespace records
