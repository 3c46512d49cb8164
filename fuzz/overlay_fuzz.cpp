// An overlay (.lwf) file, and where its particles go.
#include "fuzz/fuzz_input.h"
#include "lwf/overlay_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    std::string error;
    const auto overlay = lwf::parseOverlay(fuzz::text(data, size), "fx/rain.lwf", error);
    if (!overlay) {
        // A refusal must give its reason.
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    // The count comes from the input, so at most 64 particles per layer are placed, to keep each
    // run short.
    for (const auto& layer : overlay->layers)
        for (int i = 0; i < layer.count && i < 64; ++i)
            (void)lwf::particlePosition(layer, overlay->stage, i, 12.5);
    return 0;
}
