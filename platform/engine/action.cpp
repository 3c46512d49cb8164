/*
 * Runs changes on a node over time: step() adds the frame's time, turns the total into progress
 * from 0 to 1 and hands it to update(), where the concrete actions do their work. Containers and
 * easings drive their children with startWithTarget(), update() and stop(), not step(), so a
 * child's own elapsed time plays no part there. An action has to be started before it is updated,
 * because starting stores the target and captures the initial values. Wrapping actions retain
 * their children and release them when destroyed.
 */
#include "engine/action.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/sprite.h"

namespace engine {
namespace {
// A time that falls short of an end by no more than this counts as having reached it, so rounding
// in summed frame times does not cost an extra step.
constexpr double kEpsilon = 1e-6;
constexpr float kBackOvershoot = 1.70158f;

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
}  // namespace

void Action::startWithTarget(Node* target) {
    target_ = target;
}
void Action::stop() {}

// --- instant

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

// Fires once per start, whatever the time step. A container calls update(1) directly and bypasses
// done_.
void ActionInstant::step(float) {
    if (done_)
        return;
    done_ = true;
    update(1);
}

// --- interval

ActionInterval::ActionInterval(float duration) {
    // A negative duration becomes 0, which step() treats as complete at once.
    duration_ = std::max(0.0f, duration);
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    const double t = duration_ > 0 ? std::min(1.0, elapsed_ / duration_) : 1.0;
    // Progress within kEpsilon of the end is passed as exactly 1, since Blink::update() restores
    // visibility only at t >= 1.
    update(static_cast<float>(t + kEpsilon >= 1.0 ? 1.0 : t));
}

bool ActionInterval::isDone() const {
    return elapsed_ + kEpsilon >= duration_;
}

DelayTime* DelayTime::create(float duration) {
    return autoreleased(new DelayTime(duration));
}

MoveTo* MoveTo::create(float duration, Vec2 to) {
    return autoreleased(new MoveTo(duration, to));
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at start rather than at creation, so a move inside a Sequence begins where the earlier
    // elements left the node.
    from_ = target->position();
}
void MoveTo::update(float t) {
    target_->setPosition(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t));
}

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    return autoreleased(new MoveBy(duration, delta));
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->position();
}
void MoveBy::update(float t) {
    // Computed from the starting point each time, so rounding does not build up: from x 10 with
    // delta 100, t 0.25 gives 35. A position set by other code during the move is overwritten.
    target_->setPosition(from_ + delta_ * t);
}

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    return autoreleased(new ScaleTo(duration, sx, sy));
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    fromX_ = target->scaleX();
    fromY_ = target->scaleY();
}
void ScaleTo::update(float t) {
    target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t));
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return autoreleased(new FadeTo(duration, opacity));
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->opacity();
}
void FadeTo::update(float t) {
    // Rounds instead of truncating: from 0 to 255, t 0.5 gives 127.5 and so 128.
    target_->setOpacity(static_cast<uint8_t>(std::lround(lerp(from_, to_, t))));
}
FadeIn* FadeIn::create(float duration) {
    return autoreleased(new FadeIn(duration, uint8_t{255}));
}
FadeOut* FadeOut::create(float duration) {
    return autoreleased(new FadeOut(duration, uint8_t{0}));
}

Blink* Blink::create(float duration, int times) {
    // At least one blink, because update() divides by times_.
    return autoreleased(new Blink(duration, std::max(1, times)));
}
void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}
void Blink::update(float t) {
    if (t >= 1.0f) {
        target_->setVisible(originalVisible_);
        return;
    }
    const float slice = 1.0f / static_cast<float>(times_);
    const float m = std::fmod(t, slice);
    // Each blink is hidden for the first half of its slice and visible for the second. With 2
    // blinks a slice is 0.5, so t 0.1 hides the node and t 0.3 shows it.
    target_->setVisible(m > slice / 2);
}
// A blink cut short may be in its hidden half, so the visibility found at the start is put back.
void Blink::stop() {
    if (target_)
        target_->setVisible(originalVisible_);
}

