#pragma once

#include "engine/node.h"

namespace engine {

// The root of what the director runs. Its size is the visible size.
class Scene : public Node {
  public:
    static Scene* create();
    std::string className() const override { return "Scene"; }
    // The layer a scene was made for: its first child (scenes' factories add it first).
    Node* mainLayer() const;

  protected:
    Scene();
};

// A full-screen container, sized to the visible area, anchored at its lower left.
class Layer : public Node {
  public:
    static Layer* create();
    std::string className() const override { return "Layer"; }

  protected:
    Layer();
};

// A layer filled with one colour.
class LayerColor : public Layer {
  public:
    static LayerColor* create(Color4B color);
    static LayerColor* create(Color4B color, float width, float height);
    std::string className() const override { return "LayerColor"; }
    Color4B fillColor() const { return fill_; }
    void setFillColor(Color4B c) { assign(fill_, c); }
    void draw(Canvas& canvas) const override;

  protected:
    LayerColor() = default;

  private:
    Color4B fill_;
};

}  // namespace engine
