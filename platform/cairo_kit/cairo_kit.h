#pragma once

#include <cairo.h>

#include <algorithm>

// The cairo shape helpers that the art tools and the desktop's overlays share: one π, one
// colour type, and paths that only add themselves to the current path (the caller fills or
// strokes). Header-only, so that each program compiles it with its own options: the art tools
// run optimised and unsanitised in every build.
namespace cairo_kit {

inline constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r = 0, g = 0, b = 0;
};

inline void setColor(cairo_t* cr, Rgb c, double alpha = 1) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// A rectangle with corners of radius `r`, which shrinks to half the shorter side.
inline void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

inline void circlePath(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_close_path(cr);
}

namespace detail {
inline void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, bool close) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    if (close)
        cairo_close_path(cr);
    cairo_restore(cr);
}
}  // namespace detail

inline void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    detail::ellipse(cr, cx, cy, rx, ry, true);
}

// The same ellipse left open where it starts, at angle 0: a stroke ends there in the line's caps
// rather than in a join. The actor art's soft round outlines are drawn so.
inline void openEllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    detail::ellipse(cr, cx, cy, rx, ry, false);
}

}  // namespace cairo_kit
