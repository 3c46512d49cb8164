/*
 * Implements the scene tree and the clock that drives it. Nodes given timers, actions or an update
 * register in one process-wide list; stepAll raises the tick serial, steps a snapshot of that list
 * and then drops the idle nodes, while timeUntilDue reads the same list to tell how long the next
 * tick can wait. Parents hold a reference to their children and pass the lifecycle calls down to
 * them. Changes to what a node shows go through markChanged, which feeds the revision counters.
 */
#include "engine/node.h"

#include <algorithm>
#include <cmath>

#include "engine/action.h"
#include "engine/event.h"

namespace engine {
namespace {
uint64_t gArrivalCounter = 0;
// Work is stamped with the serial current when it was added and runs only in a tick with a higher
// one. Added between ticks at serial 5, it runs in tick 6; added during tick 6, it waits for tick
// 7.
uint64_t gTickSerial = 1;
uint64_t gSceneRevision = 0;
uint64_t gNodeSerial = 0;
constexpr double kTimeEpsilon = 1e-6;

// Nodes that have timers, actions or an update; the director steps them each tick.
std::vector<Node*>& activeNodes() {
    static std::vector<Node*> nodes;
    return nodes;
}
}  // namespace

Node::Node() : serial_(++gNodeSerial) {}

Node* Node::create() {
    return autoreleased(new Node());
}

Node::~Node() {
    EventDispatcher::shared().removeListenersFor(this);
    for (Action* a : actions_) {
        a->stop();
        a->release();
    }
    actions_.clear();
    for (Node* c : children_) {
        // A child may outlive this node through references held elsewhere, so its back pointer is
        // cleared before the release.
        c->parent_ = nullptr;
        c->release();
    }
    // The list holds plain pointers, so a destroyed node left in it would be dereferenced on the
    // next tick.
    if (active_) {
        auto& nodes = activeNodes();
        nodes.erase(std::remove(nodes.begin(), nodes.end(), this), nodes.end());
    }
}

// --- tree

void Node::addChild(Node* child, int z, int tag) {
    // A child that already has a parent is ignored, not moved; detach it first.
    if (!child || child == this || child->parent_)
        return;
    child->retain();
    child->parent_ = this;
    child->z_ = z;
    if (tag != kNoTag)
        child->tag_ = tag;
    child->arrival_ = ++gArrivalCounter;
    children_.push_back(child);
    childrenDirty_ = true;
    // Its place in the draw order is new even where its geometry is not.
    child->markChanged();
    markChanged();
    // Under a parent that is not running, the child enters later, with the parent's own onEnter.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::setLocalZOrder(int z) {
    if (z == z_)
        return;
    z_ = z;
    markChanged();
    if (parent_)
        parent_->childrenDirty_ = true;
}

// Sorting waits until the order is asked for, so a run of additions costs one sort. Const readers
// trigger it, which is why the vector and its flag are mutable.
void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_)
        return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        // Arrival breaks ties in z: (z 0, arrival 7), (z -1, arrival 9) and (z 0, arrival 3) sort
        // to arrivals 9, 3, 7.
        return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

const std::vector<Node*>& Node::children() const {
    sortChildrenIfNeeded();
    return children_;
}

Node* Node::getChildByTag(int tag) const {
    Node* first = nullptr;
    // The vector may be in z order or still unsorted, so the first match need not be the first
    // added; arrivals are compared instead.
    for (Node* c : children_)
        if (c->tag_ == tag && (!first || c->arrival_ < first->arrival_))
            first = c;
    return first;
}

void Node::detachChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end())
        return;
    // The exit hooks and cleanup run while the child is still linked, so they can reach its
    // parent.
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup)
        child->cleanup();
    // The hooks may have changed the vector, which would invalidate the iterator found above, so
    // the child is looked up again.
    children_.erase(std::find(children_.begin(), children_.end(), child));
    child->parent_ = nullptr;
    // This may be the last reference, so the child is not touched afterwards.
    child->release();
    markChanged();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (child && child->parent_ == this)
        detachChild(child, cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (parent_)
        parent_->removeChild(this, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag))
        removeChild(c, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    while (!children_.empty()) detachChild(children_.back(), cleanup);
}

// --- change count

uint64_t Node::sceneRevision() {
    return gSceneRevision;
}

void Node::markChanged() {
    ++revision_;
    // Nodes being built, or kept aside, show nothing until they join a running scene, which
    // counts then.
    if (running_)
        ++gSceneRevision;
}

// --- geometry

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_)
            return false;
    return true;
}

