/*
 * Moves the app one frame at a time and decides which scene is on show. A replacement waits in
 * next_ until tick() puts it in through applyPendingScene(); with a fade, the old scene stays in
 * outgoing_ until finishTransition() lets it go. A tick runs clock, scene change, queued work,
 * nodes, sound, a requested end and the autorelease pool, in that order. Touches are tracked by id
 * here, then passed to the event dispatcher.
 */
#include "engine/director.h"

#include <algorithm>

#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/context.h"
#include "engine/http_client.h"
#include "engine/main_queue.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/store.h"

namespace engine {

Director& Director::shared() {
    return Context::current().director();
}

void Director::setFrameSize(Size pixels) {
    frame_ = pixels;
}

void Director::setDesignResolution(float width, float, ResolutionPolicy) {
    designWidth_ = width;
}

// The height follows from the frame's shape: a 720 x 1280 frame with a design width of 360 gives
// 360 x 640, and contentScale() is then 2.
Size Director::visibleSize() const {
    if (designWidth_ <= 0 || frame_.width <= 0)
        return frame_;
    return {designWidth_, designWidth_ * frame_.height / frame_.width};
}

float Director::contentScale() const {
    if (designWidth_ <= 0)
        return 1;
    return frame_.width / designWidth_;
}

float Director::transitionProgress() const {
    if (!outgoing_ || fadeDuration_ <= 0)
        return 1;
    return static_cast<float>(std::min(1.0, fadeElapsed_ / fadeDuration_));
}

void Director::runWithScene(Scene* scene) {
    if (!scene || running_)
        return;
    running_ = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene, float crossFadeSeconds) {
    if (!scene)
        return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    // There is one slot: a second call before the next tick overrides the first, whose scene is
    // let go without entering.
    next_ = scene;
    nextFade_ = std::max(0.0f, crossFadeSeconds);
}

void Director::teardownScene(RefPtr<Scene>& scene) {
    if (!scene)
        return;
    // The field is emptied before the callbacks run, so they no longer find the scene there, while
    // this reference keeps it alive until cleanup() is done.
    RefPtr<Scene> old = scene;
    scene.reset();
    if (old->isRunning()) {
        old->onExitTransitionDidStart();
        old->onExit();
    }
    old->cleanup();
    // `old` goes out of scope here: the scene is destroyed unless someone else holds it.
}

void Director::applyPendingScene() {
    if (!next_)
        return;
    RefPtr<Scene> incoming = next_;
    // Slot and fade length are taken out first, because the callbacks below may call
    // replaceScene() again; that request then waits for the next tick.
    next_.reset();
    const float fade = nextFade_;
    // A replacement during a cross-fade ends that cross-fade first.
    if (outgoing_)
        finishTransition();
    // Touches begun on the old scene end here: their later moves and releases find no entry and
    // are dropped.
    touches_.clear();
    if (fade > 0) {
        // During a fade both scenes are held; the old one is told only that its exit has started,
        // and its onExit() comes in finishTransition().
        outgoing_ = running_;
        running_ = incoming;
        fadeDuration_ = fade;
        fadeElapsed_ = 0;
        if (outgoing_)
            outgoing_->onExitTransitionDidStart();
        incoming->onEnter();
        return;
    }
    RefPtr<Scene> old = running_;
    running_.reset();
    teardownScene(old);
    running_ = incoming;
    incoming->onEnter();
    incoming->onEnterTransitionDidFinish();
}

void Director::finishTransition() {
    RefPtr<Scene> old = outgoing_;
    outgoing_.reset();
    if (old) {
        if (old->isRunning())
            old->onExit();
        old->cleanup();
        old.reset();
    }
    if (running_)
        running_->onEnterTransitionDidFinish();
}

void Director::tick(float dt) {
    if (!animating_ || ended_)
        return;
    ++frames_;
    Clock::shared().advance(dt);
    applyPendingScene();
    if (outgoing_) {
        fadeElapsed_ += dt;
        // The margin absorbs rounding: three ticks of 0.1f add up to 0.3000000045, just short of a
        // 0.3f fade held as 0.3000000119, yet the third still ends it.
        if (fadeElapsed_ + 1e-6 >= fadeDuration_)
            finishTransition();
    }
    // Only work posted before this tick runs in it; what its callbacks post waits for the next.
    MainQueue::shared().runPending();
    Node::stepAll(dt);
    AudioEngine::shared().update(dt);
    if (endRequested_) {
        ended_ = true;
        next_.reset();
        if (outgoing_)
            finishTransition();
        teardownScene(running_);
        // Whatever the scenes wrote and did not flush is kept when the app ends.
        Store::shared().flush();
        HttpClient::shared().shutdown();
        MainQueue::shared().clear();
    }
    AutoreleasePool::shared().drain();
}

std::optional<double> Director::timeUntilDue() const {
    if (!animating_ || ended_)
        return std::nullopt;
    if (endRequested_ || next_ || outgoing_ || MainQueue::shared().pending() > 0)
        return 0.0;
    std::optional<double> due = Node::timeUntilDue();
    // The sooner of the two wins: a timer due in 2 s and a sound ending in 0.5 s give 0.5.
    if (const auto sound = AudioEngine::shared().timeUntilNextEnd();
        sound && (!due || *sound < *due))
        due = sound;
    return due;
}

// --- input

void Director::touchBegan(Vec2 p, int id) {
    if (isInTransition() || !running_ || ended_)
        return;
    Touch t{id, p, p, p};
    // A touch that begins again under an id still listed replaces the old entry, so an id is
    // listed once.
    std::erase_if(touches_, [&](const Touch& o) { return o.id == id; });
    touches_.push_back(t);
    EventDispatcher::shared().touchBegan(t, running_.get());
}

void Director::touchMoved(Vec2 p, int id) {
    auto it =
        std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == id; });
    if (it == touches_.end())
        return;
    it->previousLocation = it->location;
    it->location = p;
    EventDispatcher::shared().touchMoved(*it);
}

