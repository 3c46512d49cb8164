#pragma once

#include <functional>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

class Node;

struct Touch {
    int id = 0;
    Vec2 location;       // design units, origin at the visible area's lower left
    Vec2 startLocation;  // where the touch began
    Vec2 previousLocation;
};

enum class KeyCode { Back, Menu, Enter, Space, Other };

// One touch at a time for its handler: began claims the touch by returning true; only a claiming
// listener hears moved, ended and cancelled. A swallowing listener that claims a touch keeps it
// from the listeners behind it.
class TouchListener : public Ref {
  public:
    static TouchListener* create();
    // A listener that makes its node modal: while the node runs, a touch reaches only the
    // listeners of the node's own subtree and those that hear over modal nodes; whatever none
    // of them claims, this one claims and swallows, so nothing else hears it.
    static TouchListener* createModal();
    std::function<bool(Touch&)> onBegan;
    std::function<void(Touch&)> onMoved;
    std::function<void(Touch&)> onEnded;
    std::function<void(Touch&)> onCancelled;
    // A mouse wheel over `location`: asks the listener to move its content as a drag of `dy`
    // design units (y up) from there would. True when it took the wheel, even if its content
    // was already at the end.
    std::function<bool(Vec2 location, float dy)> onScroll;
    bool swallowTouches = false;
    bool enabled = true;
    bool modal = false;
    // Hears touches even while a modal node is open elsewhere in the scene: for controls that
    // keep their own rules while a dialog is up.
    bool overModal = false;
};

class KeyListener : public Ref {
  public:
    static KeyListener* create();
    std::function<void(KeyCode)> onPressed;
    std::function<void(KeyCode)> onReleased;
    bool enabled = true;
};

// Delivers input to listeners attached to nodes of the running scene, front-most node first
// (scene-graph priority), within the front-most modal node while one runs. A listener lives as
// long as its node.
class EventDispatcher {
  public:
    static EventDispatcher& shared();

    void addTouchListener(TouchListener* listener, Node* node);
    void addKeyListener(KeyListener* listener, Node* node);
    void removeListenersFor(const Node* node);
    void removeListener(Ref* listener);

    void touchBegan(const Touch& touch, Node* root);
    void touchMoved(const Touch& touch);
    void touchEnded(const Touch& touch);
    void touchCancelled(const Touch& touch);
    // Offers a wheel to the front-most listeners under the same modal rule as a touch's start,
    // until one takes it. A wheel is no touch: it claims nothing and ends nothing.
    bool scroll(Vec2 location, float dy, Node* root);
    void keyPressed(KeyCode key, Node* root);
    void keyReleased(KeyCode key, Node* root);

    size_t listenerCount() const { return touch_.size() + keys_.size(); }
    void reset();

  private:
    struct TouchEntry {
        RefPtr<TouchListener> listener;
        Node* node;
    };
    struct KeyEntry {
        RefPtr<KeyListener> listener;
        Node* node;
    };
    struct Claim {
        int touchId;
        RefPtr<TouchListener> listener;
    };
    bool isRegistered(const TouchListener* listener) const;
    // The listeners a touch starting now would be offered to, in order.
    std::vector<TouchEntry> touchOrder(Node* root) const;
    // Hands a touch to the listeners that claimed it; `finishes` ends the claims.
    void deliver(const Touch& touch, bool finishes,
                 const std::function<void(TouchListener&, Touch&)>& call);
    template <typename Entry>
    std::vector<Entry> inPriorityOrder(const std::vector<Entry>& entries, Node* root) const;

    std::vector<TouchEntry> touch_;
    std::vector<KeyEntry> keys_;
    std::vector<Claim> claims_;
};

}  // namespace engine
