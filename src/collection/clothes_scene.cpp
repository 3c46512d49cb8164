#include "collection/clothes_scene.h"

#include "app/scene_frame.h"
#include "bridges/google_analytics_tracker.h"

namespace collection {

engine::Scene* ClothesScene::sceneWithParam(int tabIndex) {
    return app::sceneWith(app::createLayer<ClothesScene>(tabIndex));
}

bool ClothesScene::init(int tabIndex) {
    tabIndex_ = tabIndex;
    app::endAppOnBackKey(this);
    initView();
    return true;
}

void ClothesScene::initView() {
    app::addPageBackground(this);
    app::addHeader(this, "header_clothes.png");
    menuLayer_ = app::MenuLayer::createWithParam(3);
    addChild(menuLayer_, 5);
}

void ClothesScene::onEnter() {
    engine::Layer::onEnter();
    bridges::GoogleAnalyticsTracker::sendScreen("ClothesScene");
}

}  // namespace collection
