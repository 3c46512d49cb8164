#pragma once

#include "tools/art_manifest.h"

#include <string>

// Bitmap fonts in the text format of AngelCode BMFont (info, common, page, chars and char
// lines) with one PNG page beside the .fnt, named like it with "_0.png".
// Parameters: fill and outline (colour names), chars (the characters drawn, default the digits,
// ":", "-", "+", "/", "," and the blank).
namespace artgen {

// Writes entry.name (a .fnt path relative to outDir) and its page.
bool writeBitmapFont(const art::ArtEntry& entry, const std::string& outDir, std::string& error);

// The page's name for a font name: "number_red3.fnt" -> "number_red3_0.png".
std::string bitmapFontPageName(const std::string& fontName);

}  // namespace artgen
