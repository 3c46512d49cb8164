/*
 * Hands out character copies of host strings and keeps each one until its pointer comes back for
 * release. A string without text gives a buffer that holds just the terminator.
 */
#include <algorithm>
#include <cstring>

#include "engine/log.h"
#include "host/host_native_callbacks.h"

namespace host {

const char* Env::stringUtfChars(String string) {
    const std::string empty;
    const std::string& text = string.text ? *string.text : empty;
    auto buffer = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
    buffers_.push_back(std::move(buffer));
    return buffers_.back().get();
}

void Env::releaseStringUtfChars(String, const char* chars) {
    // Matched by address, not by content, since two buffers can hold equal text.
    auto it = std::find_if(buffers_.begin(), buffers_.end(),
                           [chars](const auto& b) { return b.get() == chars; });
    if (it == buffers_.end()) {
        engine::log("HostEnv: released characters that were not taken");
        return;
    }
    buffers_.erase(it);
}

}  // namespace host