Transform Node::nodeToParentTransform() const {
    // Translate to position, rotate, scale, then move the anchor point to the origin.
    const float ax = anchor_.x * contentSize_.width;
    const float ay = anchor_.y * contentSize_.height;
    // Rotation is stored clockwise while sin and cos turn counterclockwise, hence the minus. At 90
    // degrees and scale 1, (a, b) becomes (0, -1): the node's x axis points down.
    const float rad = -rotation_ * static_cast<float>(M_PI) / 180.0f;
    const float cr = std::cos(rad), sr = std::sin(rad);
    Transform t;
    t.a = cr * scaleX_;
    t.b = sr * scaleX_;
    t.c = -sr * scaleY_;
    t.d = cr * scaleY_;
    // The translation makes the anchor land on the position: an unrotated, unscaled 100 x 50 node
    // with anchor (0.5, 0.5) at (200, 100) gets tx 150 and ty 75.
    t.tx = position_.x - (t.a * ax + t.c * ay);
    t.ty = position_.y - (t.b * ax + t.d * ay);
    return t;
}

Transform Node::nodeToWorldTransform() const {
    Transform t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

Rect Node::worldBoundingBox() const {
    return nodeToWorldTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

// --- lifecycle

void Node::onEnter() {
    running_ = true;
    if (hasWork())
        registerActive();
    // Children may be added or removed by a child's onEnter; walk a snapshot.
    std::vector<RefPtr<Node>> snapshot(children().begin(), children().end());
    // A hook may have removed a child since the snapshot, or removed and added it again, in which
    // case addChild has already entered it; the two tests skip both cases.
    for (auto& c : snapshot)
        if (c->parent_ == this && !c->running_)
            c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> snapshot(children().begin(), children().end());
    for (auto& c : snapshot)
        if (c->parent_ == this)
            c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    std::vector<RefPtr<Node>> snapshot(children().begin(), children().end());
    for (auto& c : snapshot)
        if (c->parent_ == this)
            c->onExitTransitionDidStart();
}

void Node::onExit() {
    // Cleared first, so a stepSelf in progress stops at its next check. Timers and actions are
    // kept: a node removed without cleanup resumes them when it enters again.
    running_ = false;
    std::vector<RefPtr<Node>> snapshot(children().begin(), children().end());
    for (auto& c : snapshot)
        if (c->parent_ == this && c->running_)
            c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
    std::vector<RefPtr<Node>> snapshot(children_.begin(), children_.end());
    for (auto& c : snapshot) c->cleanup();
}

// --- scheduling

bool Node::hasWork() const {
    if (updateScheduled_ || !actions_.empty())
        return true;
    // Cancelled timers stay in the vector until stepSelf sweeps them, so they must not count as
    // work.
    return std::any_of(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.cancelled; });
}

void Node::registerActive() {
    if (active_)
        return;
    // Mirrors membership of the list, so that a node is listed at most once.
    active_ = true;
    activeNodes().push_back(this);
}

void Node::scheduleUpdate() {
    if (updateScheduled_)
        return;
    updateScheduled_ = true;
    updateSerial_ = gTickSerial;
    registerActive();
}

void Node::unscheduleUpdate() {
    // The node stays listed for now; stepAll drops it once hasWork is false.
    updateScheduled_ = false;
}

void Node::update(float) {}

void Node::schedule(TimerCallback callback, const std::string& key, float interval, unsigned repeat,
                    float delay) {
    unschedule(key);
    Timer t;
    t.key = key;
    t.callback = std::move(callback);
    t.interval = std::max(0.0f, interval);
    t.repeat = repeat;
    t.delay = std::max(0.0f, delay);
    t.waitingForDelay = t.delay > 0;
    t.serial = gTickSerial;
    timers_.push_back(std::move(t));
    registerActive();
}

void Node::scheduleOnce(TimerCallback callback, const std::string& key, float delay) {
    // A one-shot waits for its delay even when it is 0 (it then fires on the next tick).
    schedule(std::move(callback), key, delay, 0, 0);
}

void Node::unschedule(const std::string& key) {
    // Timers are marked, not erased, because a callback may call this while stepSelf is indexing
    // the vector.
    for (auto& t : timers_)
        if (t.key == key)
            t.cancelled = true;
}

void Node::unscheduleAllCallbacks() {
    for (auto& t : timers_) t.cancelled = true;
}

bool Node::isScheduled(const std::string& key) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return !t.cancelled && t.key == key; });
}

size_t Node::timerCount() const {
    return std::count_if(timers_.begin(), timers_.end(),
                         [](const Timer& t) { return !t.cancelled; });
}

// --- actions

Action* Node::runAction(Action* action) {
    if (!action)
        return nullptr;
    action->retain();
    actions_.push_back(action);
    action->setStartSerial(gTickSerial);
    action->startWithTarget(this);
    registerActive();
    return action;
}

void Node::stopAction(Action* action) {
    auto it = std::find(actions_.begin(), actions_.end(), action);
    if (it == actions_.end())
        return;
    // Taken off the list before stop(), so code run from there no longer finds the action on this
    // node.
    actions_.erase(it);
    action->stop();
    action->release();
}

