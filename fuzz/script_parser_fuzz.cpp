// The headless runner's script language.
#include "fuzz/fuzz_input.h"
#include "runner/script_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    // The result goes unchecked: the target looks for crashes and sanitizer reports while parsing.
    const auto parsed = desktop::parseScript(fuzz::text(data, size));
    (void)parsed;
    return 0;
}
