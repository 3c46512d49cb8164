#include "records/roster_scene.h"

#include "app/scene_frame.h"
#include "bridges/google_analytics_tracker.h"

namespace records {

engine::Scene* RosterScene::sceneWithParam(int page) {
    return app::sceneWith(app::createLayer<RosterScene>(page));
}

bool RosterScene::init(int page) {
    page_ = page;
    app::endAppOnBackKey(this);
    initView();
    return true;
}

void RosterScene::initView() {
    app::addPageBackground(this);
    app::addHeader(this, "header_roster.png");
    menuLayer_ = app::MenuLayer::createWithParam(4);
    addChild(menuLayer_, 9);
}

void RosterScene::onEnter() {
    engine::Layer::onEnter();
    bridges::GoogleAnalyticsTracker::sendScreen("RosterScene");
}

}  // namespace records
