/*
 * Shows one message box in an SDL window of its own. HostOverlays holds the box, decides what a
 * click or key does to it and draws it, while the code here supplies the window, the events and
 * the pixels. The constructor queues the box, open() makes the window, and step() then handles
 * input, checks whether the box is still up and paints a frame, until done_ or a closed overlay
 * ends it.
 */
#include "window/refusal_window.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>

#include "session/termination.h"

namespace desktop {

RefusalWindow::RefusalWindow(const engine::MessageBoxRecord& box) {
    overlays_.showMessage(box);
    // Lays the buttons out at once, so okButton() has a place to report before the first step().
    overlays_.update(kFrame);
}

// Undoes open() in reverse: destroying a renderer also frees its textures, so the texture has to
// go first. The checks cover an open() that stopped part way.
RefusalWindow::~RefusalWindow() {
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
}

bool RefusalWindow::open(std::string& error) {
    SDL_Rect usable{0, 0, static_cast<int>(kFrame.width), static_cast<int>(kFrame.height)};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        SDL_GetDisplayBounds(0, &usable);
    // Shrinks the window to fit the screen but never enlarges it. With 768 usable rows the height
    // gives 768 * 0.9 / 800 = 0.864, so the window becomes 518 by 691.
    const float scale =
        std::min({1.0f, usable.w * 0.95f / kFrame.width, usable.h * 0.9f / kFrame.height});
    window_ =
        SDL_CreateWindow("ポムタ", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(1, static_cast<int>(kFrame.width * scale)),
                         std::max(1, static_cast<int>(kFrame.height * scale)), SDL_WINDOW_SHOWN);
    if (window_)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_) {
        // Mouse events then arrive in frame pixels, whatever the window's size.
        SDL_RenderSetLogicalSize(renderer_, static_cast<int>(kFrame.width),
                                 static_cast<int>(kFrame.height));
        texture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                              static_cast<int>(kFrame.width), static_cast<int>(kFrame.height));
    }
    // Each creation above runs only if the one before it worked, so a null texture stands for a
    // failure at any stage.
    if (!texture_) {
        error = std::string("cannot show the message: ") + SDL_GetError();
        return false;
    }
    return true;
}

uint32_t RefusalWindow::windowId() const {
    return window_ ? SDL_GetWindowID(window_) : 0;
}

engine::Vec2 RefusalWindow::okButton() const {
    if (overlays_.buttons().empty())
        return {};
    const engine::Rect r = overlays_.buttons().front().rect;
    const float x = r.origin.x + r.size.width / 2, y = r.origin.y + r.size.height / 2;
    // The overlays lay out in frame pixels; a window smaller than the frame (a short screen)
    // shows them scaled, and its mouse events are scaled back by the renderer.
    int wx = static_cast<int>(x), wy = static_cast<int>(y);
    // Turns the centre from frame pixels into window pixels; before there is a renderer the frame
    // pixels are returned as they are.
    if (renderer_)
        SDL_RenderLogicalToWindow(renderer_, x, y, &wx, &wy);
    return {static_cast<float>(wx), static_cast<float>(wy)};
}

// Events come first, then the overlay's update, so a box dismissed by this step's input ends the
// loop without another frame being drawn.
bool RefusalWindow::step() {
    SDL_Event e;
    while (!done_ && SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                done_ = true;
                break;
            case SDL_WINDOWEVENT:
                // Other window events assign false here, which loses nothing, as the loop only
                // runs while done_ is false.
                done_ = e.window.event == SDL_WINDOWEVENT_CLOSE;
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    overlays_.click(
                        {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                break;
            case SDL_KEYDOWN: {
                const SDL_Keycode k = e.key.keysym.sym;
                if (k == SDLK_RETURN || k == SDLK_KP_ENTER)
                    overlays_.confirmKey();
                else if (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK)
                    overlays_.cancelKey();
                break;
            }
            default:
                break;
        }
    }
    overlays_.update(kFrame);
    done_ = done_ || !overlays_.active() || Termination::requested();
    if (done_ || !texture_)
        return false;

    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, static_cast<int>(kFrame.width), static_cast<int>(kFrame.height));
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.96, 0.91, 0.84);
    cairo_paint(cr);
    overlays_.draw(cr, kFrame);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // Cairo's RGB24 and SDL's RGB888 both keep a pixel in 32 bits with the top byte unused, so the
    // rows are copied unconverted; the stride tells SDL how far apart they are.
    SDL_UpdateTexture(texture_, nullptr, cairo_image_surface_get_data(surface),
                      cairo_image_surface_get_stride(surface));
    cairo_surface_destroy(surface);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    return true;
}

// About 60 steps a second at most. After a failed open() the first step() returns false, so this
// returns at once.
void RefusalWindow::run() {
    while (step()) SDL_Delay(16);
}

}  // namespace desktop
