#pragma once

namespace desktop {

// SIGTERM and SIGINT end the app the orderly way, headless and in the window: the handler only
// notes the request, and the runner's loop, which looks at it between frames, then stops and
// lets the session flush the store and stop its threads before the process exits with 0.
// The handlers are reset by the first signal, so a second one ends the process at once.
class Termination {
  public:
    // Installs the handlers for the life of the process (again after a signal was taken).
    static void install();
    static bool requested();
    // Forgets a request (tests).
    static void clear();
};

}  // namespace desktop
