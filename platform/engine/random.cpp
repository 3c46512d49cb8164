#include "engine/random.h"

#include <cstdlib>
#include <string>

#include "engine/context.h"

namespace engine {

Random& Random::shared() {
    return Context::current().random();
}

namespace {
// POMUTA_RANDOM_SEED makes a whole run repeat itself (screenshots compared between two builds).
uint32_t initialSeed() {
    if (const char* seed = std::getenv("POMUTA_RANDOM_SEED"); seed && *seed)
        return static_cast<uint32_t>(std::strtoul(seed, nullptr, 10));
    return std::random_device{}();
}
}  // namespace

Random::Random() : generator_(initialSeed()) {}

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
