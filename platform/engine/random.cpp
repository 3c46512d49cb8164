#include "engine/random.h"

namespace engine {

Random& Random::shared() {
    static Random r;
    return r;
}

Random::Random() : generator_(std::random_device{}()) {}

uint32_t Random::next() {
    if (!queued_.empty()) {
        const uint32_t v = queued_.front();
        queued_.pop_front();
        return v;
    }
    return static_cast<uint32_t>(generator_());
}

void Random::reset() {
    queued_.clear();
}

}  // namespace engine
