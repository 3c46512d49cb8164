#include "records/setting_scene.h"

#include "app/scene_frame.h"
#include "bridges/google_analytics_tracker.h"

namespace records {

engine::Scene* SettingScene::createScene() {
    return app::sceneWith(app::createLayer<SettingScene>());
}

bool SettingScene::init() {
    app::endAppOnBackKey(this);
    initView();
    return true;
}

void SettingScene::initView() {
    app::addPageBackground(this);
    app::addHeader(this, "header_setting.png");
    menuLayer_ = app::MenuLayer::createWithParam(2);
    addChild(menuLayer_, 1);
}

void SettingScene::onEnter() {
    engine::Layer::onEnter();
    bridges::GoogleAnalyticsTracker::sendScreen("SettingScene");
}

}  // namespace records
