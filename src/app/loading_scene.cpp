/*
 * Shows the title screen and waits for a tap, which leads to My Page, or the Back key, which ends
 * the app. createScene wraps the layer that create builds, and init attaches the key listener
 * before initView adds the pictures. The screen view is reported from onEnter, when the layer is
 * shown, not when it is built.
 */
#include "app/loading_scene.h"

#include "app/scene_registry.h"
#include "app/sound.h"
#include "bridges/google_analytics_tracker.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "spine/skeleton_animation.h"

namespace app {

engine::Scene* LoadingScene::createScene() {
    auto* scene = engine::Scene::create();
    // If the layer could not be set up, the caller still gets a scene, but an empty one.
    if (auto* layer = create())
        scene->addChild(layer);
    return scene;
}

LoadingScene* LoadingScene::create() {
    auto* layer = new LoadingScene();
    // Until init succeeds the layer belongs to this function and is deleted by hand; afterwards
    // the autorelease pool takes it over, and a parent has to keep it alive.
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    return engine::autoreleased(layer);
}

bool LoadingScene::init() {
    auto* keys = engine::KeyListener::create();
    keys->onReleased = [](engine::KeyCode key) {
        if (key == engine::KeyCode::Back)
            engine::Director::shared().end();
    };
    engine::EventDispatcher::shared().addKeyListener(keys, this);
    initView();
    return true;
}

void LoadingScene::initView() {
    const auto& director = engine::Director::shared();
    const engine::Size visible = director.visibleSize();
    const engine::Vec2 origin = director.visibleOrigin();

    // The background itself is the button, which makes the whole picture tappable. Both states use
    // the same image, so a press changes nothing on screen.
    auto* background =
        engine::MenuItemImage::create("bg_loading.jpg", "bg_loading.jpg",
                                      [this](engine::Ref* sender) { buttonCloseCallback(sender); });
    background->setPosition(origin.x + visible.width * 0.5f, origin.y + visible.height * 0.5f);
    auto* menu = engine::Menu::createWith(background);
    menu->setPosition(0, 0);
    addChild(menu, 1);

    auto* loading =
        spine::SkeletonAnimation::create("loading/loading.json", "loading/loading.atlas", 1.0f);
    loading->setPosition(contentSize().width * 0.5f, contentSize().height * 0.425f);
    loading->setAnimation(0, "loading", true);
    addChild(loading, 1);

    auto* tap = engine::Sprite::create("tap.png");
    tap->setPosition(origin.x + visible.width * 0.5f, origin.y + visible.height * 0.25f);
    // Two blinks in 4 s, repeated without end: one every 2 s.
    tap->runAction(engine::RepeatForever::create(engine::Blink::create(4.0f, 2)));
    addChild(tap, 1);
}

void LoadingScene::buttonCloseCallback(engine::Ref*) {
    sePlay();
    // My Page is built only now, on the tap, so it starts from the state stored at that moment.
    engine::Director::shared().replaceScene(makeScene(SceneId::MyPage), 1.0f);
}

void LoadingScene::onEnter() {
    engine::Layer::onEnter();
    engine::log("LoadingScene:%s", "onEnter");
    bridges::GoogleAnalyticsTracker::sendScreen("LoadingScene");
}

}  // namespace app
