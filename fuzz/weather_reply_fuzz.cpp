// The weather service's reply.
#include "fuzz/fuzz_input.h"
#include "mypage/weather_reply.h"

// Parses arbitrary bytes as a weather reply and traps if a refusal comes without a log line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const auto reply = mypage::parseWeatherReply(fuzz::text(data, size));
    if (!reply.ok && reply.logLine.empty())
        __builtin_trap();
    return 0;
}
