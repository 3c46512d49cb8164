// settings.json as a user may have edited it.
#include "app/settings.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    auto& settings = app::Settings::shared();
    settings.reset();
    const bool read = settings.loadText(fuzz::text(data, size), "settings.json");
    if (read != settings.damage().empty())
        __builtin_trap();
    // Whatever the file held, every setting reads as a valid value.
    const int w = settings.frameWidth(), h = settings.frameHeight();
    if (w < 16 || w > 16384 || h < 16 || h > 16384 || settings.shortStoreLink().empty())
        __builtin_trap();
    return 0;
}
