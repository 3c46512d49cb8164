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
}  // namespace

void Foreground::listen(engine::Node* node, std::function<void()> handler) {
    if (node && handler)
        listeners().push_back({engine::WeakRef<engine::Node>(node), std::move(handler)});
}

void Foreground::announce() {
    auto& list = listeners();
    std::erase_if(list, [](const Listener& l) { return l.node.get() == nullptr; });
    // A handler may add listeners or replace the scene; it runs on a copy.
    const std::vector<Listener> current = list;
    for (const Listener& l : current)
        if (engine::Node* node = l.node.get(); node && node->isRunning())
            l.handler();
}

}  // namespace app
