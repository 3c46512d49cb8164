#include "app/foreground.h"

#include <vector>

namespace app {
namespace {
struct Listener {
    engine::WeakRef<engine::Node> node;
    std::function<void()> handler;
};

std::vector<Listener>& listeners() {
    static std::vector<Listener> list;
    return list;
}

// Every visit of a scene adds one; the scenes gone are dropped as new ones come.
std::vector<Listener>& liveListeners() {
    auto& list = listeners();
    std::erase_if(list, [](const Listener& l) { return l.node.get() == nullptr; });
    return list;
}
}  // namespace

void Foreground::listen(engine::Node* node, std::function<void()> handler) {
    if (node && handler)
        liveListeners().push_back({engine::WeakRef<engine::Node>(node), std::move(handler)});
}

void Foreground::announce() {
    auto& list = liveListeners();
    // A handler may add listeners or replace the scene; it runs on a copy.
    const std::vector<Listener> current = list;
    for (const Listener& l : current)
        if (engine::Node* node = l.node.get(); node && node->isRunning())
            l.handler();
}

}  // namespace app
