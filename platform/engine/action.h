/*
 * Models changes to a node over time as a tree of action classes. Time enters through step in
 * seconds and reaches a finite action's effect through update as a fraction of its duration. An
 * action must be started on a target before it is stepped, because the interpolating classes take
 * their starting values there. Composites and easings are themselves intervals holding other
 * actions, so they can be nested. The clones written out here go back through create with the
 * settings alone, so a copy starts without its source's progress.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

class Node;

// An action changes its target over time. Interval actions are pure functions of the elapsed
// fraction: `update(t)` sets the target's state for t in [0, 1] from the values captured when
// the action started, so stepping to any instant gives the same state.
class Action : public Ref {
  public:
    // Binds the action to a node; target_ is null before this. Subclasses override it to capture
    // starting values, so update has nothing valid to work from until it has run.
    virtual void startWithTarget(Node* target);
    virtual void stop();
    // Advances by dt seconds (the director's frame time).
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // A fresh copy that can run on another target.
    virtual Action* clone() const = 0;

    Node* target() const { return target_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    uint64_t startSerial() const { return startSerial_; }
    void setStartSerial(uint64_t s) { startSerial_ = s; }

  protected:
    Node* target_ = nullptr;  // not owned: the target owns its actions

  private:
    // Stays -1 until setTag changes it. A clone built through create is not given its source's
    // tag.
    int tag_ = -1;
    uint64_t startSerial_ = 0;
};

// The common type of actions with a known length. Sequence, Spawn and Repeat take this type, so
// the compiler rejects a RepeatForever inside them.
class FiniteTimeAction : public Action {
  public:
    float duration() const { return duration_; }
    // Sets the target's state for the fraction t in [0, 1] of the duration.
    virtual void update(float t) = 0;

  protected:
    float duration_ = 0;
};

// Runs at once on its first step (duration 0).
class ActionInstant : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

  private:
    // With a duration of 0, elapsed time cannot tell an instant that has run from one that is
    // waiting, so a flag does.
    bool done_ = false;
};

class ActionInterval : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float elapsed() const { return static_cast<float>(elapsed_); }

  protected:
    explicit ActionInterval(float duration);
    // Summed in double because many small frame times are added here and a float would lose more
    // to rounding on a long run. The accessor narrows only the result.
    double elapsed_ = 0;
};

// --- intervals

class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float duration);
    // Nothing to set: the action contributes only its duration, for instance as a gap inside a
    // Sequence.
    void update(float) override {}
    Action* clone() const override { return create(duration_); }

  private:
    using ActionInterval::ActionInterval;
};

class MoveTo : public ActionInterval {
  public:
    static MoveTo* create(float duration, Vec2 to);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // Leaves out from_, which belongs to one run: the copy takes its own starting position when it
    // is started.
    Action* clone() const override { return create(duration_, to_); }

  protected:
    MoveTo(float duration, Vec2 to) : ActionInterval(duration), to_(to) {}
    Vec2 from_, to_;
};

// Keeps an offset where MoveTo keeps an end point, so a clone carries the same displacement to
// whatever node it is started on.
class MoveBy : public ActionInterval {
  public:
    static MoveBy* create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override { return create(duration_, delta_); }

  private:
    MoveBy(float duration, Vec2 delta) : ActionInterval(duration), delta_(delta) {}
    Vec2 from_, delta_;
};

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // Uses the two-axis form, since the single-scale one could not reproduce unequal axes.
    Action* clone() const override { return create(duration_, toX_, toY_); }

  private:
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), toX_(sx), toY_(sy) {}
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override { return create(duration_, to_); }

  protected:
    FadeTo(float duration, uint8_t to) : ActionInterval(duration), to_(to) {}
    uint8_t from_ = 255, to_;
};

// Adds no state to FadeTo. It overrides clone because the inherited one would build a plain
// FadeTo.
class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float duration);
    Action* clone() const override { return create(duration_); }

  private:
    using FadeTo::FadeTo;
};

// As with FadeIn, clone passes only the duration, so create has to supply the final opacity
// itself.
class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float duration);
    Action* clone() const override { return create(duration_); }

  private:
    using FadeTo::FadeTo;
};

// Toggles visibility `times` times over the duration; the original visibility comes back at the
// end (and when stopped).
class Blink : public ActionInterval {
  public:
    static Blink* create(float duration, int times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Action* clone() const override { return create(duration_, times_); }

  private:
    Blink(float duration, int times) : ActionInterval(duration), times_(times) {}
    int times_;
    // Toggling overwrites the node's own flag, so the value to put back has to be remembered here.
    bool originalVisible_ = true;
};

class Sequence : public ActionInterval {
  public:
    static Sequence* create(std::vector<FiniteTimeAction*> actions);
    template <typename... A>
    static Sequence* create(A*... actions) {
        // Each pointer converts to FiniteTimeAction* separately, so different kinds can be listed
        // without casts, and anything else fails to compile. A ready-made vector is not a pointer
        // and selects the other overload.
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    // Cloning a child yields an Action*, which must be cast back to FiniteTimeAction* before it
    // fits the list of a new Sequence.
    Action* clone() const override;

  private:
    explicit Sequence(std::vector<FiniteTimeAction*> actions);
    std::vector<FiniteTimeAction*> actions_;
    // Durations of 1, 0 and 2 give 1, 1 and 3: an instant shares its end time with the action
    // before it.
    std::vector<float> ends_;  // cumulative end time of each action, in seconds
    // Both marks start at -1, meaning none. They differ while an action is under way: with the
    // third one running, started_ is 2 and finished_ is 1.
    int started_ = -1;         // highest index started
    int finished_ = -1;        // highest index finished
    bool stopped_ = false;
};

class Spawn : public ActionInterval {
  public:
    static Spawn* create(std::vector<FiniteTimeAction*> actions);
    template <typename... A>
    static Spawn* create(A*... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Action* clone() const override;

  private:
    explicit Spawn(std::vector<FiniteTimeAction*> actions);
    std::vector<FiniteTimeAction*> actions_;
    // Flags instead of Sequence's single mark, because actions running side by side need not
    // finish in list order.
    std::vector<bool> finished_;
};

class Repeat : public ActionInterval {
  public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Action* clone() const override;

  private:
    Repeat(FiniteTimeAction* action, unsigned times);
    FiniteTimeAction* inner_;
    unsigned times_;
    // A count to compare with times_, unlike the flag of the same name in ActionInstant.
    unsigned done_ = 0;
    bool stopped_ = false;
};

// Derives from Action directly because it has no duration to take a fraction of, so it keeps its
// own elapsed time. It never reports being done: only a stop from outside ends it.
class RepeatForever : public Action {
  public:
    static RepeatForever* create(FiniteTimeAction* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    Action* clone() const override;

  private:
    explicit RepeatForever(FiniteTimeAction* action);
    FiniteTimeAction* inner_;
    double elapsed_ = 0;
};

// --- easings wrap an interval action and remap its time.

class ActionEase : public ActionInterval {
  public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    // Maps the elapsed fraction to the one meant for the inner action. The result may leave 0..1,
    // as the two back easings show, so an inner update must cope with such values.
    virtual float ease(float t) const = 0;

  protected:
    explicit ActionEase(ActionInterval* inner);
    ActionInterval* inner_;
};

// t^rate
class EaseIn : public ActionEase {
  public:
    static EaseIn* create(ActionInterval* inner, float rate);
    // With rate 2, t = 0.5 gives 0.25: a slow start that catches up later.
    float ease(float t) const override;
    Action* clone() const override;

  private:
    EaseIn(ActionInterval* inner, float rate) : ActionEase(inner), rate_(rate) {}
    float rate_;
};

// t^(1/rate)
class EaseOut : public ActionEase {
  public:
    static EaseOut* create(ActionInterval* inner, float rate);
    // With rate 2, t = 0.5 gives about 0.71, so most of the change comes early.
    float ease(float t) const override;
    Action* clone() const override;

  private:
    EaseOut(ActionInterval* inner, float rate) : ActionEase(inner), rate_(rate) {}
    float rate_;
};

// t²((s+1)t − s), s = 1.70158
class EaseBackIn : public ActionEase {
  public:
    static EaseBackIn* create(ActionInterval* inner);
    // Dips below 0 first: t = 0.5 gives 0.25 × (1.35079 − 1.70158), about −0.088, which pulls the
    // target back behind its start.
    float ease(float t) const override;
    Action* clone() const override;

  private:
    using ActionEase::ActionEase;
};

// u²((s+1)u + s) + 1 with u = t − 1
class EaseBackOut : public ActionEase {
  public:
    static EaseBackOut* create(ActionInterval* inner);
    // Overshoots before settling: t = 0.5 makes u = −0.5 and gives about 1.088.
    float ease(float t) const override;
    Action* clone() const override;

  private:
    using ActionEase::ActionEase;
};

// --- instants

class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(std::function<void()> fn);
    void update(float) override;
    // Copies the callable. Values it captured are duplicated, but captured pointers and references
    // still name the same objects, which must live as long as any clone may run.
    Action* clone() const override { return create(fn_); }

  private:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

class RemoveSelf : public ActionInstant {
  public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float) override;
    // Passes the flag on, since create's default would turn a false into true.
    Action* clone() const override { return create(cleanup_); }

  private:
    explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}
    bool cleanup_;
};

class Show : public ActionInstant {
  public:
    static Show* create();
    void update(float) override;
    Action* clone() const override { return create(); }
};

class Hide : public ActionInstant {
  public:
    static Hide* create();
    void update(float) override;
    Action* clone() const override { return create(); }
};

// --- frame animation: picture files shown in turn on a sprite.

struct Animation {
    std::vector<std::string> frames;
    float delayPerFrame = 0.1f;
    bool restoreOriginalFrame = false;
    // Five frames at 0.1 s last 0.5 s; an empty list lasts 0.
    float duration() const { return delayPerFrame * static_cast<float>(frames.size()); }
};

class Animate : public ActionInterval {
  public:
    static Animate* create(Animation animation);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Action* clone() const override { return create(animation_); }
    const Animation& animation() const { return animation_; }

  private:
    explicit Animate(Animation animation);
    Animation animation_;
    std::string original_;
    // Index into the frames. It starts at -1, which matches no frame, because 0 is already a real
    // one.
    int shown_ = -1;
};

}  // namespace engine
