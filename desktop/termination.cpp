#include "termination.h"

#include <SDL.h>
#include <signal.h>

#include <atomic>

namespace desktop {
namespace {
// Lock-free, so the handler may set it from whichever thread the signal lands on.
std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onTerminationSignal(int) {
    g_requested.store(true, std::memory_order_relaxed);
}
}  // namespace

void Termination::install() {
    // SDL would turn them into a quit event of its own, and only while its video is up.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool Termination::requested() {
    return g_requested.load(std::memory_order_relaxed);
}

void Termination::clear() {
    g_requested.store(false, std::memory_order_relaxed);
}

}  // namespace desktop
