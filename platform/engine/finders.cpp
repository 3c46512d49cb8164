/*
 * Searches a node tree for what is on show. The tree is flattened into draw order first, then
 * filtered by dynamic type, visibility and picture name, so results run from back to front. The
 * returned pointers are borrowed from the tree and last only as long as their nodes.
 */
#include "engine/finders.h"

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "engine/table_view.h"

namespace engine {
namespace {
// Needs children sorted by z: the first loop stops at the first child that is not negative, and
// the second takes the rest after the parent.
void collect(Node* n, std::vector<Node*>& out) {
    const auto& kids = n->children();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i) collect(kids[i], out);
    out.push_back(n);
    for (; i < kids.size(); ++i) collect(kids[i], out);
}

template <typename T>
std::vector<T*> visibleOfType(Node* root) {
    std::vector<T*> out;
    for (Node* n : nodesInDrawOrder(root))
        if (auto* t = dynamic_cast<T*>(n); t && t->isVisibleInTree())
            out.push_back(t);
    return out;
}
}  // namespace

std::vector<Node*> nodesInDrawOrder(Node* root) {
    std::vector<Node*> out;
    if (root)
        collect(root, out);
    return out;
}

std::vector<Label*> visibleLabels(Node* root) {
    return visibleOfType<Label>(root);
}

// Hidden nodes are skipped one by one, not by subtree; their children are still visited but fail
// the same test, which looks at ancestors too.
bool showsImage(Node* root, const std::string& file) {
    for (Node* n : nodesInDrawOrder(root)) {
        if (!n->isVisibleInTree())
            continue;
        if (auto* s = dynamic_cast<Sprite*>(n); s && s->textureFile() == file)
            return true;
        if (auto* s = dynamic_cast<Scale9Sprite*>(n); s && s->textureFile() == file)
            return true;
        if (auto* item = dynamic_cast<MenuItem*>(n); item && item->normalImageFile() == file)
            return true;
    }
    return false;
}

std::vector<MenuItem*> activeMenuItems(Node* root, const std::string& file) {
    std::vector<MenuItem*> out;
    for (Node* n : nodesInDrawOrder(root)) {
        auto* item = dynamic_cast<MenuItem*>(n);
        // Only a direct child of a Menu qualifies. The menu's own visibility needs no separate
        // test, because it is an ancestor of the item.
        auto* menu = item ? dynamic_cast<Menu*>(item->parent()) : nullptr;
        if (!menu || !menu->isEnabled() || !item->isEnabled() || !item->isVisibleInTree())
            continue;
        if (item->normalImageFile() == file)
            out.push_back(item);
    }
    return out;
}

std::vector<TableView*> visibleTableViews(Node* root) {
    return visibleOfType<TableView>(root);
}

// An empty tag list returns `from` itself. The null test at the top of each step covers both a
// null start and a tag that was not found.
Node* nodeByTags(Node* from, const std::vector<int>& tags) {
    Node* n = from;
    for (int t : tags) {
        if (!n)
            return nullptr;
        n = n->getChildByTag(t);
    }
    return n;
}

}  // namespace engine
