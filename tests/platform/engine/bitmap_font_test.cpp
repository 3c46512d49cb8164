/*
 * Feeds hand-written font text to BitmapFont::parse and checks the glyphs, metrics and page path
 * it returns, or that it returns null when nothing usable is left.
 */
#include "engine/bitmap_font.h"

#include <gtest/gtest.h>

#include <string>

namespace {
const std::string kHead =
    "info face=\"t\"\ncommon lineHeight=32 base=26\npage id=0 file=\"t.png\"\n";
}

TEST(EngineBitmapFont, ReadsTheGlyphsOfAFntFile) {
    const auto font = engine::BitmapFont::parse(
        kHead + "char id=65 x=1 y=2 width=10 height=20 xoffset=0 yoffset=3 xadvance=11\n",
        "fonts/t.fnt");
    ASSERT_NE(font, nullptr);
    // The page name is resolved against the folder of the path given to parse: "t.png" beside
    // "fonts/t.fnt" becomes "fonts/t.png".
    EXPECT_EQ(font->page, "fonts/t.png");
    ASSERT_NE(font->glyph(U'A'), nullptr);
    EXPECT_EQ(font->glyph(U'A')->xAdvance, 11);
    EXPECT_EQ(font->lineHeight, 32);
}

// A hand-made file: an id that is no character, or a metric that is no finite number, drops that
// line only, and never reaches an undefined conversion.
TEST(EngineBitmapFont, ALineWithAnIdOrMetricOutOfRangeIsSkipped) {
    // 1114112 is 0x110000, one past the last Unicode code point, and 1e39 is finite as a double
    // but beyond the largest float, about 3.4e38.
    for (const char* bad :
         {"char id=-1 xadvance=5", "char id=-65 xadvance=5", "char id=1e30 xadvance=5",
          "char id=1114112 xadvance=5", "char id=66.5 xadvance=5", "char id=x xadvance=5",
          "char xadvance=5", "char id=66 xadvance=inf", "char id=66 x=nan",
          "char id=66 width=1e39"}) {
        const auto font =
            engine::BitmapFont::parse(kHead + "char id=65 xadvance=11\n" + bad + "\n", "t.fnt");
        ASSERT_NE(font, nullptr) << bad;
        EXPECT_EQ(font->glyphs.size(), 1u) << bad;
    }
    // With its only char line dropped the font has no glyph, so parse gives null, not an empty
    // font.
    EXPECT_EQ(engine::BitmapFont::parse(kHead + "char id=-1\n", "t.fnt"), nullptr);
    EXPECT_EQ(
        engine::BitmapFont::parse("common lineHeight=nan\npage file=\"a\"\nchar id=65\n", "t.fnt"),
        nullptr);
}
