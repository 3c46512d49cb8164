#pragma once

#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/node.h"

namespace desktop {

// What `expect-layout` finds wrong with the labels on the screen: a text whose box runs out of
// the visible area, or two texts whose boxes overlap where nothing drawn between them covers the
// first. Only labels that are drawn count: visible in the tree, not empty, not at scale 0, not
// scrolled out of a clipping table view and not wholly under a picture drawn after them. One line
// per fault, in draw order.
std::vector<std::string> layoutFaults(engine::Node* root, engine::Rect visible);

}  // namespace desktop
