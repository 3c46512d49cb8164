#include "info/help_scene.h"

#include "app/scene_frame.h"
#include "bridges/google_analytics_tracker.h"

namespace info {

engine::Scene* HelpScene::createScene() {
    return app::sceneWith(app::createLayer<HelpScene>());
}

bool HelpScene::init() {
    initView();
    return true;
}

void HelpScene::initView() {
    app::addPageBackground(this);
    app::addHeader(this, "header_info.png");
    menuLayer_ = app::MenuLayer::createWithParam(6);
    addChild(menuLayer_, 1);
}

void HelpScene::onEnter() {
    engine::Layer::onEnter();
    bridges::GoogleAnalyticsTracker::sendScreen("HelpScene");
}

}  // namespace info
