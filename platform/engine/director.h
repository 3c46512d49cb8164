#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

class Scene;
class Node;

enum class ResolutionPolicy {
    // The design width fills the frame; the visible height follows the frame's aspect ratio.
    FixedWidth,
};

// Runs one scene at a time and moves time. Only tick() advances the clock, timers, actions and
// updates; work posted to the main queue runs there too, and the autorelease pool drains after it.
class Director {
  public:
    static Director& shared();

    // --- the drawing surface
    bool hasView() const { return !viewTitle_.empty(); }
    void createView(const std::string& title) { viewTitle_ = title; }
    const std::string& viewTitle() const { return viewTitle_; }
    // Frame size in pixels (default 720 x 1280).
    void setFrameSize(Size pixels);
    Size frameSize() const { return frame_; }
    void setDesignResolution(float width, float height, ResolutionPolicy policy);
    bool hasDesignResolution() const { return designWidth_ > 0; }
    // Before a design resolution is set, the frame's size in pixels; after, design units.
    Size visibleSize() const;
    Vec2 visibleOrigin() const { return {0, 0}; }
    Size winSize() const { return visibleSize(); }
    // Design units to frame pixels (1 before a design resolution is set).
    float contentScale() const;
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool displayStats() const { return displayStats_; }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double animationInterval() const { return animationInterval_; }

    // --- scenes
    void runWithScene(Scene* scene);
    // Replaces the running scene on the next tick, at once or through a cross-fade of the given
    // length; the old scene exits and is destroyed once the new one has taken over.
    void replaceScene(Scene* scene, float crossFadeSeconds = 0);
    Scene* runningScene() const { return running_.get(); }
    // The outgoing scene while a cross-fade runs.
    Scene* outgoingScene() const { return outgoing_.get(); }
    bool isInTransition() const { return outgoing_.get() != nullptr; }
    // 0 to 1 while a cross-fade runs, 1 otherwise.
    float transitionProgress() const;
    // The app asked to end; the scene is torn down on the next tick.
    void end() { endRequested_ = true; }
    bool isEnded() const { return ended_; }

    // --- the frame loop
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // One frame of dt seconds. Does nothing while the loop is stopped or after the end.
    void tick(float dt);
    uint64_t frameCount() const { return frames_; }
    // How soon the next tick has work, for a loop that sleeps while nothing moves: 0 when it has
    // some at once (a scene to put in, a cross-fade, work in the main queue, an action, an update
    // or a timer of every frame, the end); the seconds of tick time until the next timer fires
    // or a sound ends; nullopt when nothing happens until something from outside (input, a post
    // to the main queue) comes, or while the loop is stopped or after the end.
    std::optional<double> timeUntilDue() const;

    // --- input, in design units (origin at the visible area's lower left, y up). Ignored while
    // a cross-fade runs.
    void touchBegan(Vec2 p, int id = 0);
    void touchMoved(Vec2 p, int id = 0);
    void touchEnded(Vec2 p, int id = 0);
    void touchCancelled(Vec2 p, int id = 0);
    void tap(Vec2 p);
    // A mouse wheel at p: what lies under it scrolls as a drag of dy (y up) from p would. True
    // when something took it.
    bool scroll(Vec2 p, float dy);
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);
    // Pressed then released.
    void key(KeyCode key);

    // Tears everything down for a fresh start (the context's end, the runner's restart).
    void reset();

  private:
    friend class Context;
    Director() = default;
    void applyPendingScene();
    void finishTransition();
    void teardownScene(RefPtr<Scene>& scene);

    std::string viewTitle_;
    Size frame_{720, 1280};
    float designWidth_ = 0;
    bool displayStats_ = false;
    double animationInterval_ = 1.0 / 60;
    RefPtr<Scene> running_;
    RefPtr<Scene> next_;
    float nextFade_ = 0;
    RefPtr<Scene> outgoing_;
    float fadeDuration_ = 0;
    double fadeElapsed_ = 0;
    bool animating_ = true;
    bool endRequested_ = false;
    bool ended_ = false;
    uint64_t frames_ = 0;
    std::vector<Touch> touches_;
};

}  // namespace engine
