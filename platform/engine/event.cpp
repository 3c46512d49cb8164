/*
 * Matches input with the listeners attached to nodes. For each touch start, wheel or key the
 * entries are ranked anew by draw order under the given root, so a change in the tree counts at
 * once. A touch start records a claim for each listener that accepts it; moves, ends and cancels
 * then go by those claims alone, without a new ranking. Keys claim nothing and go to every ranked
 * listener with a handler for them.
 */
#include "engine/event.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/context.h"
#include "engine/node.h"

namespace engine {

TouchListener* TouchListener::create() {
    return autoreleased(new TouchListener());
}

TouchListener* TouchListener::createModal() {
    auto* listener = create();
    listener->modal = true;
    listener->swallowTouches = true;
    listener->onBegan = [](Touch&) { return true; };
    return listener;
}

KeyListener* KeyListener::create() {
    return autoreleased(new KeyListener());
}

EventDispatcher& EventDispatcher::shared() {
    return Context::current().events();
}

// The entry keeps the listener alive but holds the node as a bare pointer, which inPriorityOrder()
// reads; removeListenersFor() must therefore run before the node is destroyed.
void EventDispatcher::addTouchListener(TouchListener* listener, Node* node) {
    if (listener && node)
        touch_.push_back({listener, node});
}

void EventDispatcher::addKeyListener(KeyListener* listener, Node* node) {
    if (listener && node)
        keys_.push_back({listener, node});
}

// Open claims stay behind, but deliver() skips those whose listener is no longer registered.
void EventDispatcher::removeListenersFor(const Node* node) {
    std::erase_if(touch_, [&](const TouchEntry& e) { return e.node == node; });
    std::erase_if(keys_, [&](const KeyEntry& e) { return e.node == node; });
}

void EventDispatcher::removeListener(Ref* listener) {
    std::erase_if(touch_, [&](const TouchEntry& e) { return e.listener.get() == listener; });
    std::erase_if(keys_, [&](const KeyEntry& e) { return e.listener.get() == listener; });
    std::erase_if(claims_, [&](const Claim& c) { return c.listener.get() == listener; });
}

namespace {
// Draw-order index of every running node under root; later means more in front.
void indexTree(const Node* n, std::unordered_map<const Node*, int>& out, int& counter) {
    // Children behind (negative z) draw before their parent.
    const auto& kids = n->children();
    // Relies on the children being sorted by z order, since the first loop stops at the first
    // child that is not negative. With children A at -1 and B at 0 the indices are A 0, parent 1,
    // B 2.
    size_t i = 0;
    for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i) indexTree(kids[i], out, counter);
    out[n] = counter++;
    for (; i < kids.size(); ++i) indexTree(kids[i], out, counter);
}
}  // namespace

// Returns a copy, so handlers may add or remove listeners while the caller walks it. Entries are
// left out when disabled, or when their node is not running or not under `root`; a null root gives
// an empty list.
template <typename Entry>
std::vector<Entry> EventDispatcher::inPriorityOrder(const std::vector<Entry>& entries,
                                                    Node* root) const {
    std::unordered_map<const Node*, int> order;
    int counter = 0;
    if (root)
        indexTree(root, order, counter);
    std::vector<std::pair<int, size_t>> ranked;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Node* n = entries[i].node;
        if (!n->isRunning() || !entries[i].listener->enabled)
            continue;
        auto it = order.find(n);
        if (it == order.end())
            continue;
        ranked.push_back({it->second, i});
    }
    // Front-most first; on one node, the listener added last first.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    std::vector<Entry> out;
    for (const auto& [rank, i] : ranked) out.push_back(entries[i]);
    return out;
}

namespace {
bool isWithin(const Node* node, const Node* ancestor) {
    for (; node; node = node->parent())
        if (node == ancestor)
            return true;
    return false;
}
}  // namespace

