// A bitmap font's .fnt text, and a line measured with it.
#include "engine/bitmap_font.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string text = fuzz::text(data, size);
    const auto font = engine::BitmapFont::parse(text, "fonts/f.fnt");
    if (font)
        (void)font->lineWidth(engine::utf8ToUtf32(text.substr(0, 64)));
    for (const auto& line : engine::splitLines(engine::utf8ToUtf32(text))) (void)line;
    return 0;
}