// --- sequence

Sequence* Sequence::create(std::vector<FiniteTimeAction*> actions) {
    return autoreleased(new Sequence(std::move(actions)));
}

// Null entries are skipped. ends_ holds running totals, the time at which each element ends:
// durations 1, 0 and 2 give 1, 1 and 3.
Sequence::Sequence(std::vector<FiniteTimeAction*> actions) : ActionInterval(0) {
    float total = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a)
            continue;
        a->retain();
        actions_.push_back(a);
        total += a->duration();
        ends_.push_back(total);
    }
    duration_ = total;
}

Sequence::~Sequence() {
    for (auto* a : actions_) a->release();
}

// The elements are cloned too, since each holds its own target and starting values and could not
// serve two running sequences.
Action* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto* a : actions_) copies.push_back(static_cast<FiniteTimeAction*>(a->clone()));
    return create(std::move(copies));
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    started_ = finished_ = -1;
    stopped_ = false;
}

void Sequence::update(float t) {
    // Keep ourselves alive: an element (RemoveSelf, a callback) may stop this sequence.
    RefPtr<Sequence> self(this);
    const double time = static_cast<double>(t) * duration_;
    // One long frame can pass several elements. With durations 1, 0 and 2, a jump to time 1.5
    // finishes the first two with update(1), then starts the third and gives it progress 0.25.
    // None is skipped, and each starts only after the one before has ended.
    for (int i = finished_ + 1; i < static_cast<int>(actions_.size()) && !stopped_; ++i) {
        const double start = i == 0 ? 0.0 : ends_[i - 1];
        if (time + kEpsilon < start)
            break;
        FiniteTimeAction* a = actions_[i];
        if (started_ < i) {
            started_ = i;
            a->startWithTarget(target_);
        }
        const double d = a->duration();
        if (time + kEpsilon >= ends_[i]) {
            a->update(1);
            // stop() has already stopped this element, as finished_ has not caught up with
            // started_ yet; going on would stop it twice.
            if (stopped_)
                break;
            a->stop();
            finished_ = i;
            continue;
        }
        a->update(static_cast<float>(d > 0 ? (time - start) / d : 1.0));
        break;
    }
}

void Sequence::stop() {
    stopped_ = true;
    // started_ is ahead of finished_ only while an element is under way, so completed ones are not
    // stopped again.
    if (started_ > finished_ && started_ >= 0)
        actions_[started_]->stop();
}

// --- spawn

Spawn* Spawn::create(std::vector<FiniteTimeAction*> actions) {
    return autoreleased(new Spawn(std::move(actions)));
}

Spawn::Spawn(std::vector<FiniteTimeAction*> actions) : ActionInterval(0) {
    for (FiniteTimeAction* a : actions) {
        if (!a)
            continue;
        a->retain();
        actions_.push_back(a);
        // The longest child sets the length of the whole.
        duration_ = std::max(duration_, a->duration());
    }
}

Spawn::~Spawn() {
    for (auto* a : actions_) a->release();
}

Action* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto* a : actions_) copies.push_back(static_cast<FiniteTimeAction*>(a->clone()));
    return create(std::move(copies));
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    // All children capture their starting values before any of them changes the node.
    for (auto* a : actions_) a->startWithTarget(target);
}

void Spawn::update(float t) {
    RefPtr<Spawn> self(this);
    const double time = static_cast<double>(t) * duration_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i])
            continue;
        FiniteTimeAction* a = actions_[i];
        const double d = a->duration();
        // Children keep their own pace: with durations 1 and 2, t 0.75 is time 1.5, which ends the
        // first and gives the second progress 0.75.
        if (time + kEpsilon >= d) {
            // Marked before update(1), so that a stop() set off from inside it passes over this
            // child, which is stopped just below.
            finished_[i] = true;
            a->update(1);
            a->stop();
        } else {
            a->update(static_cast<float>(time / d));
        }
    }
}

