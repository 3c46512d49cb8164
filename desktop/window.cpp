/*
 * Shows the app in one desktop window and drives it in real time. runWindow checks for a display,
 * prepares the session, sets the frame size and the clock, then connects audio, messages and the
 * URL opener before it launches the session and opens the window. Its loop calls step, which
 * handles the waiting events, runs one session frame, updates the overlays and shows the picture.
 * A mouse press goes to the overlay, the ad card or the engine, and a flag keeps the release with
 * whichever took it. The callbacks reach objects of an inner block, so they are taken off before
 * it ends.
 */
#include "window.h"

#include "ads/ad_networks.h"
#include "ads/spot_painter.h"
#include "native_views.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/settings.h"
#include "app_session.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "host/host_activity.h"
#include "refusal_window.h"
#include "sdl_audio_output.h"
#include "termination.h"
#include "url_opener.h"

namespace desktop {
namespace {
constexpr const char* kHeadlessHint =
    "run a script headless instead: ./dev run --headless --data-dir /tmp/pomuta-demo --script "
    "demo/tour.txt";

// A variable that is set but empty counts as no display, hence the look at the first character as
// well as at the pointer.
bool hasDisplayVariable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// The clock counts months from 0, so one is added for print; runWindow takes one off in the other
// direction. A --now in March goes in as month 2 and is printed as 03.
void logClock() {
    const auto t = engine::Clock::shared().localTime();
    std::fprintf(stderr, "pomuta: clock at %04d-%02d-%02d %02d:%02d\n", t.year, t.month + 1, t.day,
                 t.hour, t.minute);
}
}  // namespace

// Returns the text of the problem, or nullopt once SDL's video is up. The variables are looked at
// first, so that a plain terminal gets a message about DISPLAY instead of SDL's own.
std::optional<std::string> Window::openDisplay() {
    if (!hasDisplayVariable())
        return std::string("no display to open a window on (DISPLAY is not set); ") + kHeadlessHint;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return std::string("cannot open a window (") + SDL_GetError() + "); " + kHeadlessHint;
    return std::nullopt;
}

Window::Window(AppSession& session, bool clockKeys) : session_(session), clockKeys_(clockKeys) {}

// open() can fail after any of its three steps, so each handle is checked. They go in the reverse
// of the order they were made in, and before SDL_Quit, since runWindow ends the window's block
// first.
Window::~Window() {
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
}

bool Window::open(std::string& error) {
    frame_ = session_.frameSize();
    // Starts as the frame's own size, to fall back on when SDL can give neither the usable bounds
    // nor the full ones.
    SDL_Rect usable{0, 0, static_cast<int>(frame_.width), static_cast<int>(frame_.height)};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        SDL_GetDisplayBounds(0, &usable);
    // A margin for the window's frame and title bar.
    scale_ = std::min({1.0f, usable.w * 0.95f / frame_.width, usable.h * 0.9f / frame_.height});
    // The scale only shrinks, being at most 1. A 640x1280 frame on a usable 1280x800 gets min(1,
    // 1.9, 0.5625), so the window is 360x720. The floor of 1 keeps a tiny result from asking for
    // an empty window.
    const int w = std::max(1, static_cast<int>(frame_.width * scale_));
    const int h = std::max(1, static_cast<int>(frame_.height * scale_));
    window_ = SDL_CreateWindow("ポムタ", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_SHOWN);
    if (!window_) {
        error = std::string("cannot create the window: ") + SDL_GetError();
        return false;
    }
    // A renderer in step with the display is tried first; where none can be made, SDL's software
    // one will do, and the loop's own delay then sets the pace.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Mouse events then arrive in frame pixels, whatever the window's size.
    SDL_RenderSetLogicalSize(renderer_, static_cast<int>(frame_.width),
                             static_cast<int>(frame_.height));
    // cairo's opaque pixels are 0xXXRRGGBB words in native order.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 static_cast<int>(frame_.width), static_cast<int>(frame_.height));
    if (!texture_) {
        error = std::string("cannot make the frame texture: ") + SDL_GetError();
        return false;
    }
    return true;
}

// From frame pixels to window pixels, by the scale open() chose: at 0.5, (100, 40) becomes (50,
// 20).
engine::Vec2 Window::windowPoint(engine::Vec2 p) const {
    return {p.x * scale_, p.y * scale_};
}

std::optional<engine::Color4B> Window::shownPixel(engine::Vec2 p) const {
    if (!renderer_)
        return std::nullopt;
    // Read-back works in output pixels, not in the logical frame size.
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const SDL_Rect at{static_cast<int>(p.x * outW / frame_.width),
                      static_cast<int>(p.y * outH / frame_.height), 1, 1};
    uint32_t pixel = 0;
    // The logical size is switched off just for the read and put back before the result is looked
    // at, so a failed read leaves drawing and mouse positions in frame pixels too.
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    const int read = SDL_RenderReadPixels(renderer_, &at, SDL_PIXELFORMAT_RGB888, &pixel, 4);
    SDL_RenderSetLogicalSize(renderer_, static_cast<int>(frame_.width),
                             static_cast<int>(frame_.height));
    if (read != 0)
        return std::nullopt;
    // The word holds red, green and blue from bit 16 down: 0x00FF8040 gives 255, 128, 64. The
    // format carries no alpha, so the pixel is reported opaque.
    return engine::Color4B{static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                           static_cast<uint8_t>(pixel), 255};
}

// SDL numbers its windows from 1, so 0 stands for a window not yet made.
uint32_t Window::windowId() const {
    return window_ ? SDL_GetWindowID(window_) : 0;
}

// The mouse counts y down from the top and the engine up from the bottom, so y is flipped before
// the content scale is divided out. With a frame 960 high and a scale of 2, (100, 100) becomes
// (50, 430).
engine::Vec2 Window::toDesign(float x, float y) const {
    const float cs = engine::Director::shared().contentScale();
    return {x / cs, (frame_.height - y) / cs};
}

void Window::handle(const SDL_Event& e) {
    auto& director = engine::Director::shared();
    switch (e.type) {
        case SDL_QUIT:
            closed_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                closed_ = true;
            else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                session_.enterBackground();
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED)
                session_.enterForeground();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT)
                break;
            // Overlays lie over everything, so they are asked first, then the ad card, and the app
            // gets a press only when neither is up.
            if (overlays_.active()) {
                overlayPress_ = true;
            } else if (ads::AdNetworks::shared().spotOnScreen()) {
                spotPress_ = true;
            } else {
                touchDown_ = true;
                director.touchBegan(
                    toDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            if (touchDown_)
                director.touchMoved(
                    toDesign(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT)
                break;
            // The flags decide here, not what is on screen now: if a message comes up in the
            // middle of a touch, the engine still gets the end of the touch it saw begin.
            if (overlayPress_) {
                overlayPress_ = false;
                overlays_.click({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            } else if (spotPress_) {
                spotPress_ = false;
                ads::clickSpotCard(
                    {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            } else if (touchDown_) {
                touchDown_ = false;
                director.touchEnded(
                    toDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            }
            break;
        case SDL_KEYDOWN: {
            // The system's key repeats are dropped, so holding M moves the clock once and holding
            // Escape sends a single Back.
            if (e.key.repeat)
                break;
            const SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK) {
                // An overlay that takes the key keeps it from the app. backDown_ is set only when
                // the app got the press, so that the engine sees no release without one.
                if (!overlays_.cancelKey()) {
                    backDown_ = true;
                    director.keyPressed(engine::KeyCode::Back);
                }
            } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
                overlays_.confirmKey();
            } else if (clockKeys_ && k == SDLK_m) {
                jump(10 * 60);
            } else if (clockKeys_ && k == SDLK_h) {
                jump(60 * 60);
            }
            break;
        }
        case SDL_KEYUP: {
            const SDL_Keycode k = e.key.keysym.sym;
            if (backDown_ && (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK)) {
                backDown_ = false;
                director.keyReleased(engine::KeyCode::Back);
            }
            break;
        }
        default:
            break;
    }
}

// The clock's scale is put at 1 for the jump and restored after it, so that a --time-scale does
// not stretch the ten minutes or the hour asked for.
void Window::jump(double seconds) {
    auto& clock = engine::Clock::shared();
    const double scale = clock.scale();
    clock.setScale(1);
    session_.advance(seconds);
    clock.setScale(scale);
    logClock();
}

// One turn of the loop; false means stop. A close seen among the events ends it before another
// frame runs. The overlays update after the session's frame, so a request that frame made is in
// the picture shown next.
bool Window::step(float dt) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    if (closed_)
        return false;
    session_.frame(dt);
    if (session_.ended())
        return false;
    overlays_.update(frame_);
    show();
    return true;
}

// With no frame rendered, the window keeps its last picture. Otherwise native views go over the
// app's picture and the overlays over both.
void Window::show() {
    engine::Frame frame = engine::Renderer::shared().renderFrame();
    if (frame.empty())
        return;
    paintNativeViews(frame, true);
    if (overlays_.active()) {
        cairo_t* cr = cairo_create(frame.surface());
        overlays_.draw(cr, frame_);
        cairo_destroy(cr);
        // cairo may hold back drawing, so it is flushed before the pixels are read straight from
        // memory.
        cairo_surface_flush(frame.surface());
    }
    SDL_UpdateTexture(texture_, nullptr, frame.data(), frame.stride());
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

int runWindow(const CommandLine& line) {
    if (const auto problem = Window::openDisplay()) {
        std::fprintf(stderr, "pomuta: %s\n", problem->c_str());
        return 1;
    }
    AppSession::Options options;
    options.dataDir = line.dataDir;
    options.contentServer = line.contentServer;
    options.weatherService = line.weatherServer;
    options.echoLogs = true;
    AppSession session(options);
    // A refusal is said on standard error and in a box. If the box cannot open, its error is
    // printed too, and the status is 2 either way.
    if (const auto refused = session.prepare()) {
        std::fprintf(stderr, "pomuta: %s\n", refused->line.c_str());
        RefusalWindow box(refused->box);
        std::string error;
        if (box.open(error))
            box.run();
        else
            std::fprintf(stderr, "pomuta: %s\n", error.c_str());
        SDL_Quit();
        return 2;
    }
    std::string error;
    const auto& settings = app::Settings::shared();
    // Must come before the window opens: open() reads the size back from the session for its scale
    // and its texture.
    session.setFrameSize(line.frame ? *line.frame
                                    : engine::Size{static_cast<float>(settings.frameWidth()),
                                                   static_cast<float>(settings.frameHeight())});

    auto& clock = engine::Clock::shared();
    // Either option puts the app on virtual time, which also turns on the M and H keys. With
    // --time-scale alone it starts from the present moment.
    const bool virtualClock = line.now || line.timeScale;
    if (line.now) {
        const auto& t = *line.now;
        const auto start = clock.fromLocal(t.year, t.month - 1, t.day, t.hour, t.minute, t.second);
        if (!start) {
            std::fprintf(stderr, "pomuta: --now names a local time that does not exist here\n");
            SDL_Quit();
            return 2;
        }
        clock.useVirtualTime(*start);
    } else if (virtualClock) {
        clock.useVirtualTime(clock.now());
    }
    if (line.timeScale)
        clock.setScale(*line.timeScale);
    if (virtualClock) {
        logClock();
        std::fprintf(stderr, "pomuta: M moves the clock 10 minutes on, H one hour\n");
    }

    int status = 0;
    {
        SdlAudioOutput audio;
        Window window(session, virtualClock);
        // Connected before launch(), so that sounds, messages and addresses from the app's first
        // moments already have somewhere to go.
        session.setAudioOutput(&audio);
        session.setMessagePresenter(
            [&window](const engine::MessageBoxRecord& box) { window.overlays().showMessage(box); });
        host::Host::active().setUrlOpener(openUrl);
        session.launch();
        if (!window.open(error)) {
            std::fprintf(stderr, "pomuta: %s; %s\n", error.c_str(), kHeadlessHint);
            status = 1;
        } else {
            uint64_t last = SDL_GetTicks64();
            while (true) {
                const uint64_t now = SDL_GetTicks64();
                // A stall (a dragged window, a slow disk) is not a jump in the app's time.
                const float dt = std::clamp((now - last) / 1000.0f, 0.001f, 0.25f);
                last = now;
                if (Termination::requested() || !window.step(dt))
                    break;
                // Tops a turn up to 16 ms: after 5 ms of work it waits 11. Where presenting
                // already waited for the display, little or nothing is added.
                const uint64_t spent = SDL_GetTicks64() - now;
                if (spent < 16)
                    SDL_Delay(static_cast<uint32_t>(16 - spent));
            }
        }
        // Also reached when the window failed to open. The session outlives this block, while the
        // presenter holds a reference to the window and the output is a local, so both must be let
        // go here.
        host::Host::active().setUrlOpener(nullptr);
        session.setMessagePresenter(nullptr);
        session.setAudioOutput(nullptr);
    }
    SDL_Quit();
    return status;
}

}  // namespace desktop
