/*
 * Turns the text of a .fnt file into glyph metrics, caches the result by file name, and prepares
 * strings for layout. BitmapFontCache::get reads the text and hands it to BitmapFont::parse, which
 * splits each line into key=value fields and converts them with num and codePoint. Text to be
 * measured goes through utf8ToUtf32 and splitLines, as glyph and lineWidth work on whole code
 * points and single lines.
 */
#include "engine/bitmap_font.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "engine/context.h"
#include "engine/files.h"
#include "engine/log.h"

namespace engine {

const BitmapFont::Glyph* BitmapFont::glyph(char32_t c) const {
    auto it = glyphs.find(c);
    return it == glyphs.end() ? nullptr : &it->second;
}

// Takes the larger of the pen position and the furthest right edge of a glyph. Two glyphs with
// offset 2, width 10 and advance 8 leave the pen at 16, but the second reaches 8 + 2 + 10 = 20, so
// the width is 20. Characters the font lacks add nothing.
float BitmapFont::lineWidth(const std::u32string& line) const {
    float w = 0;
    float extent = 0;
    for (char32_t c : line) {
        const Glyph* g = glyph(c);
        if (!g)
            continue;
        extent = std::max(extent, w + g->xOffset + g->source.size.width);
        w += g->xAdvance;
    }
    return std::max(w, extent);
}

namespace {
// Reads key=value pairs of one .fnt line; values may be quoted.
std::unordered_map<std::string, std::string> fields(std::istringstream& in) {
    std::unordered_map<std::string, std::string> out;
    std::string token;
    while (in >> token) {
        const auto eq = token.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = token.substr(0, eq), value = token.substr(eq + 1);
        if (!value.empty() && value.front() == '"') {
            // Tokens break at white space, so a quoted value such as "my font.png" arrives in
            // pieces and is joined again with single spaces. The size test keeps a lone opening
            // quote from passing as its own closing quote.
            while (value.size() < 2 || value.back() != '"') {
                std::string more;
                if (!(in >> more))
                    break;
                value += " " + more;
            }
            value = value.substr(1, value.size() >= 2 ? value.size() - 2 : 0);
        }
        out[key] = value;
    }
    return out;
}

using Fields = std::unordered_map<std::string, std::string>;

// A metric: 0 when the line leaves it out, nothing when it is not a finite number.
std::optional<float> num(const Fields& f, const char* key) {
    auto it = f.find(key);
    if (it == f.end())
        return 0.0f;
    const char* begin = it->second.c_str();
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(begin, &end);
    // The whole value must be a number: "12px" stops at the p and is refused, as is an empty
    // value.
    if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A character id: a Unicode code point, written as a whole decimal number.
std::optional<char32_t> codePoint(const Fields& f) {
    auto it = f.find("id");
    if (it == f.end())
        return std::nullopt;
    const std::string& text = it->second;
    unsigned long v = 0;
    // from_chars takes no leading space or sign, so "65" gives U+0041 while "-1" and " 65" fail.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v > 0x10FFFF)
        return std::nullopt;
    return static_cast<char32_t>(v);
}
}  // namespace

std::shared_ptr<BitmapFont> BitmapFont::parse(const std::string& text, const std::string& file) {
    auto font = std::make_shared<BitmapFont>();
    font->file = file;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        const auto f = fields(in);
        if (kind == "common") {
            // A bad metric here rejects the whole font, unlike a bad char line, which costs one
            // glyph.
            const auto lineHeight = num(f, "lineHeight"), base = num(f, "base");
            if (!lineHeight || !base)
                return nullptr;
            font->lineHeight = *lineHeight;
            font->base = *base;
        } else if (kind == "page" && f.count("file")) {
            std::string page = f.at("file");
            const auto slash = file.find_last_of('/');
            // The picture is named relative to the .fnt: "fonts/a.fnt" with page "a.png" gives
            // "fonts/a.png".
            if (slash != std::string::npos)
                page = file.substr(0, slash + 1) + page;
            font->page = page;
        } else if (kind == "char") {
            // A line that cannot be read is left out; the other glyphs still serve.
            const auto id = codePoint(f);
            const auto x = num(f, "x"), y = num(f, "y"), w = num(f, "width"), h = num(f, "height"),
                       xOffset = num(f, "xoffset"), yOffset = num(f, "yoffset"),
                       xAdvance = num(f, "xadvance");
            if (!id || !x || !y || !w || !h || !xOffset || !yOffset || !xAdvance)
                continue;
            Glyph g;
            g.source = {*x, *y, *w, *h};
            g.xOffset = *xOffset;
            g.yOffset = *yOffset;
            g.xAdvance = *xAdvance;
            // A repeated id replaces the earlier glyph.
            font->glyphs[*id] = g;
        }
    }
    if (font->glyphs.empty() || font->page.empty() || font->lineHeight <= 0)
        return nullptr;
    return font;
}

BitmapFontCache& BitmapFontCache::shared() {
    return Context::current().bitmapFonts();
}

std::shared_ptr<BitmapFont> BitmapFontCache::get(const std::string& file) {
    if (auto it = cache_.find(file); it != cache_.end())
        return it->second;
    std::shared_ptr<BitmapFont> font;
    if (auto text = Files::shared().readText(file)) {
        font = BitmapFont::parse(*text, file);
        if (!font)
            log("unreadable bitmap font: %s", file.c_str());
    } else {
        log("missing asset: %s", file.c_str());
    }
    // A null result is stored as well, so a bad or missing file is not read or logged again until
    // reset.
    cache_[file] = font;
    return font;
}

std::u32string utf8ToUtf32(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The leading bits of the first byte give the sequence length; 0 marks a byte that cannot
        // start a character.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A bad lead byte or a sequence cut off by the end of the text yields one U+FFFD and skips
        // one byte, so decoding resumes at the very next byte.
        if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // The mask drops the length bits and each following byte adds six. For C3 A9, C3 & 1F is
        // 3, and 3 << 6 | 29 gives E9, all in hex.
        char32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (int k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

std::vector<std::u32string> splitLines(const std::u32string& s) {
    // Starts with one line, so empty text gives one empty line, and "a\n" gives "a" and an empty
    // line.
    std::vector<std::u32string> lines(1);
    for (char32_t c : s) {
        if (c == U'\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    return lines;
}

}  // namespace engine