void Spawn::stop() {
    // finished_ is empty until the first start, so stopping a spawn that never ran touches no
    // child.
    for (size_t i = 0; i < actions_.size(); ++i)
        if (i < finished_.size() && !finished_[i])
            actions_[i]->stop();
}

// --- repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return autoreleased(new Repeat(action, times));
}

// The action must not be null: its duration is read before the body runs.
Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : ActionInterval(action->duration() * static_cast<float>(times)),
      inner_(action),
      times_(times) {
    inner_->retain();
}

Repeat::~Repeat() {
    inner_->release();
}

Action* Repeat::clone() const {
    return create(static_cast<FiniteTimeAction*>(inner_->clone()), times_);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    stopped_ = false;
    if (times_ > 0)
        inner_->startWithTarget(target);
}

void Repeat::update(float t) {
    RefPtr<Repeat> self(this);
    const double innerDuration = inner_->duration();
    const double time = static_cast<double>(t) * duration_;
    // The number of rounds that should be complete by now. With an inner duration of 0.5 and 3
    // times, t 0.5 is time 0.75: one round is complete and the next is halfway. At t 1 the count
    // is taken directly, so rounding cannot lose the last round, and a zero inner duration
    // completes every round in one update without dividing.
    const unsigned reached =
        t >= 1.0f || innerDuration <= 0
            ? times_
            : std::min<unsigned>(times_, static_cast<unsigned>((time + kEpsilon) / innerDuration));
    while (done_ < reached && !stopped_) {
        inner_->update(1);
        // stop() has already stopped the inner action, because done_ is raised only after this
        // check.
        if (stopped_)
            return;
        inner_->stop();
        ++done_;
        // Not restarted after the last round, so done_ == times_ means that nothing is running;
        // stop() relies on this.
        if (done_ < times_)
            inner_->startWithTarget(target_);
    }
    // The division is sound here: with a zero inner duration done_ has already reached times_,
    // unless stopped.
    if (done_ < times_ && !stopped_)
        inner_->update(static_cast<float>((time - done_ * innerDuration) / innerDuration));
}

void Repeat::stop() {
    stopped_ = true;
    if (done_ < times_)
        inner_->stop();
}

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    return autoreleased(new RepeatForever(action));
}

RepeatForever::RepeatForever(FiniteTimeAction* action) : inner_(action) {
    inner_->retain();
}
RepeatForever::~RepeatForever() {
    inner_->release();
}

Action* RepeatForever::clone() const {
    return create(static_cast<FiniteTimeAction*>(inner_->clone()));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    RefPtr<RepeatForever> self(this);
    const double d = inner_->duration();
    elapsed_ += dt;
    // One round per step for an action without length; the loop below would never end with d at 0.
    if (d <= 0) {
        inner_->update(1);
        inner_->stop();
        inner_->startWithTarget(target_);
        return;
    }
    // Leftover time carries into the next round, so the rhythm does not drift: with d 0.5, a first
    // step of 1.2 completes two rounds and leaves the third at progress 0.4.
    while (elapsed_ + kEpsilon >= d) {
        inner_->update(1);
        inner_->stop();
        // The round may have ended up to kEpsilon early, which would leave a small negative time.
        elapsed_ = std::max(0.0, elapsed_ - d);
        inner_->startWithTarget(target_);
    }
    inner_->update(static_cast<float>(elapsed_ / d));
}

void RepeatForever::stop() {
    inner_->stop();
}

// --- easing

ActionEase::ActionEase(ActionInterval* inner) : ActionInterval(inner->duration()), inner_(inner) {
    inner_->retain();
}
ActionEase::~ActionEase() {
    inner_->release();
}
void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}
void ActionEase::update(float t) {
    // Only the progress is reshaped, not the duration. The back easings pass values outside 0 to
    // 1, so the inner action goes beyond its end points for a while.
    inner_->update(ease(t));
}
void ActionEase::stop() {
    inner_->stop();
}

