#include "window/window.h"

#include "ads/ad_networks.h"
#include "ads/spot_painter.h"
#include "session/native_views.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/settings.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/renderer.h"
#include "host/host_activity.h"
#include "session/app_session.h"
#include "session/termination.h"
#include "session/url_opener.h"
#include "window/refusal_window.h"
#include "window/sdl_audio_output.h"
#include "window/window_title.h"

namespace desktop {
namespace {
constexpr const char* kTitle = "ポムタ";
// How far one notch of the mouse wheel moves a list: 40 design units, the height of a records
// row, about an eighth of a phone's list in view. SDL's precise value carries the fraction of a
// notch that a touchpad or a smooth wheel reports, so those move smoothly by the same measure.
constexpr float kWheelNotch = 40;
constexpr const char* kHeadlessHint =
    "run a script headless instead: ./dev run --headless --script demo/tour.txt";

bool hasDisplayVariable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

void logClock() {
    const auto t = engine::Clock::shared().localTime();
    std::fprintf(stderr, "pomuta: clock at %04d-%02d-%02d %02d:%02d\n", t.year, t.month + 1, t.day,
                 t.hour, t.minute);
}

// The video driver for the display the environment names. Left to itself SDL moves on to other
// drivers when it cannot reach that display, down to one that shows nothing at all.
std::string namedVideoDriver() {
    if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen && *chosen)
        return chosen;
    const char* x11 = std::getenv("DISPLAY");
    return x11 && *x11 ? "x11" : "wayland";
}

std::optional<HostOverlays::Arrow> arrowOf(SDL_Keycode k) {
    switch (k) {
        case SDLK_UP:
            return HostOverlays::Arrow::Up;
        case SDLK_DOWN:
            return HostOverlays::Arrow::Down;
        case SDLK_LEFT:
            return HostOverlays::Arrow::Left;
        case SDLK_RIGHT:
            return HostOverlays::Arrow::Right;
        default:
            return std::nullopt;
    }
}

// The digit a key types, from the main row or the keypad; -1 for any other key.
int digitOf(SDL_Keycode k) {
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<int>(k - SDLK_0);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return static_cast<int>(k - SDLK_KP_1) + 1;
    return k == SDLK_KP_0 ? 0 : -1;
}

// The event a post to the main queue from another thread pushes to end the loop's sleep; the
// window does nothing else with it.
uint32_t wakeEventType() {
    static const uint32_t type = [] {
        const uint32_t registered = SDL_RegisterEvents(1);
        return registered == static_cast<uint32_t>(-1) ? static_cast<uint32_t>(SDL_USEREVENT)
                                                       : registered;
    }();
    return type;
}

// The window rectangles that show these boxes of a frame: a window pixel blends the frame pixels
// around it, so one more on each side.
std::vector<SDL_Rect> windowRects(const std::vector<engine::PixelBox>& boxes, int frameWidth,
                                  int frameHeight, int width, int height) {
    const double sx = static_cast<double>(width) / frameWidth;
    const double sy = static_cast<double>(height) / frameHeight;
    std::vector<SDL_Rect> rects;
    for (const engine::PixelBox& b : boxes) {
        if (b.width >= frameWidth && b.height >= frameHeight)
            return {SDL_Rect{0, 0, width, height}};
        const int x0 = std::max(0, static_cast<int>(std::floor(b.x * sx)) - 1);
        const int y0 = std::max(0, static_cast<int>(std::floor(b.y * sy)) - 1);
        const int x1 = std::min(width, static_cast<int>(std::ceil((b.x + b.width) * sx)) + 1);
        const int y1 = std::min(height, static_cast<int>(std::ceil((b.y + b.height) * sy)) + 1);
        if (x1 > x0 && y1 > y0)
            rects.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    return rects;
}

// The frame scaled to fit the target, drawn only within the rectangles.
void scaleInto(cairo_surface_t* target, const engine::Frame& frame,
               const std::vector<SDL_Rect>& rects) {
    if (rects.empty())
        return;
    cairo_t* cr = cairo_create(target);
    for (const SDL_Rect& r : rects) cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
    cairo_scale(cr, static_cast<double>(cairo_image_surface_get_width(target)) / frame.width(),
                static_cast<double>(cairo_image_surface_get_height(target)) / frame.height());
    cairo_set_source_surface(cr, frame.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
}

// A surface of this format and size in `surface`, made anew when it has another; true when it
// was, and holds nothing yet.
bool keepSurface(cairo_surface_t*& surface, cairo_format_t format, int width, int height) {
    if (surface && cairo_image_surface_get_width(surface) == width &&
        cairo_image_surface_get_height(surface) == height &&
        cairo_image_surface_get_format(surface) == format)
        return false;
    if (surface)
        cairo_surface_destroy(surface);
    surface = cairo_image_surface_create(format, width, height);
    return true;
}

// Where pixel (x, y) lies in 32-bit rows `stride` bytes apart.
const uint32_t* pixelAt(const unsigned char* base, size_t stride, int x, int y) {
    return reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * stride) + x;
}
uint32_t* pixelAt(unsigned char* base, size_t stride, int x, int y) {
    return reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * stride) + x;
}

// cairo's opaque pixels are 0xXXRRGGBB words, the layout of SDL's usual window surface.
bool drawable(const SDL_Surface& surface) {
    return surface.format->format == SDL_PIXELFORMAT_RGB888 ||
           surface.format->format == SDL_PIXELFORMAT_ARGB8888;
}

std::string namedDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    if (x11 && *x11)
        return std::string("DISPLAY ") + x11;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return std::string("WAYLAND_DISPLAY ") + (wayland ? wayland : "");
}
}  // namespace

