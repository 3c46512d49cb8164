#pragma once

#include <string>

struct SDL_Window;

namespace desktop {

// Sets the window's title, on X in both title properties (WM_NAME and _NET_WM_NAME) as UTF-8:
// SDL converts WM_NAME to the locale's character set, which in a C locale loses the Japanese,
// and window managers that read only WM_NAME then show nothing.
void setWindowTitle(SDL_Window* window, const std::string& title);

// The window's title as X holds it in one property ("WM_NAME" or "_NET_WM_NAME"); empty off X.
std::string x11WindowTitle(SDL_Window* window, const char* property);

}  // namespace desktop
