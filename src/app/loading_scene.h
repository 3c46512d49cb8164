#pragma once

#include "engine/scene.h"

namespace app {

// The title screen: every launch starts here, and a tap anywhere goes on to My Page.
class LoadingScene : public engine::Layer {
  public:
    static engine::Scene* createScene();
    static LoadingScene* create();
    std::string className() const override { return "LoadingScene"; }

    void initView();
    void buttonCloseCallback(engine::Ref* sender);
    void onEnter() override;

  private:
    LoadingScene() = default;
    bool init();
};

}  // namespace app