std::optional<std::string> Window::openDisplay() {
    if (!hasDisplayVariable())
        return std::string("no display to open a window on (DISPLAY is not set); ") + kHeadlessHint;
    const std::string driver = namedVideoDriver();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return "cannot open the display (" + namedDisplay() + ", " + driver +
               "): " + SDL_GetError() + "; " + kHeadlessHint;
    return std::nullopt;
}

Window::Window(AppSession& session, bool clockKeys) : session_(session), clockKeys_(clockKeys) {
    // A link no browser opens shows its address over the frame. The launcher is watched on a
    // thread of its own, and the address comes back through the main queue on a later frame,
    // by which time this window may be gone.
    host::Host::active().setUrlOpener(
        [this, alive = std::weak_ptr<int>(alive_)](const std::string& url) {
            openUrlOr(url, [this, alive](const std::string& address) {
                if (alive.lock())
                    overlays_.showLink(address);
            });
        });
    // SDL_PushEvent is safe from any thread. The loop's own posts need no wake: it looks at the
    // queue before it sleeps.
    engine::MainQueue::shared().setWakeHook(
        [loop = std::this_thread::get_id(), type = wakeEventType()] {
            if (std::this_thread::get_id() == loop)
                return;
            SDL_Event e{};
            e.type = type;
            SDL_PushEvent(&e);
        });
}

Window::~Window() {
    engine::MainQueue::shared().setWakeHook(nullptr);
    host::Host::active().setUrlOpener(nullptr);
    waitForUrlOpeners();
    for (cairo_surface_t* scaled : {scaledOutgoing_, scaledIncoming_})
        if (scaled)
            cairo_surface_destroy(scaled);
    if (window_)
        SDL_DestroyWindow(window_);
}

bool Window::open(std::string& error) {
    frame_ = session_.frameSize();
    SDL_Rect usable{0, 0, static_cast<int>(frame_.width), static_cast<int>(frame_.height)};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        SDL_GetDisplayBounds(0, &usable);
    // A margin for the window's frame and title bar.
    scale_ = std::min({1.0f, usable.w * 0.95f / frame_.width, usable.h * 0.9f / frame_.height});
    const int w = std::max(1, static_cast<int>(frame_.width * scale_));
    const int h = std::max(1, static_cast<int>(frame_.height * scale_));
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_SHOWN);
    if (!window_) {
        error = std::string("cannot create the window: ") + SDL_GetError();
        return false;
    }
    setWindowTitle(window_, kTitle);
    // The frame goes straight to the display's own shared-memory surface of the window, scaled
    // there box by box, so a changed corner of the frame costs the display server only that
    // corner. SDL would otherwise put a GL renderer behind the surface, which in software (a
    // virtual X server, a machine without a GPU) redraws the whole window every time.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(window_)) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    return true;
}

engine::Vec2 Window::windowPoint(engine::Vec2 p) const {
    return {p.x * scale_, p.y * scale_};
}

