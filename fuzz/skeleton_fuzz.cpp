// A skeleton file and its atlas: the skeleton, a NUL byte, then the atlas.
#include "fuzz/fuzz_input.h"
#include "spine/skeleton_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const auto [skeleton, atlas] = fuzz::twoTexts(data, size);
    std::string error;
    const auto parsed = spine::parseSkeleton(skeleton, atlas, "art/pomuta.atlas", error);
    if (!parsed && error.empty())
        __builtin_trap();
    return 0;
}
