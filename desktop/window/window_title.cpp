/*
 * Writes a window's title through SDL and then, on X11, straight into the window's two title
 * properties, and reads one property back. Both directions first get the X display and window id
 * from SDL, and on any other video driver the direct X work is skipped.
 */
#include "window/window_title.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace desktop {
namespace {
bool x11Window(SDL_Window* window, Display*& display, ::Window& xwindow) {
    SDL_SysWMinfo info;
    // SDL checks this version before filling the struct, so it must be set before the query.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return true;
}
}  // namespace

void setWindowTitle(SDL_Window* window, const std::string& title) {
    // Runs first, so that the X writes below replace what SDL stored.
    SDL_SetWindowTitle(window, title.c_str());
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!x11Window(window, display, xwindow))
        return;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
    const int length = static_cast<int>(title.size());
    XChangeProperty(display, xwindow, XA_WM_NAME, utf8, 8, PropModeReplace, bytes, length);
    XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, bytes, length);
    // Xlib only queues the changes; this sends them now.
    XFlush(display);
}

std::string x11WindowTitle(SDL_Window* window, const char* property) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!x11Window(window, display, xwindow))
        return {};
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The 1024 counts 32-bit units, so at most 4096 bytes are read. With format 8, `items` is a
    // byte count.
    if (XGetWindowProperty(display, xwindow, XInternAtom(display, property, False), 0, 1024, False,
                           AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
        data && format == 8)
        title.assign(reinterpret_cast<const char*>(data), items);
    if (data)
        XFree(data);
    return title;
}

}  // namespace desktop