std::optional<engine::Color4B> Window::shownPixel(engine::Vec2 p) const {
    SDL_Surface* surface = window_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!surface || surface->format->BytesPerPixel != 4)
        return std::nullopt;
    const int x = static_cast<int>(p.x * surface->w / frame_.width);
    const int y = static_cast<int>(p.y * surface->h / frame_.height);
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h)
        return std::nullopt;
    const auto* row =
        static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
    uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
    uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    return engine::Color4B{r, g, b, 255};
}

std::string Window::titleProperty(const char* property) const {
    return x11WindowTitle(window_, property);
}

uint32_t Window::windowId() const {
    return window_ ? SDL_GetWindowID(window_) : 0;
}

engine::Vec2 Window::toDesign(engine::Vec2 p) const {
    const float cs = engine::Director::shared().contentScale();
    return {p.x / cs, (frame_.height - p.y) / cs};
}

engine::Vec2 Window::framePoint(int x, int y) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w <= 0 || h <= 0)
        return {static_cast<float>(x) / scale_, static_cast<float>(y) / scale_};
    return {x * frame_.width / w, y * frame_.height / h};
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
            // The window's surface must be shown again whole.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESTORED)
                exposed_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT)
                break;
            if (overlays_.active()) {
                overlayPress_ = true;
                overlays_.pressDown(framePoint(e.button.x, e.button.y));
            } else if (ads::AdNetworks::shared().spotOnScreen()) {
                spotPress_ = true;
            } else {
                touchDown_ = true;
                director.touchBegan(toDesign(framePoint(e.button.x, e.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            if (touchDown_)
                director.touchMoved(toDesign(framePoint(e.motion.x, e.motion.y)));
            else if (overlayPress_)
                overlays_.pointerMoved(framePoint(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT)
                break;
            if (overlayPress_) {
                overlayPress_ = false;
                overlays_.click(framePoint(e.button.x, e.button.y));
            } else if (spotPress_) {
                spotPress_ = false;
                ads::clickSpotCard(framePoint(e.button.x, e.button.y));
            } else if (touchDown_) {
                touchDown_ = false;
                director.touchEnded(toDesign(framePoint(e.button.x, e.button.y)));
            }
            break;
        case SDL_MOUSEWHEEL: {
            // Like a press, the wheel is the overlay's or the card's while one is up.
            if (overlays_.active() || ads::AdNetworks::shared().spotOnScreen())
                break;
            float notches = e.wheel.preciseY;
            if (notches == 0)
                notches = static_cast<float>(e.wheel.y);
            // The system's own direction setting (natural scrolling) is already in the values.
            // Away from the user brings the top of the list into view, as dragging it down does.
            if (notches != 0)
                director.scroll(toDesign(framePoint(e.wheel.mouseX, e.wheel.mouseY)),
                                -notches * kWheelNotch);
            break;
        }
        case SDL_KEYDOWN: {
            // A held key repeats on the picker's own timing, not the system's.
            if (e.key.repeat)
                break;
            const SDL_Keycode k = e.key.keysym.sym;
            if (const auto arrow = arrowOf(k)) {
                overlays_.arrowKey(*arrow, true);
            } else if (const int digit = digitOf(k); digit >= 0) {
                overlays_.digitKey(digit);
            } else if (k == SDLK_BACKSPACE && overlays_.eraseKey()) {
                // A digit typed into the picker taken back.
            } else if (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK) {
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
            if (const auto arrow = arrowOf(k))
                overlays_.arrowKey(*arrow, false);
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

void Window::jump(double seconds) {
    auto& clock = engine::Clock::shared();
    const double scale = clock.scale();
    clock.setScale(1);
    session_.advance(seconds);
    clock.setScale(scale);
    logClock();
}

bool Window::step(float dt, double slept) {
    ++frames_;
    // What fell due in the sleep came before the events that ended it.
    if (slept > 0)
        session_.frame(static_cast<float>(slept));
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    if (closed_)
        return false;
    session_.frame(dt);
    if (session_.ended())
        return false;
    overlays_.update(frame_);
    overlays_.tick(dt);
    show();
    return true;
}

pacing::State Window::pacingState() const {
    pacing::State state;
    state.engineDue = engine::Director::shared().timeUntilDue();
    state.background = session_.inBackground();
    state.frameHook = AppSession::hasFrameHook();
    state.windowBusy = presentedFrames_ == 0 || exposed_ || overlays_.repeating() ||
                       engine::Renderer::shared().hasChanges();
    return state;
}

void Window::run(const std::function<bool()>& stop, uint64_t checkEveryMs) {
    pacing::Pacer pacer(SDL_GetTicks64());
    while (true) {
        const pacing::FrameTime time = pacer.beginFrame(SDL_GetTicks64());
        if (Termination::requested() || !step(time.dt, time.catchUp) || (stop && stop()))
            return;
        const pacing::Pacer::Next next =
            pacer.endFrame(SDL_GetTicks64(), pacing::waitAfterFrame(pacingState()));
        if (next.sleep) {
            if (!sleep(next.latestMs, stop, checkEveryMs))
                return;
            pacer.woke(SDL_GetTicks64());
        }
        if (const uint64_t now = SDL_GetTicks64(); now < next.earliestMs)
            SDL_Delay(static_cast<uint32_t>(next.earliestMs - now));
    }
}

bool Window::sleep(std::optional<uint64_t> deadline, const std::function<bool()>& stop,
                   uint64_t checkEveryMs) {
    while (true) {
        const uint64_t now = SDL_GetTicks64();
        if (deadline && now >= *deadline)
            return true;
        uint64_t slice = std::max<uint64_t>(checkEveryMs, 1);
        if (deadline)
            slice = std::min(slice, *deadline - now);
        // Without an event to fill in, the one that ends the wait stays queued for the frame.
        if (SDL_WaitEventTimeout(nullptr, static_cast<int>(slice)) == 1)
            return true;
        if (Termination::requested() || (stop && stop()))
            return false;
        // It also returns 0 for an error, perhaps at once: never spin on that.
        if (SDL_GetTicks64() == now)
            SDL_Delay(static_cast<uint32_t>(std::min(slice, pacing::kFrameMs)));
    }
}

// What the native views show, to tell when they changed: they are drawn over the frame, outside
// the scene graph's change count.
std::string Window::nativeViewsState() {
    const auto& ads = ads::AdNetworks::shared();
    std::string state;
    for (const auto& view : ads.bannerViews())
        state += engine::stringFormat("%g,%g,%g,%d;", view.x, view.y, view.density,
                                      view.wellFormed ? 1 : 0);
    if (ads.spotOnScreen())
        state += "spot " + ads.spotOnScreenId();
    return state;
}

void Window::show() {
    auto& renderer = engine::Renderer::shared();
    const std::string views = nativeViewsState();
    // Anything drawn over the frame changed: every pixel may have.
    const bool coverChanged = presentedFrames_ == 0 || exposed_ ||
                              overlays_.revision() != shownOverlays_ || views != shownViews_;
    if (!coverChanged && !renderer.hasChanges())
        return;
    // The overlays and the spot's card cover the frame: under them a fade is composed as any
    // other frame.
    if (!overlays_.active() && !ads::AdNetworks::shared().spotOnScreen()) {
        if (const auto* fade = renderer.refreshFade(); fade && showFade(*fade, views)) {
            shownOverlays_ = overlays_.revision();
            shownViews_ = views;
            ++presentedFrames_;
            ++fadeFramesHere_;
            return;
        }
    }
    const engine::Frame& scene = renderer.refresh();
    if (scene.empty())
        return;
    std::vector<engine::PixelBox> boxes = renderer.damage();
    if (coverChanged)
        boxes.assign(1, {0, 0, scene.width(), scene.height()});
    shownOverlays_ = overlays_.revision();
    shownViews_ = views;
    // A change that shows nothing (under a hidden node) presents nothing.
    if (boxes.empty())
        return;

    const engine::Frame* shown = &scene;
    if (!views.empty() || overlays_.active()) {
        if (composed_.width() != scene.width() || composed_.height() != scene.height())
            composed_ = engine::Frame(scene.width(), scene.height());
        cairo_t* cr = cairo_create(composed_.surface());
        cairo_set_source_surface(cr, scene.surface(), 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        paintNativeViews(composed_, true);
        if (overlays_.active()) {
            cr = cairo_create(composed_.surface());
            overlays_.draw(cr, frame_);
            cairo_destroy(cr);
        }
        cairo_surface_flush(composed_.surface());
        shown = &composed_;
    }
    present(*shown, boxes);
    ++presentedFrames_;
}

void Window::present(const engine::Frame& frame, const std::vector<engine::PixelBox>& boxes) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || SDL_LockSurface(surface) != 0)
        return;
    if (!drawable(*surface)) {
        SDL_UnlockSurface(surface);
        engine::log("window: the window's pixel format %s is not drawable",
                    SDL_GetPixelFormatName(surface->format->format));
        return;
    }
    cairo_surface_t* target = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(surface->pixels), CAIRO_FORMAT_RGB24, surface->w, surface->h,
        surface->pitch);
    const std::vector<SDL_Rect> rects =
        exposed_ ? std::vector<SDL_Rect>{{0, 0, surface->w, surface->h}}
                 : windowRects(boxes, frame.width(), frame.height(), surface->w, surface->h);
    scaleInto(target, frame, rects);
    cairo_surface_destroy(target);
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    exposed_ = false;
    fadeShown_ = false;
}

bool Window::showFade(const engine::Renderer::FadeFrames& fade, const std::string& views) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || !drawable(*surface) || SDL_LockSurface(surface) != 0)
        return false;
    const engine::Frame& outgoing = *fade.outgoing.frame;
    const engine::Frame& incoming = *fade.incoming.frame;
    const int fw = outgoing.width(), fh = outgoing.height();
    const int w = surface->w, h = surface->h;
    // Each scene scaled on its own, where it changed; the blend of the two scaled frames is the
    // scaled blend up to rounding, at under half the pixels.
    const bool newOutgoing = keepSurface(scaledOutgoing_, CAIRO_FORMAT_RGB24, w, h);
    const bool newIncoming = keepSurface(scaledIncoming_, CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(scaledOutgoing_) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_status(scaledIncoming_) != CAIRO_STATUS_SUCCESS) {
        SDL_UnlockSurface(surface);
        return false;
    }
    const std::vector<SDL_Rect> whole{{0, 0, w, h}};
    scaleInto(scaledOutgoing_, outgoing,
              newOutgoing ? whole : windowRects(fade.outgoing.damage, fw, fh, w, h));
    scaleInto(scaledIncoming_, incoming,
              newIncoming ? whole : windowRects(fade.incoming.damage, fw, fh, w, h));
    // The banner views are composed over the blend at the frame's size and scaled as at any
    // other time, so they show the same pixels: only their boxes of the frame are blended there,
    // with room for the scaling to reach. Inside its outline a card is opaque, the same on every
    // frame: after a first fade frame with the same views only the ring around it is drawn again.
    const bool keepCards = fadeShown_ && fadeViews_ == views && !newOutgoing && !newIncoming &&
                           !exposed_ && composed_.width() == fw && composed_.height() == fh;
    const double sx = static_cast<double>(w) / fw, sy = static_cast<double>(h) / fh;
    const int reach = static_cast<int>(std::ceil(2.0 / std::min(sx, sy))) + 2;
    std::vector<SDL_Rect> coverRects, drawnRects;
    std::vector<engine::PixelBox> composed;
    for (const auto& view : ads::AdNetworks::shared().bannerViews()) {
        if (!view.wellFormed)
            continue;
        const engine::Rect r = view.frameRect(static_cast<float>(fh));
        const double edge = std::ceil(view.density) + 1;  // the card's outline and its smoothing
        const engine::PixelBox b{static_cast<int>(std::floor(r.minX() - edge)),
                                 static_cast<int>(std::floor(r.minY() - edge)),
                                 static_cast<int>(std::ceil(r.size.width + 2 * edge)) + 1,
                                 static_cast<int>(std::ceil(r.size.height + 2 * edge)) + 1};
        const std::vector<SDL_Rect> cover = windowRects({b}, fw, fh, w, h);
        if (cover.empty())
            continue;
        const SDL_Rect c = cover.front();
        coverRects.push_back(c);
        // The window pixels whose every frame pixel lies inside the outline.
        const int kx0 = std::max(c.x, static_cast<int>(std::ceil((r.minX() + edge + 2) * sx)));
        const int ky0 = std::max(c.y, static_cast<int>(std::ceil((r.minY() + edge + 2) * sy)));
        const int kx1 =
            std::min(c.x + c.w, static_cast<int>(std::floor((r.maxX() - edge - 2) * sx)));
        const int ky1 =
            std::min(c.y + c.h, static_cast<int>(std::floor((r.maxY() - edge - 2) * sy)));
        std::vector<SDL_Rect> ring{c};
        if (keepCards && kx1 > kx0 && ky1 > ky0)
            ring = {{c.x, c.y, c.w, ky0 - c.y},
                    {c.x, ky1, c.w, c.y + c.h - ky1},
                    {c.x, ky0, kx0 - c.x, ky1 - ky0},
                    {kx1, ky0, c.x + c.w - kx1, ky1 - ky0}};
        for (const SDL_Rect& d : ring) {
            if (d.w <= 0 || d.h <= 0)
                continue;
            drawnRects.push_back(d);
            const int x0 = std::max(0, static_cast<int>(std::floor(d.x / sx)) - reach);
            const int y0 = std::max(0, static_cast<int>(std::floor(d.y / sy)) - reach);
            const int x1 = std::min(fw, static_cast<int>(std::ceil((d.x + d.w) / sx)) + reach);
            const int y1 = std::min(fh, static_cast<int>(std::ceil((d.y + d.h) / sy)) + reach);
            if (x1 > x0 && y1 > y0)
                composed.push_back({x0, y0, x1 - x0, y1 - y0});
        }
    }
    if (!coverRects.empty() && (composed_.width() != fw || composed_.height() != fh))
        composed_ = engine::Frame(fw, fh);
    if (composed_.empty()) {
        coverRects.clear();
        drawnRects.clear();
        composed.clear();
    }
    const unsigned char* over = cairo_image_surface_get_data(scaledIncoming_);
    const unsigned char* under = cairo_image_surface_get_data(scaledOutgoing_);
    const size_t overStride = cairo_image_surface_get_stride(scaledIncoming_);
    const size_t underStride = cairo_image_surface_get_stride(scaledOutgoing_);
    auto* out = static_cast<unsigned char*>(surface->pixels);
    // What the banners cover is theirs: the blend goes round it.
    std::vector<std::pair<int, int>> spans;
    for (int y = 0; y < h; ++y) {
        spans.clear();
        for (const SDL_Rect& r : coverRects)
            if (y >= r.y && y < r.y + r.h)
                spans.emplace_back(r.x, r.x + r.w);
        std::sort(spans.begin(), spans.end());
        spans.emplace_back(w, w);
        for (int x = 0; const auto& [from, to] : spans) {
            if (from > x)
                engine::blendRow(pixelAt(over, overStride, x, y), pixelAt(under, underStride, x, y),
                                 pixelAt(out, surface->pitch, x, y), from - x, fade.opacity);
            x = std::max(x, to);
        }
    }

    if (!coverRects.empty()) {
        cairo_surface_flush(composed_.surface());
        unsigned char* base = cairo_image_surface_get_data(composed_.surface());
        for (const engine::PixelBox& b : composed)
            for (int y = b.y; y < b.y + b.height; ++y)
                engine::blendRow(pixelAt(incoming.data(), incoming.stride(), b.x, y),
                                 pixelAt(outgoing.data(), outgoing.stride(), b.x, y),
                                 pixelAt(base, composed_.stride(), b.x, y), b.width, fade.opacity);
        cairo_surface_mark_dirty(composed_.surface());
        paintNativeViews(composed_, true);
        cairo_surface_t* target =
            cairo_image_surface_create_for_data(out, CAIRO_FORMAT_RGB24, w, h, surface->pitch);
        scaleInto(target, composed_, drawnRects);
        cairo_surface_destroy(target);
    }
    fadeShown_ = true;
    fadeViews_ = views;
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_);
    exposed_ = false;
    return true;
}

int runWindow(const CommandLine& line) {
    if (const auto problem = Window::openDisplay()) {
        std::fprintf(stderr, "pomuta: %s\n", problem->c_str());
        SDL_Quit();
        // A display that is named but cannot be reached is a broken setting, not a headless box.
        return hasDisplayVariable() ? 2 : 1;
    }
    AppSession::Options options;
    options.dataDir = line.dataDir;
    options.contentServer = line.contentServer;
    options.weatherService = line.weatherServer;
    options.echoLogs = true;
    AppSession session(options);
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
    session.setFrameSize(line.frame ? *line.frame
                                    : engine::Size{static_cast<float>(settings.frameWidth()),
                                                   static_cast<float>(settings.frameHeight())});

    auto& clock = engine::Clock::shared();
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
        session.setAudioOutput(&audio);
        session.setMessagePresenter(
            [&window](const engine::MessageBoxRecord& box) { window.overlays().showMessage(box); });
        session.launch();
        if (!window.open(error)) {
            std::fprintf(stderr, "pomuta: %s; %s\n", error.c_str(), kHeadlessHint);
            status = 1;
        } else {
            window.run();
        }
        session.setMessagePresenter(nullptr);
        session.setAudioOutput(nullptr);
    }
    SDL_Quit();
    return status;
}

}  // namespace desktop
