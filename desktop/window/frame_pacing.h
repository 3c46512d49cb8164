#pragma once

#include <cstdint>
#include <optional>

// How the window's loop paces its frames: at the usual rate while anything moves, asleep while
// nothing does, until an event comes, work is posted to the main queue or the next timer is due.
namespace desktop::pacing {

// While anything moves, a frame begins 16 ms after the one before (or when that one ends).
constexpr uint64_t kFrameMs = 16;
// A sleep looks for a termination request at least this often: the signal handler can only note
// one, and cannot wake the loop.
constexpr uint64_t kTerminationCheckMs = 250;
// A timer further away than this is woken for after this long and looked at again.
constexpr uint64_t kLongestSleepMs = 3'600'000;
// The time one frame is given: a stall (a dragged window, a slow disk) is not a jump in the
// app's time.
constexpr float kShortestFrame = 0.001f;
constexpr float kLongestFrame = 0.25f;

// What there is to do once a frame has run.
struct State {
    // The director's Director::timeUntilDue(): 0 for work at once, seconds of tick time until
    // the next timer or the end of a sound, nullopt for nothing.
    std::optional<double> engineDue;
    // The app is in the background: its frame loop is stopped and only the clock moves.
    bool background = false;
    // A host hands its events to the engine only once a frame (the session's frame hook).
    bool frameHook = false;
    // The window itself has something to show: changes not drawn yet, a window to show again,
    // a held arrow of the picker that repeats.
    bool windowBusy = false;
};

struct Wait {
    // Something moves: the next frame at the usual pace.
    bool paced = true;
    // Asleep: woken, at the latest, this long after the frame began, for a timer; nullopt: only
    // an event or a post ends the sleep.
    std::optional<uint64_t> wakeAfterMs;
    bool operator==(const Wait&) const = default;
};

Wait waitAfterFrame(const State& state);

// What a frame is given, from the time since the last one began (`elapsedMs`) and the part of it
// the loop slept past the usual pace (`sleptMs`).
struct FrameTime {
    // Tick time for the sleep, run before the events that ended it are handled: nothing was due
    // in it but what woke the loop, so it may be long, and an action those events start still
    // gets an ordinary first frame.
    double catchUp = 0;
    // The frame itself: what it would have been without the sleep, clamped as always.
    float dt = 1.0f / 60;
};

FrameTime frameTime(uint64_t elapsedMs, uint64_t sleptMs);

// The loop's reckoning of time, in milliseconds of a clock the loop reads (SDL's ticks in the
// window), apart from the waiting itself.
class Pacer {
  public:
    explicit Pacer(uint64_t nowMs) : began_(nowMs) {}

    // A frame begins: the time it is given.
    FrameTime beginFrame(uint64_t nowMs);

    struct Next {
        // The next frame begins no sooner than this: frames never come closer together than
        // the usual pace.
        uint64_t earliestMs = 0;
        // Sleep first, until an event or `latestMs` (nullopt: an event only).
        bool sleep = false;
        std::optional<uint64_t> latestMs;
    };
    // The frame ended, with `wait` to do.
    Next endFrame(uint64_t nowMs, const Wait& wait);
    // A sleep ended (an event came, or its latest time). What it overran its latest time by
    // counts as a stall of the next frame.
    void woke(uint64_t nowMs);

  private:
    uint64_t began_;  // the last frame
    uint64_t earliest_ = 0;
    std::optional<uint64_t> latest_;
    uint64_t slept_ = 0;
};

}  // namespace desktop::pacing
