/*
 * Draws the card of a shown full-screen spot and takes the click that closes it. Both functions go
 * by the shared AdNetworks state: nothing is painted unless a spot is up, and the click clears
 * that state, so the next frame painted has no card.
 */
#include "ads/spot_painter.h"

#include <cairo.h>

#include <algorithm>

#include "ads/ad_networks.h"
#include "engine/renderer.h"

namespace ads {

void paintSpotCard(engine::Frame& frame) {
    const AdNetworks& networks = AdNetworks::shared();
    if (frame.empty() || !networks.spotOnScreen())
        return;
    const double w = frame.width(), h = frame.height();
    // Text, lines and margins scale with the shorter side: on a 640 x 1136 frame a unit is 6.4
    // pixels, so the first line's font size is 38.4.
    const double unit = std::min(w, h) / 100.0;
    cairo_t* cr = cairo_create(frame.surface());
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    // Covers the whole surface, so it has to come before the card or it would dim that too.
    cairo_paint(cr);

    const double cw = w * 0.8, ch = h * 0.6, cx = (w - cw) / 2, cy = (h - ch) / 2;
    cairo_rectangle(cr, cx, cy, cw, ch);
    cairo_set_source_rgb(cr, 0.98, 0.96, 0.90);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.85, 0.35, 0.10);
    cairo_set_line_width(cr, unit);
    cairo_stroke(cr);

    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 6 * unit);
    cairo_move_to(cr, cx + 6 * unit, cy + ch / 2);
    cairo_show_text(cr, "AD  i-mobile full screen");
    cairo_set_font_size(cr, 4 * unit);
    cairo_move_to(cr, cx + 6 * unit, cy + ch / 2 + 8 * unit);
    cairo_show_text(cr, ("spot " + networks.spotOnScreenId()).c_str());

    // The close mark in the card's top-right corner.
    const double m = 8 * unit, mx = cx + cw - m - 2 * unit, my = cy + 2 * unit;
    cairo_set_line_width(cr, unit);
    cairo_move_to(cr, mx, my);
    cairo_line_to(cr, mx + m, my + m);
    cairo_move_to(cr, mx + m, my);
    cairo_line_to(cr, mx, my + m);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(frame.surface());
}

bool clickSpotCard(engine::Vec2) {
    AdNetworks& networks = AdNetworks::shared();
    if (!networks.spotOnScreen())
        return false;
    networks.dismissSpot();
    return true;
}

}  // namespace ads
