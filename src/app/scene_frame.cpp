/*
 * Builds the layout pieces and the back key handling that scenes share. Positions are worked out
 * from the director's visible origin plus its visible size, so pictures follow the visible area
 * even when it does not start at (0, 0).
 */
#include "app/scene_frame.h"

#include "engine/director.h"
#include "engine/event.h"

namespace app {

engine::Sprite* addPageBackground(engine::Node* parent, const std::string& file, int z) {
    const auto& d = engine::Director::shared();
    auto* bg = engine::Sprite::create(file);
    // With origin (0, 0) and a visible size of 720 by 1280 this is (360, 640).
    bg->setPosition(d.visibleOrigin().x + d.visibleSize().width * 0.5f,
                    d.visibleOrigin().y + d.visibleSize().height * 0.5f);
    parent->addChild(bg, z);
    return bg;
}

engine::Sprite* addHeader(engine::Node* parent, const std::string& file, int z) {
    const auto& d = engine::Director::shared();
    auto* header = engine::Sprite::create(file);
    // Anchor (0, 1) is the picture's top-left corner, so the position below places that corner and
    // the picture's size does not matter.
    header->setAnchorPoint({0, 1});
    header->setPosition(d.visibleOrigin().x, d.visibleOrigin().y + d.visibleSize().height);
    parent->addChild(header, z);
    return header;
}

void endAppOnBackKey(engine::Node* layer) {
    auto* keys = engine::KeyListener::create();
    keys->onReleased = [](engine::KeyCode key) {
        if (key == engine::KeyCode::Back)
            engine::Director::shared().end();
    };
    engine::EventDispatcher::shared().addKeyListener(keys, layer);
}

engine::Scene* sceneWith(engine::Node* layer) {
    auto* scene = engine::Scene::create();
    if (layer)
        scene->addChild(layer);
    return scene;
}

}  // namespace app
