#include "window/frame_pacing.h"

#include <algorithm>
#include <cmath>

namespace desktop::pacing {

Wait waitAfterFrame(const State& state) {
    if (state.frameHook || state.windowBusy)
        return {};
    // In the background nothing but the clock moves, and the catch-up moves it.
    if (state.background || !state.engineDue)
        return {false, std::nullopt};
    const double ms = *state.engineDue * 1000;
    // Due before the next frame of the usual pace: that frame runs it, as always.
    if (!(ms >= kFrameMs))
        return {};
    // A millisecond over, so that the rounding of the frame times never leaves a timer a hair
    // short of its time and a frame late.
    const double wake = std::min(std::ceil(ms) + 1, static_cast<double>(kLongestSleepMs));
    return {false, static_cast<uint64_t>(wake)};
}

FrameTime frameTime(uint64_t elapsedMs, uint64_t sleptMs) {
    const uint64_t slept = std::min(sleptMs, elapsedMs);
    FrameTime time;
    time.catchUp = slept / 1000.0;
    time.dt = std::clamp((elapsedMs - slept) / 1000.0f, kShortestFrame, kLongestFrame);
    return time;
}

FrameTime Pacer::beginFrame(uint64_t nowMs) {
    const FrameTime time = frameTime(nowMs - began_, slept_);
    began_ = nowMs;
    slept_ = 0;
    return time;
}

Pacer::Next Pacer::endFrame(uint64_t nowMs, const Wait& wait) {
    Next next;
    next.earliestMs = std::max(nowMs, began_ + kFrameMs);
    earliest_ = next.earliestMs;
    next.sleep = !wait.paced;
    if (next.sleep && wait.wakeAfterMs)
        next.latestMs = began_ + *wait.wakeAfterMs;
    latest_ = next.latestMs;
    return next;
}

void Pacer::woke(uint64_t nowMs) {
    // Only what lies past the usual pace is sleep; before it the loop waits for the pace anyway.
    // Past the time it was to wake (the process stopped, a loaded machine), it is a stall.
    const uint64_t until = latest_ ? std::min(nowMs, *latest_) : nowMs;
    slept_ = until > earliest_ ? until - earliest_ : 0;
}

}  // namespace desktop::pacing
