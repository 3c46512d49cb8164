#pragma once

#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/node.h"

namespace desktop {

// What `expect-layout` finds wrong with the labels on the screen: a text whose box runs out of
// the visible area; two texts whose boxes overlap where no picture drawn between them lies solid
// over the first; a text that a picture drawn after it cuts (lies solid over a part of it, as a
// dialog's edge). Only labels that are drawn count: visible in the tree, not empty, not at scale
// 0, not scrolled out of a clipping table view and not wholly under the solid part of a picture
// drawn after them. Where a picture is solid is read from its PNG file. One line per fault.
std::vector<std::string> layoutFaults(engine::Node* root, engine::Rect visible);

}  // namespace desktop
