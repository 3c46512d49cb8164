#pragma once

#include <cairo.h>

#include <cmath>

#include "cairo_kit/cairo_kit.h"

// Small drawing helpers shared by the actor art: flat fills with a thick soft outline.
namespace actorart {

using cairo_kit::kPi;
using cairo_kit::openEllipsePath;
using cairo_kit::Rgb;
using cairo_kit::roundRectPath;
using cairo_kit::setColor;

inline constexpr Rgb kOutline{0.29, 0.18, 0.09};
inline constexpr Rgb kFur{0.69, 0.45, 0.24};
inline constexpr Rgb kFurDark{0.45, 0.27, 0.13};
inline constexpr Rgb kFurWet{0.50, 0.33, 0.20};
inline constexpr Rgb kCream{0.97, 0.89, 0.76};
inline constexpr Rgb kWhite{1, 1, 1};
inline constexpr Rgb kBlack{0.12, 0.08, 0.06};

// Fills the current path and strokes it with the soft outline.
inline void fillOutline(cairo_t* cr, Rgb fill, double width = 4, Rgb line = kOutline,
                        double alpha = 1) {
    setColor(cr, fill, alpha);
    cairo_fill_preserve(cr);
    setColor(cr, line, alpha);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

inline void strokeLine(cairo_t* cr, Rgb c, double width, double alpha = 1) {
    setColor(cr, c, alpha);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Deterministic pseudo-random numbers for scattering drops and flakes.
inline double hash01(unsigned seed, unsigned i) {
    unsigned long long x = (static_cast<unsigned long long>(seed) << 32) ^ (i * 0x9E3779B9u);
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    return static_cast<double>(x >> 11) / static_cast<double>(1ull << 53);
}

}  // namespace actorart
