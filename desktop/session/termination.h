#pragma once

namespace desktop {

// SIGTERM and SIGINT end the app the orderly way, headless and in the window: the handler only
// notes the request, and the runner's loop, which looks at it between frames, then stops and
// lets the session flush the store and stop its threads before the process exits with 0.
// A signal that comes again within two seconds of the first is the same request (coreutils'
// `timeout` sends SIGTERM to the process and to its group, so the app gets it twice); one that
// comes later ends the process at once, by that signal, for a teardown that hangs.
class Termination {
  public:
    static constexpr double kRepeatWindowSeconds = 2.0;

    enum class Decision { Request, Repeat, EndNow };
    // What a signal means, given whether one came before and how long ago the first did.
    static Decision decide(bool requestedBefore, double secondsSinceFirst);

    // Installs the handlers for the life of the process.
    static void install();
    static bool requested();
    // The same request from elsewhere than a signal (a host that owns the process and its
    // signals asks the app to end); lock-free, from any thread.
    static void request();
    // Forgets a request and its time (tests).
    static void clear();
};

}  // namespace desktop
