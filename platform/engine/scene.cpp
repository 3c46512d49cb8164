/*
 * Container nodes that take the director's visible size when constructed, and a colour layer that
 * hands the canvas one rectangle in its own space.
 */
#include "engine/scene.h"

#include "engine/canvas.h"
#include "engine/director.h"

namespace engine {

Scene::Scene() {
    setContentSize(Director::shared().visibleSize());
}

Scene* Scene::create() {
    return autoreleased(new Scene());
}

Node* Scene::mainLayer() const {
    Node* first = nullptr;
    // Compares arrival numbers, so the result does not depend on the order of the list; null when
    // there are no children.
    for (Node* c : children())
        if (!first || c->orderOfArrival() < first->orderOfArrival())
            first = c;
    return first;
}

Layer::Layer() {
    setContentSize(Director::shared().visibleSize());
}

Layer* Layer::create() {
    return autoreleased(new Layer());
}

LayerColor* LayerColor::create(Color4B color) {
    auto* l = autoreleased(new LayerColor());
    l->fill_ = color;
    return l;
}

LayerColor* LayerColor::create(Color4B color, float width, float height) {
    auto* l = create(color);
    l->setContentSize({width, height});
    return l;
}

void LayerColor::draw(Canvas& canvas) const {
    Color4B c = fill_;
    // fillRect applies no node opacity, so it is folded in here: alpha 128 at opacity 128 gives
    // 16384 / 255 = 64.
    c.a = static_cast<uint8_t>(c.a * opacity() / 255);
    canvas.fillRect(*this, {0, 0, contentSize().width, contentSize().height}, c);
}

}  // namespace engine
