#include "mypage/my_page_scene.h"

#include "app/store_keys.h"
#include "bridges/google_analytics_tracker.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/store.h"

namespace mypage {
namespace {
constexpr int kHeaderTag = 3;
constexpr int kPointLabelTag = 20;
}  // namespace

engine::Scene* MyPageScene::createScene() {
    return app::sceneWith(app::createLayer<MyPageScene>());
}

bool MyPageScene::init() {
    app::endAppOnBackKey(this);
    initView();
    return true;
}

void MyPageScene::initView() {
    const auto& director = engine::Director::shared();
    visibleSize = director.visibleSize();
    const engine::Vec2 origin = director.visibleOrigin();

    menuLayer = app::MenuLayer::createWithParam(1);
    addChild(menuLayer, 7);

    auto* header = engine::Sprite::create("header_top.png");
    const engine::Size headerSize = header->contentSize();
    header->setPosition(origin.x + visibleSize.width * 0.5f,
                        visibleSize.height - headerSize.height / 2);
    addChild(header, 1, kHeaderTag);

    auto* caption = engine::Sprite::create("text_bone_point.png");
    caption->setAnchorPoint({0, 0.5f});
    caption->setPosition(headerSize.width * 0.03f, headerSize.height * 0.825f);
    header->addChild(caption);

    pointBone = engine::Store::shared().getInt(app::keys::kPointBone, 0);
    auto* points = engine::Label::createWithBMFont("number_point_bone.fnt",
                                                   engine::stringFormat("%d", pointBone));
    points->setAnchorPoint({0, 0.5f});
    points->setPosition(headerSize.width * 0.26f, headerSize.height * 0.91f);
    header->addChild(points, 0, kPointLabelTag);
}

void MyPageScene::onEnter() {
    engine::Layer::onEnter();
    bridges::GoogleAnalyticsTracker::sendScreen("MyPageScene");
}

}  // namespace mypage
