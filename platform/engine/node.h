#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

class Action;
class Canvas;

constexpr int kNoTag = -1;
constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max() - 1;

using TimerCallback = std::function<void(float)>;

// A node of the scene graph. A parent retains its children and draws them in order of z, then of
// insertion. Timers, actions and the per-frame update run only while the node is in the running
// scene; cleanup (removal with cleanup, or destruction) ends them for good.
class Node : public Ref {
  public:
    static Node* create();
    ~Node() override;

    // The class name shown by `dump tree` and matched by `expect-scene`.
    virtual std::string className() const { return "Node"; }

    // --- tree
    virtual void addChild(Node* child, int z = 0, int tag = kNoTag);
    void removeFromParent(bool cleanup = true);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    // Among siblings with one tag, the first added.
    Node* getChildByTag(int tag) const;
    template <typename T>
    T* getChildByTag(int tag) const {
        return dynamic_cast<T*>(getChildByTag(tag));
    }
    // Children in draw order (z, then insertion).
    const std::vector<Node*>& children() const;
    size_t childCount() const { return children_.size(); }
    Node* parent() const { return parent_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    int localZOrder() const { return z_; }
    void setLocalZOrder(int z);
    uint64_t orderOfArrival() const { return arrival_; }

    // --- geometry
    Vec2 position() const { return position_; }
    void setPosition(Vec2 p) { assign(position_, p); }
    void setPosition(float x, float y) { assign(position_, Vec2{x, y}); }
    float positionX() const { return position_.x; }
    float positionY() const { return position_.y; }
    void setPositionX(float x) { assign(position_, Vec2{x, position_.y}); }
    void setPositionY(float y) { assign(position_, Vec2{position_.x, y}); }
    Vec2 anchorPoint() const { return anchor_; }
    void setAnchorPoint(Vec2 a) { assign(anchor_, a); }
    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size s) { assign(contentSize_, s); }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // The uniform scale; meaningful when x and y agree.
    float scale() const { return scaleX_; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy) { assign(scaleX_, sx), assign(scaleY_, sy); }
    void setScaleX(float s) { assign(scaleX_, s); }
    void setScaleY(float s) { assign(scaleY_, s); }
    // Degrees, clockwise.
    float rotation() const { return rotation_; }
    void setRotation(float degrees) { assign(rotation_, degrees); }

    bool isVisible() const { return visible_; }
    virtual void setVisible(bool v) { assign(visible_, v); }
    // This node and every ancestor visible.
    bool isVisibleInTree() const;
    // Per node: a node at opacity 0 still draws its children at theirs.
    uint8_t opacity() const { return opacity_; }
    virtual void setOpacity(uint8_t o) { assign(opacity_, o); }
    Color3B color() const { return color_; }
    virtual void setColor(Color3B c) { assign(color_, c); }

    Transform nodeToParentTransform() const;
    Transform nodeToWorldTransform() const;
    Transform worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
    // The content rectangle in the parent's space.
    Rect boundingBox() const;
    Rect worldBoundingBox() const;

    // --- lifecycle
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops actions and timers of this node and its subtree.
    virtual void cleanup();

    // --- per-frame update and timers
    void scheduleUpdate();
    void unscheduleUpdate();
    bool isUpdateScheduled() const { return updateScheduled_; }
    virtual void update(float dt);
    // Fires first after `delay` (or after one interval when delay is 0), then every `interval`
    // seconds, repeat + 1 times in all (kRepeatForever: until unscheduled). An interval of 0 fires
    // every frame. Scheduling a key that is already scheduled replaces that timer.
    void schedule(TimerCallback callback, const std::string& key, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(TimerCallback callback, const std::string& key, float delay);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    size_t timerCount() const;

    // --- actions
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActions();
    Action* getActionByTag(int tag) const;
    size_t numberOfRunningActions() const;

    // --- drawing: nodes with content draw it here, in their own space; children are drawn by
    // the renderer's traversal.
    virtual void draw(Canvas& canvas) const;
    // A node that clips its children to its content rectangle (table views).
    virtual bool clipsChildren() const { return false; }

    // Steps timers, the update and actions of every running node; called by the director.
    static void stepAll(float dt);
    // Seconds of tick time until stepAll would next do something: 0 when a running node has an
    // update, an action or a timer of every frame, or a timer already due; nullopt when no running
    // node has any work. Nodes that are not running count once they run.
    static std::optional<double> timeUntilDue();

    // --- change count: what a frame shows changes only through these.
    // Grows whenever this node's own drawing changes (geometry, opacity, colour, visibility,
    // content, children, z order). A moved parent moves its children without counting theirs.
    uint64_t revision() const { return revision_; }
    // Grows whenever a node of a running scene changes; a frame that was drawn at one value
    // needs no redraw while it holds.
    static uint64_t sceneRevision();
    // A serial no other node of this process has had, for the renderer's records of what it drew.
    uint64_t serial() const { return serial_; }

  protected:
    Node();
    // What draw() shows changed in a way the setters above do not see (a new animation frame, a
    // new text): counts a change.
    void markChanged();
    template <typename T>
    void assign(T& field, const T& value) {
        if (field == value)
            return;
        field = value;
        markChanged();
    }

  private:
    struct Timer {
        std::string key;
        TimerCallback callback;
        float interval = 0;
        unsigned repeat = 0;
        float delay = 0;
        double elapsed = 0;
        unsigned fires = 0;
        bool waitingForDelay = false;
        bool cancelled = false;
        uint64_t serial = 0;  // tick during which it was scheduled
        // The elapsed time at which it next fires.
        double threshold() const { return waitingForDelay ? delay : interval; }
    };
    void sortChildrenIfNeeded() const;
    void detachChild(Node* child, bool cleanup);
    void registerActive();
    void stepSelf(float dt, uint64_t tickSerial);
    bool hasWork() const;

    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
    Node* parent_ = nullptr;
    int tag_ = kNoTag;
    int z_ = 0;
    uint64_t arrival_ = 0;
    std::string name_;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;

    uint64_t revision_ = 0;
    uint64_t serial_ = 0;
    bool running_ = false;
    bool updateScheduled_ = false;
    uint64_t updateSerial_ = 0;
    std::vector<Timer> timers_;
    std::vector<Action*> actions_;
    bool active_ = false;
};

}  // namespace engine
