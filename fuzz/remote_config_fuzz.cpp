// The served configuration document, and the served talk interval as the paw button reckons it.
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "mypage/dog_life_rules.h"
#include "mypage/remote_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const auto reply = mypage::parseRemoteConfig(fuzz::text(data, size));
    if (!reply.ok) {
        if (reply.logLine.empty())
            __builtin_trap();
        return 0;
    }
    for (const auto& value : reply.config.values) {
        if (std::strcmp(value.field, "talk_interval_time") != 0)
            continue;
        for (const double elapsed : {0.0, 10.0, 4e9})
            (void)mypage::pawButtonWait(1'772'000'000.0 + elapsed, 1'772'000'000.0, value.value);
    }
    return 0;
}
