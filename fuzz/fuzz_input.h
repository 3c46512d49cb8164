#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/log.h"

namespace fuzz {

inline std::string text(const uint8_t* data, size_t size) {
    return size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}

// Two texts in one input, split at the first NUL byte (the second is empty without one).
inline std::pair<std::string, std::string> twoTexts(const uint8_t* data, size_t size) {
    const std::string all = text(data, size);
    const size_t nul = all.find('\0');
    if (nul == std::string::npos)
        return {all, {}};
    return {all.substr(0, nul), all.substr(nul + 1)};
}

// The parsers log what they refuse; the in-memory log must not grow for the whole run.
inline void quietLog() {
    engine::Log::shared().setEcho(false);
    engine::Log::shared().clear();
}

}  // namespace fuzz
