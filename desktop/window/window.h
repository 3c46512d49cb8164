#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/renderer.h"
#include "session/command_line.h"
#include "window/frame_pacing.h"
#include "window/host_overlays.h"

struct SDL_Window;
union SDL_Event;

namespace desktop {

class AppSession;

// The desktop window (SDL2): the frame scaled to fit the screen, mouse presses, drags and
// releases as touches, the wheel as a drag of the list under the pointer, Escape and Backspace as
// the back key, the host's overlays over the frame.
class Window {
  public:
    // Why no window can be opened here (no display, or SDL cannot reach it); nullopt when one
    // can. Initialises SDL's video on success.
    static std::optional<std::string> openDisplay();

    // `clockKeys`: M and H move the virtual clock on by 10 minutes and an hour.
    Window(AppSession& session, bool clockKeys);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window at the session's frame size, scaled down to fit the screen.
    bool open(std::string& error);
    // Handles the pending events, runs one frame of `dt` seconds and shows it. False once the
    // app has ended or the window was closed. `slept`: the seconds the loop slept with nothing
    // due, run as a frame of their own before the events are handled.
    bool step(float dt, double slept = 0);
    // Runs frames until the app ends, the window is closed, termination is asked for or `stop`
    // (asked after each frame and every `checkEveryMs` of a sleep) says so. While anything moves
    // the frames come at the usual pace; while nothing does the loop sleeps until an event, a
    // post to the main queue from another thread or the next timer.
    void run(const std::function<bool()>& stop = nullptr,
             uint64_t checkEveryMs = pacing::kTerminationCheckMs);
    // Frames run so far, by step() and run().
    uint64_t frameCount() const { return frames_; }
    // What the loop would wait on after the last frame.
    pacing::State pacingState() const;
    // Runs the app's frames through `seconds` of virtual time at once, as if that time had
    // passed quickly: timers and actions fire on the way.
    void jump(double seconds);

    // Window size over frame size.
    float scale() const { return scale_; }
    // The window point that shows this frame pixel (for pushing input events in tests).
    engine::Vec2 windowPoint(engine::Vec2 framePixel) const;
    // The colour the window shows now at this frame pixel; nullopt when it cannot be read back.
    std::optional<engine::Color4B> shownPixel(engine::Vec2 framePixel) const;
    uint32_t windowId() const;
    HostOverlays& overlays() { return overlays_; }
    // Frames shown so far: one only when something visible changed.
    uint64_t presentedFrames() const { return presentedFrames_; }
    // Of those, the cross-fade's frames blended at the window's size rather than the frame's.
    uint64_t fadeFramesBlendedHere() const { return fadeFramesHere_; }
    // The title as X holds it in WM_NAME or _NET_WM_NAME; empty off X.
    std::string titleProperty(const char* property) const;

  private:
    void handle(const SDL_Event& event);
    // Until an event waits or `deadline` (SDL ticks) passes; false when termination or `stop`
    // ended the sleep.
    bool sleep(std::optional<uint64_t> deadline, const std::function<bool()>& stop,
               uint64_t checkEveryMs);
    void show();
    void present(const engine::Frame& frame, const std::vector<engine::PixelBox>& boxes);
    // A cross-fade's frame blended at the window's size, with the banner views over it; false,
    // showing nothing, where the window's surface cannot take it.
    bool showFade(const engine::Renderer::FadeFrames& fade, const std::string& views);
    static std::string nativeViewsState();
    engine::Vec2 toDesign(engine::Vec2 framePixel) const;
    // A window point (mouse events) in frame pixels.
    engine::Vec2 framePoint(int x, int y) const;

    AppSession& session_;
    bool clockKeys_;
    SDL_Window* window_ = nullptr;
    engine::Size frame_;
    float scale_ = 1;
    HostOverlays overlays_;
    bool closed_ = false;
    bool touchDown_ = false;  // a press that went to the app
    bool spotPress_ = false;
    bool overlayPress_ = false;  // a press that went to an overlay
    bool backDown_ = false;      // the back key's press went to the app
    // What the window shows: the renderer's frame, or a copy with what is drawn over it.
    engine::Frame composed_;
    // During a cross-fade, each scene's frame scaled to the window (the incoming one with alpha),
    // scaled again only where that scene changed.
    cairo_surface_t* scaledOutgoing_ = nullptr;
    cairo_surface_t* scaledIncoming_ = nullptr;
    // Whether the window shows a fade's frame, and with which native views.
    bool fadeShown_ = false;
    std::string fadeViews_;
    uint64_t presentedFrames_ = 0;
    uint64_t fadeFramesHere_ = 0;
    uint64_t frames_ = 0;
    bool exposed_ = true;  // the whole window must be shown again
    uint64_t shownOverlays_ = 0;
    std::string shownViews_;
    // Held while the window lives: a link's fallback that arrives later finds it gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// `pomuta` without --headless: the app in a window until it ends or the window is closed.
int runWindow(const CommandLine& line);

}  // namespace desktop
