#pragma once

#include <string>

#include "engine/scene.h"
#include "engine/sprite.h"

namespace app {

// Pieces every main scene lays out the same way.

// "bg_page.jpg" (or another picture) centred in the visible area.
engine::Sprite* addPageBackground(engine::Node* parent, const std::string& file = "bg_page.jpg",
                                  int z = 0);
// A header picture with its top-left corner at the visible area's top-left.
engine::Sprite* addHeader(engine::Node* parent, const std::string& file, int z = 1);
// The device back key ends the app (every main scene but the help scene).
void endAppOnBackKey(engine::Node* layer);

// Wraps a freshly made layer in a new scene; no layer gives an empty scene.
engine::Scene* sceneWith(engine::Node* layer);

// Makes a layer through its init; a failed init yields no object.
template <typename T, typename... Args>
T* createLayer(Args&&... args) {
    T* layer = new T();
    if (!layer->init(std::forward<Args>(args)...)) {
        delete layer;
        return nullptr;
    }
    return engine::autoreleased(layer);
}

}  // namespace app
