// A served or packaged talk document.
#include "fuzz/fuzz_input.h"
#include "mypage/talk_script.h"

// Parses arbitrary bytes as a talk document and traps if a failure comes without a log line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const auto script = mypage::parseTalkScript(fuzz::text(data, size));
    if (!script.ok && script.logLine.empty())
        __builtin_trap();
    return 0;
}
