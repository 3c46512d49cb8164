#pragma once

#include <cstdint>
#include <string>

#include "engine/geometry.h"
#include "engine/message_box.h"
#include "window/host_overlays.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace desktop {

// The window's last word when the app refuses to start: a window of its own that shows only the
// message box (a user of the window never sees stderr). It goes on OK, Enter or Escape, when the
// window is closed, or on SIGTERM and SIGINT. SDL's video must be initialised
// (Window::openDisplay).
class RefusalWindow {
  public:
    explicit RefusalWindow(const engine::MessageBoxRecord& box);
    ~RefusalWindow();
    RefusalWindow(const RefusalWindow&) = delete;
    RefusalWindow& operator=(const RefusalWindow&) = delete;

    bool open(std::string& error);
    // Handles the pending events and shows the box; false once it was dismissed.
    bool step();
    // Steps until the box is dismissed.
    void run();

    uint32_t windowId() const;
    // The OK button's centre in window coordinates.
    engine::Vec2 okButton() const;

  private:
    static constexpr engine::Size kFrame{600, 800};
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    HostOverlays overlays_;
    bool done_ = false;
};

}  // namespace desktop
