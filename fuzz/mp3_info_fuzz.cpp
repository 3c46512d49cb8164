// The MP3 reader that times the sounds.
#include "engine/mp3_info.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const auto info = engine::readMp3Info({data, size});
    if (info && !(info->duration >= 0))
        __builtin_trap();
    return 0;
}