std::vector<EventDispatcher::TouchEntry> EventDispatcher::touchOrder(Node* root) const {
    std::vector<TouchEntry> order = inPriorityOrder(touch_, root);
    // The front-most modal node holds the touch: its own subtree and the over-modal listeners
    // go first, in their usual order; the modal listener itself takes whatever they leave.
    const auto modal = std::find_if(order.begin(), order.end(),
                                    [](const TouchEntry& e) { return e.listener->modal; });
    if (modal != order.end()) {
        // Copied because erase_if below moves the entries that `modal` points into. From front to
        // back, an over-modal C, a button B inside the dialog, the holder H and an outside A
        // become C, B, H.
        const TouchEntry holder = *modal;
        std::erase_if(order, [&](const TouchEntry& e) {
            return e.listener.get() == holder.listener.get() ||
                   (!e.listener->overModal && !isWithin(e.node, holder.node));
        });
        order.push_back(holder);
    }
    return order;
}

void EventDispatcher::touchBegan(const Touch& touch, Node* root) {
    // A new touch may reuse the id of one that never ended; the old claims must not receive the
    // new touch's moves.
    std::erase_if(claims_, [&](const Claim& c) { return c.touchId == touch.id; });
    for (auto& e : touchOrder(root)) {
        if (!e.listener->onBegan)
            continue;
        Touch t = touch;
        if (!e.listener->onBegan(t))
            continue;
        claims_.push_back({touch.id, e.listener});
        if (e.listener->swallowTouches)
            break;
    }
}

bool EventDispatcher::scroll(Vec2 location, float dy, Node* root) {
    // A distance that is no number would leave a table at no offset at all.
    if (!std::isfinite(dy))
        return false;
    // The modal holder hears no wheel, so a wheel outside the open dialog moves nothing.
    for (auto& e : touchOrder(root)) {
        // The list is a snapshot, so a handler that declined the wheel may have removed a listener
        // still in it.
        if (!e.listener->onScroll || !isRegistered(e.listener.get()))
            continue;
        if (e.listener->onScroll(location, dy))
            return true;
    }
    return false;
}

bool EventDispatcher::isRegistered(const TouchListener* listener) const {
    return std::any_of(touch_.begin(), touch_.end(),
                       [&](const TouchEntry& e) { return e.listener.get() == listener; });
}

void EventDispatcher::deliver(const Touch& touch, bool finishes,
                              const std::function<void(TouchListener&, Touch&)>& call) {
    std::vector<Claim> claims;
    for (const auto& c : claims_)
        if (c.touchId == touch.id)
            claims.push_back(c);
    // Dropped before the handlers run, so a touch with the same id begun from within one keeps its
    // new claims. The copies above hold the listeners meanwhile.
    if (finishes)
        std::erase_if(claims_, [&](const Claim& c) { return c.touchId == touch.id; });
    for (const auto& c : claims) {
        // A listener removed by an earlier handler of this touch hears nothing more.
        if (!isRegistered(c.listener.get()))
            continue;
        Touch t = touch;
        call(*c.listener, t);
    }
}

void EventDispatcher::touchMoved(const Touch& touch) {
    deliver(touch, false, [](TouchListener& l, Touch& t) {
        if (l.onMoved)
            l.onMoved(t);
    });
}

void EventDispatcher::touchEnded(const Touch& touch) {
    deliver(touch, true, [](TouchListener& l, Touch& t) {
        if (l.onEnded)
            l.onEnded(t);
    });
}

void EventDispatcher::touchCancelled(const Touch& touch) {
    deliver(touch, true, [](TouchListener& l, Touch& t) {
        if (l.onCancelled)
            l.onCancelled(t);
    });
}

// Modal nodes do not hold keys back and no listener can stop a key: the enabled ones under the
// root are called in turn, front-most first.
void EventDispatcher::keyPressed(KeyCode key, Node* root) {
    for (auto& e : inPriorityOrder(keys_, root))
        if (e.listener->onPressed)
            e.listener->onPressed(key);
}

void EventDispatcher::keyReleased(KeyCode key, Node* root) {
    for (auto& e : inPriorityOrder(keys_, root))
        if (e.listener->onReleased)
            e.listener->onReleased(key);
}

void EventDispatcher::reset() {
    touch_.clear();
    keys_.clear();
    claims_.clear();
}

}  // namespace engine
