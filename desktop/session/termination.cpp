#include "session/termination.h"

#include <SDL.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdint>

namespace desktop {
namespace {
// Lock-free, so the handler may set them from whichever thread the signal lands on. The first
// request's time is kept in nanoseconds of the monotonic clock; 0 means no request yet.
std::atomic<bool> g_requested{false};
std::atomic<std::int64_t> g_firstAt{0};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

std::int64_t monotonicNow() {
    // clock_gettime may be called from a signal handler.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kNanosPerSecond + now.tv_nsec;
}

extern "C" void onTerminationSignal(int signal) {
    const std::int64_t now = monotonicNow();
    std::int64_t first = 0;
    // The first request keeps its time, so a stream of repeats cannot stretch the window.
    g_firstAt.compare_exchange_strong(first, now, std::memory_order_relaxed);
    const std::int64_t since = first == 0 ? 0 : now - first;
    switch (Termination::decide(first != 0, static_cast<double>(since) / kNanosPerSecond)) {
        case Termination::Decision::Request:
        case Termination::Decision::Repeat:
            g_requested.store(true, std::memory_order_relaxed);
            return;
        case Termination::Decision::EndNow:
            // The default action ends the process by this signal, as a shell expects.
            ::signal(signal, SIG_DFL);
            ::raise(signal);
            return;
    }
}
}  // namespace

Termination::Decision Termination::decide(bool requestedBefore, double secondsSinceFirst) {
    if (!requestedBefore)
        return Decision::Request;
    return secondsSinceFirst < kRepeatWindowSeconds ? Decision::Repeat : Decision::EndNow;
}

void Termination::install() {
    // SDL would turn them into a quit event of its own, and only while its video is up.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Neither interrupts the other's handler: the two keep one account of the first request.
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGINT);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool Termination::requested() {
    return g_requested.load(std::memory_order_relaxed);
}

void Termination::request() {
    g_requested.store(true, std::memory_order_relaxed);
}

void Termination::clear() {
    g_requested.store(false, std::memory_order_relaxed);
    g_firstAt.store(0, std::memory_order_relaxed);
}

}  // namespace desktop
