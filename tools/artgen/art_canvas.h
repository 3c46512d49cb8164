#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>

#include "cairo_kit/cairo_kit.h"

// Drawing helpers shared by every kind of picture: colours of the app's palette, rounded
// shapes with soft outlines, and captions set with pango through the app's font mapping.
namespace artgen {

using cairo_kit::circlePath;
using cairo_kit::ellipsePath;
using cairo_kit::kPi;
using cairo_kit::Rgb;
using cairo_kit::roundRectPath;
using cairo_kit::setColor;

constexpr Rgb hex(unsigned value) {
    return {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0};
}
Rgb mix(Rgb a, Rgb b, double t);  // t = 0 gives a
Rgb darker(Rgb c, double amount = 0.22);
Rgb lighter(Rgb c, double amount = 0.3);

namespace palette {
inline constexpr Rgb cream = hex(0xFFF6E3);
inline constexpr Rgb cream2 = hex(0xF8E6C4);
inline constexpr Rgb paper = hex(0xFFFDF7);
inline constexpr Rgb brown = hex(0x8A5A35);
inline constexpr Rgb darkBrown = hex(0x4E3220);
inline constexpr Rgb dog = hex(0xB9763F);
inline constexpr Rgb dogDark = hex(0x7E4B26);
inline constexpr Rgb muzzle = hex(0xFBE7CC);
inline constexpr Rgb orange = hex(0xF39A2B);
inline constexpr Rgb teal = hex(0x25A69A);
inline constexpr Rgb red = hex(0xE5453A);
inline constexpr Rgb yellow = hex(0xFFD53D);
inline constexpr Rgb blue = hex(0x1D9BF0);
inline constexpr Rgb pink = hex(0xF47FB0);
inline constexpr Rgb grey = hex(0xB5B1AB);
inline constexpr Rgb greyDark = hex(0x85817B);
inline constexpr Rgb white = hex(0xFFFFFF);
inline constexpr Rgb black = hex(0x2A211B);
inline constexpr Rgb gold = hex(0xF2C230);
}  // namespace palette

// A colour by its name in the manifest (orange, teal, red, ...); false for an unknown name.
bool namedColour(const std::string& name, Rgb& out);

// Fills the current path and strokes it with `outline` of `width`, keeping the path.
void fillAndStroke(cairo_t* cr, Rgb fill, Rgb outline, double width);

struct TextStyle {
    double px = 32;  // font size in pixels
    bool bold = true;
    Rgb colour = palette::white;
    double outline = 0;  // stroke width around the glyphs, 0 for none
    Rgb outlineColour = palette::darkBrown;
    std::string family = "HiraKakuProN-W3";
};

// Sets `text` ('\n' breaks lines) centred on (cx, cy), shrunk until it fits in maxWidth x
// maxHeight. Returns the size in pixels it was set at.
double drawText(cairo_t* cr, const std::string& text, double cx, double cy, double maxWidth,
                double maxHeight, TextStyle style);

// A layout of `text` at exactly style.px for cairo context `cr`; the caller unrefs it.
PangoLayout* createLayout(cairo_t* cr, const std::string& text, const TextStyle& style);

// The pango font map that the captions of the calling thread use; set before it draws text.
void setFontMap(PangoFontMap* map);

// An ARGB picture being drawn; written out as PNG or, for ".jpg" names, as JPEG.
class Canvas {
  public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Writes the picture; JPEG for a path ending in ".jpg". False with `error` set on failure.
    bool save(const std::string& path, std::string& error);

  private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

}  // namespace artgen