void Node::stopActionByTag(int tag) {
    if (Action* a = getActionByTag(tag))
        stopAction(a);
}

void Node::stopAllActions() {
    while (!actions_.empty()) stopAction(actions_.back());
}

Action* Node::getActionByTag(int tag) const {
    for (Action* a : actions_)
        if (a->tag() == tag)
            return a;
    return nullptr;
}

size_t Node::numberOfRunningActions() const {
    return actions_.size();
}

void Node::draw(Canvas&) const {}

// --- the per-tick step

void Node::stepSelf(float dt, uint64_t serial) {
    // A tick runs the update, then timers, then actions. Any of them may take the node out of the
    // scene, so running_ is tested again along the way.
    if (updateScheduled_ && updateSerial_ < serial)
        update(dt);

    // Timers scheduled during this tick wait for the next one. Callbacks may add, replace or
    // cancel timers, so work by index on entries that existed when the pass began.
    const size_t timerCount = timers_.size();
    for (size_t i = 0; i < timerCount && running_; ++i) {
        if (timers_[i].cancelled || timers_[i].serial >= serial)
            continue;
        timers_[i].elapsed += dt;
        // A long tick fires a timer several times: with interval 0.25 and dt 0.625, elapsed goes
        // 0.625, 0.375, 0.125, giving two calls.
        for (;;) {
            // Fetched anew on each pass, since a callback that schedules a timer can reallocate
            // the vector.
            Timer& t = timers_[i];
            if (t.cancelled)
                break;
            const double threshold = t.threshold();
            // The tolerance absorbs rounding in the summed dt: an elapsed time of 0.9999995 counts
            // as due for an interval of 1.
            if (t.elapsed + kTimeEpsilon < threshold)
                break;
            t.elapsed = std::max(0.0, t.elapsed - threshold);
            // From here threshold() yields the interval: delay 2 with interval 0.5 fires at 2,
            // 2.5, 3 and so on.
            t.waitingForDelay = false;
            ++t.fires;
            // repeat counts the calls after the first: with repeat 2, the third call is the last,
            // as 3 > 2.
            const bool last = t.repeat != kRepeatForever && t.fires > t.repeat;
            if (last)
                t.cancelled = true;
            const float arg = t.interval > 0 ? t.interval : dt;
            TimerCallback cb = t.callback;  // the callback may replace its own timer
            cb(arg);
            // A threshold of 0 is met however often it is tested, so without this break the loop
            // would not end; such a timer fires once a tick.
            if (last || !running_ || threshold <= 0)
                break;
        }
    }
    timers_.erase(
        std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.cancelled; }),
        timers_.end());

    if (!running_)
        return;
    std::vector<RefPtr<Action>> snapshot(actions_.begin(), actions_.end());
    for (auto& a : snapshot) {
        if (!running_)
            break;
        if (a->startSerial() >= serial)
            continue;
        // An earlier action in this pass may have stopped this one, which then survives only in
        // the snapshot.
        if (std::find(actions_.begin(), actions_.end(), a.get()) == actions_.end())
            continue;
        a->step(dt);
        if (a->isDone())
            stopAction(a.get());
    }
}

std::optional<double> Node::timeUntilDue() {
    std::optional<double> soonest;
    for (const Node* n : activeNodes()) {
        if (!n->running_)
            continue;
        if (n->updateScheduled_ || !n->actions_.empty())
            return 0.0;
        for (const Timer& t : n->timers_) {
            if (t.cancelled)
                continue;
            // The same tolerance as the step's own test.
            const double left = t.threshold() - t.elapsed - kTimeEpsilon;
            if (left <= 0)
                return 0.0;
            if (!soonest || left < *soonest)
                soonest = left;
        }
    }
    return soonest;
}

void Node::stepAll(float dt) {
    // Raised before any stepping, so work that already exists carries a lower serial and is
    // eligible.
    const uint64_t serial = ++gTickSerial;
    // Nodes that register during the tick are left for the next one, and those removed meanwhile
    // stay alive until the loop ends.
    std::vector<RefPtr<Node>> snapshot(activeNodes().begin(), activeNodes().end());
    for (auto& n : snapshot)
        if (n->running_)
            n->stepSelf(dt, serial);
    // Drop nodes with nothing left to do; they register again when they get work.
    auto& nodes = activeNodes();
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                               [](Node* n) {
                                   if (n->hasWork())
                                       return false;
                                   // Must be cleared along with the removal, or registerActive
                                   // would return early and the node would not be stepped again.
                                   // Nodes outside the scene that still have work stay listed.
                                   n->active_ = false;
                                   return true;
                               }),
                nodes.end());
}

}  // namespace engine
