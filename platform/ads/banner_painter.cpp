/*
 * Paints the well-formed banner views onto a finished frame with cairo, in the order they were
 * opened, so a later one covers an earlier one. The list comes from the shared AdNetworks, and
 * each view's own density scales its border, text and offsets.
 */
#include "ads/banner_painter.h"

#include <cairo.h>

#include "ads/ad_networks.h"
#include "engine/renderer.h"

namespace ads {
namespace {
// The network's own look is not ours to copy: a white card with a green rule and its name.
void paintOne(cairo_t* cr, const engine::Rect& r, float density) {
    cairo_rectangle(cr, r.minX(), r.minY(), r.size.width, r.size.height);
    cairo_set_source_rgb(cr, 0.97, 0.97, 0.95);
    // The path is kept so that the stroke below can outline the same rectangle.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.20, 0.60, 0.30);
    cairo_set_line_width(cr, density);
    cairo_stroke(cr);
    cairo_rectangle(cr, r.minX(), r.minY(), 6.0 * density, r.size.height);
    cairo_fill(cr);

    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 14.0 * density);
    cairo_move_to(cr, r.minX() + 14.0 * density, r.midY() + 5.0 * density);
    cairo_show_text(cr, "AD  nend 320x50");
}
}  // namespace

void paintBannerViews(engine::Frame& frame) {
    const auto& views = AdNetworks::shared().bannerViews();
    if (frame.empty() || views.empty())
        return;
    cairo_t* cr = cairo_create(frame.surface());
    for (const BannerView& view : views) {
        if (!view.wellFormed)
            continue;
        cairo_save(cr);
        paintOne(cr, view.frameRect(static_cast<float>(frame.height())), view.density);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    // Completes pending drawing before anything reads the surface's pixels directly.
    cairo_surface_flush(frame.surface());
}

}  // namespace ads
