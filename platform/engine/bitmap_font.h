#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/geometry.h"

namespace engine {

// A bitmap font in the text form of the .fnt format: one page picture and per-character metrics.
struct BitmapFont {
    struct Glyph {
        Rect source;  // in the page picture, pixels from the top left
        float xOffset = 0, yOffset = 0, xAdvance = 0;
    };
    std::string file;
    std::string page;  // picture name, relative to the search paths like the .fnt itself
    float lineHeight = 0;
    float base = 0;
    std::unordered_map<char32_t, Glyph> glyphs;

    const Glyph* glyph(char32_t c) const;
    // Width of one line of text (no line breaks).
    float lineWidth(const std::u32string& line) const;

    // Parses .fnt text; nullptr when it is not a usable font.
    static std::shared_ptr<BitmapFont> parse(const std::string& text, const std::string& file);
};

// Loaded fonts by name; a missing or bad file is logged once and gives nullptr.
class BitmapFontCache {
  public:
    static BitmapFontCache& shared();
    std::shared_ptr<BitmapFont> get(const std::string& file);
    void reset() { cache_.clear(); }

  private:
    std::unordered_map<std::string, std::shared_ptr<BitmapFont>> cache_;
};

std::u32string utf8ToUtf32(const std::string& s);
std::vector<std::u32string> splitLines(const std::u32string& s);

}  // namespace engine