EaseIn* EaseIn::create(ActionInterval* inner, float rate) {
    return autoreleased(new EaseIn(inner, rate));
}
float EaseIn::ease(float t) const {
    // A rate above 1 starts slowly: rate 2 turns t 0.5 into 0.25.
    return std::pow(t, rate_);
}
Action* EaseIn::clone() const {
    return create(static_cast<ActionInterval*>(inner_->clone()), rate_);
}

EaseOut* EaseOut::create(ActionInterval* inner, float rate) {
    return autoreleased(new EaseOut(inner, rate));
}
float EaseOut::ease(float t) const {
    // The inverse curve of EaseIn, quick at first: rate 2 turns t 0.5 into about 0.71.
    return std::pow(t, 1.0f / rate_);
}
Action* EaseOut::clone() const {
    return create(static_cast<ActionInterval*>(inner_->clone()), rate_);
}

EaseBackIn* EaseBackIn::create(ActionInterval* inner) {
    return autoreleased(new EaseBackIn(inner));
}
float EaseBackIn::ease(float t) const {
    const float s = kBackOvershoot;
    // Dips below 0 before rising: the lowest value is about -0.1, near t 0.42.
    return t * t * ((s + 1) * t - s);
}
Action* EaseBackIn::clone() const {
    return create(static_cast<ActionInterval*>(inner_->clone()));
}

EaseBackOut* EaseBackOut::create(ActionInterval* inner) {
    return autoreleased(new EaseBackOut(inner));
}
float EaseBackOut::ease(float t) const {
    const float s = kBackOvershoot;
    const float u = t - 1;
    // EaseBackIn mirrored in both time and value, so it peaks at about 1.1 near t 0.58 and settles
    // back to 1.
    return u * u * ((s + 1) * u + s) + 1;
}
Action* EaseBackOut::clone() const {
    return create(static_cast<ActionInterval*>(inner_->clone()));
}

// --- instants

CallFunc* CallFunc::create(std::function<void()> fn) {
    return autoreleased(new CallFunc(std::move(fn)));
}
void CallFunc::update(float) {
    if (fn_) {
        auto fn = fn_;  // the call may destroy this action
        fn();
    }
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return autoreleased(new RemoveSelf(cleanup));
}
void RemoveSelf::update(float) {
    if (target_)
        target_->removeFromParent(cleanup_);
}

Show* Show::create() {
    return autoreleased(new Show());
}
void Show::update(float) {
    target_->setVisible(true);
}
Hide* Hide::create() {
    return autoreleased(new Hide());
}
void Hide::update(float) {
    target_->setVisible(false);
}

// --- frame animation

Animate* Animate::create(Animation animation) {
    return autoreleased(new Animate(std::move(animation)));
}

// The base is initialised before animation_, so the duration is read before the argument is moved
// from.
Animate::Animate(Animation animation)
    : ActionInterval(animation.duration()), animation_(std::move(animation)) {}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame has this index, so the first update always sets a texture.
    shown_ = -1;
    if (auto* s = dynamic_cast<Sprite*>(target))
        original_ = s->textureFile();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const int n = static_cast<int>(animation_.frames.size());
    if (!sprite || n == 0)
        return;
    // Frames share the duration equally: with 4 frames, t 0.5 shows index 2. The small addition
    // keeps rounding from holding a frame too long at a boundary, and the limit maps t 1, which
    // would give 4, to index 3.
    const int index = std::min(n - 1, static_cast<int>(t * static_cast<float>(n) + 1e-4f));
    if (index != shown_) {
        shown_ = index;
        sprite->setTexture(animation_.frames[index]);
    }
}

void Animate::stop() {
    if (animation_.restoreOriginalFrame && !original_.empty())
        if (auto* s = dynamic_cast<Sprite*>(target_))
            s->setTexture(original_);
}

}  // namespace engine
