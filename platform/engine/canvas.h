#pragma once

#include <string>

#include "engine/geometry.h"

namespace engine {

class Node;
class Label;
class Scale9Sprite;

// What a node draws onto. The renderer implements it; a node's draw() calls it with rectangles
// in the node's own space, and the canvas applies the node's world transform. Pictures, nine-slices
// and labels are drawn at the node's opacity and tinted by its colour; a filled rectangle's colour
// carries its own alpha (a colour layer folds its opacity into it).
class Canvas {
  public:
    virtual ~Canvas() = default;
    // A picture (or its `source` part, in picture pixels, when not empty) into `dest`.
    virtual void drawPicture(const Node& node, const std::string& file, const Rect& dest,
                             const Rect& source = {}) = 0;
    virtual void drawNineSlice(const Scale9Sprite& sprite) = 0;
    virtual void fillRect(const Node& node, const Rect& rect, Color4B color) = 0;
    virtual void drawLabel(const Label& label) = 0;
    // The marked box that stands where content could not be loaded.
    virtual void drawPlaceholder(const Node& node, const Rect& dest) = 0;
};

}  // namespace engine