void Director::touchEnded(Vec2 p, int id) {
    auto it =
        std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == id; });
    if (it == touches_.end())
        return;
    Touch t = *it;
    // Removed before the handlers run, since they may change touches_ and leave the iterator
    // dangling; they are given the copy.
    touches_.erase(it);
    t.previousLocation = t.location;
    t.location = p;
    EventDispatcher::shared().touchEnded(t);
}

void Director::touchCancelled(Vec2 p, int id) {
    auto it =
        std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == id; });
    if (it == touches_.end())
        return;
    Touch t = *it;
    touches_.erase(it);
    t.location = p;
    EventDispatcher::shared().touchCancelled(t);
}

void Director::tap(Vec2 p) {
    touchBegan(p);
    touchEnded(p);
}

bool Director::scroll(Vec2 p, float dy) {
    if (isInTransition() || !running_ || ended_)
        return false;
    return EventDispatcher::shared().scroll(p, dy, running_.get());
}

void Director::keyPressed(KeyCode key) {
    if (running_ && !ended_)
        EventDispatcher::shared().keyPressed(key, running_.get());
}

void Director::keyReleased(KeyCode key) {
    if (running_ && !ended_)
        EventDispatcher::shared().keyReleased(key, running_.get());
}

void Director::key(KeyCode k) {
    keyPressed(k);
    keyReleased(k);
}

// The flags are restored after the teardown, so an end() or stopAnimation() called by an exit
// callback does not carry over into the fresh start.
void Director::reset() {
    next_.reset();
    if (outgoing_)
        finishTransition();
    teardownScene(running_);
    MainQueue::shared().clear();
    AutoreleasePool::shared().drain();
    touches_.clear();
    viewTitle_.clear();
    frame_ = {720, 1280};
    designWidth_ = 0;
    displayStats_ = false;
    animationInterval_ = 1.0 / 60;
    animating_ = true;
    endRequested_ = false;
    ended_ = false;
    frames_ = 0;
}

}  // namespace engine
