#include "collection/shop_scene.h"

#include "app/scene_frame.h"
#include "bridges/google_analytics_tracker.h"

namespace collection {

engine::Scene* ShopScene::createScene() {
    return app::sceneWith(app::createLayer<ShopScene>());
}

bool ShopScene::init() {
    app::endAppOnBackKey(this);
    initView();
    return true;
}

void ShopScene::initView() {
    app::addPageBackground(this);
    app::addHeader(this, "header_shop.png");
    menuLayer_ = app::MenuLayer::createWithParam(5);
    addChild(menuLayer_, 5);
}

void ShopScene::onEnter() {
    engine::Layer::onEnter();
    bridges::GoogleAnalyticsTracker::sendScreen("ShopScene");
}

}  // namespace collection
