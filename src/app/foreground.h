#pragma once

#include <functional>

#include "engine/node.h"

namespace app {

// Scenes that want to hear that the app came back to the foreground. The engine's timers stand
// still while the app is in the background, so a scene that waits for a moment of the wall clock
// reckons again here.
class Foreground {
  public:
    Foreground() = delete;

    // `handler` runs at each return to the foreground while `node` runs; it is forgotten with
    // the node.
    static void listen(engine::Node* node, std::function<void()> handler);
    // The application delegate calls this once the frame loop runs again.
    static void announce();
};

}  // namespace app
