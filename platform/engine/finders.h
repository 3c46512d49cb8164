#pragma once

#include <string>
#include <vector>

#include "engine/node.h"

namespace engine {

class Label;
class MenuItem;
class TableView;

// Looking nodes up the way a person looks at the screen, for scene tests and the script runner.
// Only nodes whose own visible flag and every ancestor's are set count; scale, opacity, position
// and clipping do not matter.

// Every node under `root` (itself included) in draw order: children with negative z before
// their parent, the others after, each group in z then insertion order.
std::vector<Node*> nodesInDrawOrder(Node* root);

// Visible labels, in draw order.
std::vector<Label*> visibleLabels(Node* root);

// Whether a visible sprite (plain or nine-slice) shows `file`, or a visible menu item's current
// normal picture is `file`.
bool showsImage(Node* root, const std::string& file);

// Visible, enabled items of visible, enabled menus whose current normal picture is `file`, in
// draw order (the front-most last).
std::vector<MenuItem*> activeMenuItems(Node* root, const std::string& file);

// Visible table views, in draw order.
std::vector<TableView*> visibleTableViews(Node* root);

// `from`'s child with the first tag, then that child's child with the next..., null when one is
// missing (among siblings with one tag, the first added).
Node* nodeByTags(Node* from, const std::vector<int>& tags);

}  // namespace engine
