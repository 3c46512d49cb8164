/*
 * Turns one manifest entry into a bitmap font: a PNG page holding a single row of glyphs, and a
 * text file giving each glyph's cell. The work takes two passes, because the page's width is known
 * only after each character has been measured on a throwaway canvas. The second pass draws at the
 * positions stored by the first, and the same records then supply the char lines. The page is
 * saved before the text file, so a failed page leaves no new .fnt behind.
 */
#include "tools/artgen/art_bitmap_font.h"

#include "tools/artgen/art_canvas.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace artgen {

namespace {

struct Glyph {
    // x and width describe the cell on the page, including room for the outline on both sides;
    // advance is how far the pen moves, which is less than width.
    std::string utf8;
    unsigned code = 0;
    int x = 0, width = 0, advance = 0;
};

// The characters are ASCII: digits and the few marks numbers are shown with.
std::vector<Glyph> glyphsOf(const std::string& chars) {
    std::vector<Glyph> glyphs;
    for (unsigned char c : chars) {
        // Bytes outside printable ASCII are dropped without an error, including each byte of a
        // multi-byte UTF-8 character. Repeated characters are kept and get a cell each.
        if (c >= 0x20 && c < 0x7F) {
            Glyph g;
            g.utf8 = std::string(1, static_cast<char>(c));
            g.code = c;
            glyphs.push_back(g);
        }
    }
    return glyphs;
}

std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

std::string bitmapFontPageName(const std::string& fontName) {
    // Only the extension is replaced, so a folder in the name survives: "a/b.fnt" gives
    // "a/b_0.png".
    const auto dot = fontName.rfind('.');
    return (dot == std::string::npos ? fontName : fontName.substr(0, dot)) + "_0.png";
}

bool writeBitmapFont(const art::ArtEntry& entry, const std::string& outDir, std::string& error) {
    TextStyle style;
    if (!namedColour(entry.param("fill", "white"), style.colour) ||
        !namedColour(entry.param("outline", "darkbrown"), style.outlineColour)) {
        error = "unknown fill or outline colour";
        return false;
    }
    std::vector<Glyph> glyphs = glyphsOf(entry.param("chars", "0123456789:-+/, "));
    if (glyphs.empty()) {
        error = "no characters to draw";
        return false;
    }
    const int lineHeight = entry.height;
    style.px = lineHeight * 0.8;
    // A line height of 40 gives 32 px glyphs and an outline of round(3.2) = 3; small fonts keep at
    // least 2.
    style.outline = std::max(2.0, std::round(lineHeight * 0.08));
    style.family = "Liberation Sans";
    const int pad = static_cast<int>(style.outline);

    Canvas probe(4, 4);
    int x = 1, baseline = 0;
    for (auto& g : glyphs) {
        PangoLayout* layout = createLayout(probe.cr(), g.utf8, style);
        PangoRectangle logical;
        pango_layout_get_pixel_extents(layout, nullptr, &logical);
        baseline = pango_layout_get_baseline(layout) / PANGO_SCALE;
        g_object_unref(layout);
        // With a pad of 3, a glyph 18 wide advances 21 but fills a cell of 24, so neighbouring
        // outlines overlap by one pad. The next cell starts 26 further on, leaving a two-pixel gap
        // on the page.
        g.advance = logical.width + pad;
        g.width = logical.width + 2 * pad;
        g.x = x;
        x += g.width + 2;
    }
    const int pageWidth = x + 1, pageHeight = lineHeight + 2;
    const int top = std::max(0, (lineHeight - static_cast<int>(style.px * 1.15)) / 2);

    Canvas page(pageWidth, pageHeight);
    for (const auto& g : glyphs) {
        // A blank has no ink, but its cell and char line stay because the advance is needed.
        if (g.utf8 == " ") {
            continue;
        }
        PangoLayout* layout = createLayout(page.cr(), g.utf8, style);
        cairo_t* cr = page.cr();
        // Starting one pad inside the cell leaves room for the left half of the stroke, which is
        // why xoffset can be 0 below.
        cairo_move_to(cr, g.x + pad, 1 + top);
        pango_cairo_layout_path(cr, layout);
        setColor(cr, style.outlineColour);
        cairo_set_line_width(cr, style.outline * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        setColor(cr, style.colour);
        cairo_fill(cr);
        g_object_unref(layout);
    }
    const std::string pageName = bitmapFontPageName(entry.name);
    if (!page.save(outDir + "/" + pageName, error)) {
        return false;
    }
    // The .fnt lies in the same folder as its page, so it refers to the page without any folder.
    const auto slash = pageName.rfind('/');
    const std::string pageFile = slash == std::string::npos ? pageName : pageName.substr(slash + 1);

    std::ostringstream fnt;
    fnt << "info face=\"" << baseName(entry.name) << "\" size=" << static_cast<int>(style.px)
        << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0"
        << " spacing=2,2 outline=" << pad << "\n";
    fnt << "common lineHeight=" << lineHeight << " base=" << (1 + top + baseline)
        << " scaleW=" << pageWidth << " scaleH=" << pageHeight
        << " pages=1 packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n";
    fnt << "page id=0 file=\"" << pageFile << "\"\n";
    fnt << "chars count=" << glyphs.size() << "\n";
    for (const auto& g : glyphs) {
        fnt << "char id=" << g.code << " x=" << g.x << " y=1 width=" << g.width
            << " height=" << lineHeight << " xoffset=0 yoffset=0 xadvance=" << g.advance
            << " page=0 chnl=15\n";
    }
    const std::string path = outDir + "/" + entry.name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << fnt.str();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace artgen
