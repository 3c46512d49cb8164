// The served talk count.
#include "fuzz/fuzz_input.h"
#include "mypage/talk_select.h"

// Parses arbitrary bytes as a count and traps on one below 1; giving no count is allowed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const auto count = mypage::parseTalkCount(fuzz::text(data, size));
    if (count && *count < 1)
        __builtin_trap();
    return 0;
}
