/*
 * Supplies the colours, captions and picture surface that the art is drawn with. Captions go
 * through pango layouts, made from the calling thread's context if setFontMap gave it one and from
 * cairo's default font map otherwise. createLayout sets text at an exact size for callers that
 * place it themselves, while drawText shrinks, centres and paints it. Canvas owns the cairo
 * surface that this drawing lands on, and save encodes it by the path's ending.
 */
#include "tools/artgen/art_canvas.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace artgen {

namespace {
// Pango font maps must not be shared between threads, so each drawing thread sets its own.
thread_local PangoContext* context = nullptr;
}  // namespace

Rgb mix(Rgb a, Rgb b, double t) {
    // t is not clamped, so values outside 0..1 extrapolate beyond the two colours. darker at its
    // default of 0.22 scales a channel of 1.0 to 0.78.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb darker(Rgb c, double amount) {
    return mix(c, {0, 0, 0}, amount);
}
Rgb lighter(Rgb c, double amount) {
    return mix(c, {1, 1, 1}, amount);
}

bool namedColour(const std::string& name, Rgb& out) {
    // The keys are case-sensitive and not the full palette: dog, dogDark, muzzle and greyDark have
    // no name here. An unknown name leaves `out` untouched.
    static const std::map<std::string, Rgb> names = {
        {"cream", palette::cream},         {"cream2", palette::cream2},
        {"paper", palette::paper},         {"brown", palette::brown},
        {"darkbrown", palette::darkBrown}, {"orange", palette::orange},
        {"teal", palette::teal},           {"red", palette::red},
        {"yellow", palette::yellow},       {"blue", palette::blue},
        {"pink", palette::pink},           {"grey", palette::grey},
        {"white", palette::white},         {"black", palette::black},
        {"gold", palette::gold},
    };
    const auto it = names.find(name);
    if (it == names.end()) {
        return false;
    }
    out = it->second;
    return true;
}

void fillAndStroke(cairo_t* cr, Rgb fill, Rgb outline, double width) {
    setColor(cr, fill);
    cairo_fill_preserve(cr);
    if (width > 0) {
        setColor(cr, outline);
        cairo_set_line_width(cr, width);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    // The path is empty on return, so the caller's next shape does not join this one; a caller
    // that needs the path again must rebuild it.
    cairo_new_path(cr);
}

void setFontMap(PangoFontMap* map) {
    // The thread owns one reference to its context, released here before it is replaced. Passing
    // null drops the context and returns the thread to cairo's default font map, which also serves
    // as cleanup before a thread ends.
    if (context != nullptr) {
        g_object_unref(context);
        context = nullptr;
    }
    if (map != nullptr) {
        context = pango_font_map_create_context(map);
    }
}

namespace {
// Latin captions ("ON", "BGM OFF") read better in the Latin face than in the Japanese one's
// narrow half-width letters.
std::string familyFor(const std::string& text, const TextStyle& style) {
    // The Latin face is substituted only while the style still has the default family; a family
    // the caller chose is kept.
    if (style.family != TextStyle().family) {
        return style.family;
    }
    for (unsigned char c : text) {
        // In UTF-8 each byte of a non-ASCII character is 0x80 or more, so a single such character
        // keeps the whole caption in the default face.
        if (c >= 0x80) {
            return style.family;
        }
    }
    return "Liberation Sans";
}
}  // namespace

PangoLayout* createLayout(cairo_t* cr, const std::string& text, const TextStyle& style) {
    PangoLayout* layout =
        context != nullptr ? pango_layout_new(context) : pango_cairo_create_layout(cr);
    // The context may last used another cairo target, so it takes on this one's transformation and
    // font options. The layout must then be told, or it could keep measurements made under the old
    // settings.
    pango_cairo_update_context(cr, pango_layout_get_context(layout));
    pango_layout_context_changed(layout);
    pango_layout_set_text(layout, text.c_str(), -1);
    PangoFontDescription* desc = pango_font_description_from_string(familyFor(text, style).c_str());
    pango_font_description_set_absolute_size(desc, style.px * PANGO_SCALE);
    pango_font_description_set_weight(desc, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    return layout;
}

double drawText(cairo_t* cr, const std::string& text, double cx, double cy, double maxWidth,
                double maxHeight, TextStyle style) {
    if (text.empty()) {
        return 0;
    }
    PangoLayout* layout =
        context != nullptr ? pango_layout_new(context) : pango_cairo_create_layout(cr);
    pango_layout_set_text(layout, text.c_str(), -1);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    double px = style.px;
    int w = 0, h = 0;
    // Each try sets the font, measures, and cuts the size by 8% if the text is too big. Shrinking
    // stops once the size is below 6 px even if the text still does not fit: from 32 px that takes
    // 21 cuts. The outline keeps its width while the glyphs shrink.
    for (int tries = 0; tries < 40; ++tries) {
        PangoFontDescription* desc =
            pango_font_description_from_string(familyFor(text, style).c_str());
        pango_font_description_set_absolute_size(desc, px * PANGO_SCALE);
        pango_font_description_set_weight(desc,
                                          style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description(layout, desc);
        pango_font_description_free(desc);
        pango_layout_get_pixel_size(layout, &w, &h);
        if ((w + style.outline * 2 <= maxWidth && h <= maxHeight) || px < 6) {
            break;
        }
        px *= 0.92;
    }
    // Matching the context to `cr` can change the glyph metrics, so the text is measured again and
    // centred by the new size.
    pango_cairo_update_context(cr, pango_layout_get_context(layout));
    pango_layout_context_changed(layout);
    pango_layout_get_pixel_size(layout, &w, &h);
    cairo_save(cr);
    cairo_move_to(cr, cx - w / 2.0, cy - h / 2.0);
    pango_cairo_layout_path(cr, layout);
    if (style.outline > 0) {
        setColor(cr, style.outlineColour);
        // The stroke straddles the glyph edge and the fill painted afterwards hides its inner
        // half, so doubling the width leaves style.outline pixels visible outside.
        cairo_set_line_width(cr, style.outline * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    setColor(cr, style.colour);
    cairo_fill(cr);
    cairo_restore(cr);
    g_object_unref(layout);
    return px;
}

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

bool Canvas::save(const std::string& path, std::string& error) {
    // Pending drawing must reach the pixel buffer before it is read directly below.
    cairo_surface_flush(surface_);
    // The match is case-sensitive, so ".JPG" is written as PNG. Neither encoder creates folders;
    // the target folder must exist already.
    const bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
    if (!jpeg) {
        const cairo_status_t status = cairo_surface_write_to_png(surface_, path.c_str());
        if (status != CAIRO_STATUS_SUCCESS) {
            error = std::string("cannot write ") + path + ": " + cairo_status_to_string(status);
            return false;
        }
        return true;
    }
    // JPEG has no alpha: composite over white so uncovered pixels do not turn black.
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    // Rows are stepped by cairo's stride, in bytes, rather than by a width worked out here.
    const int stride = cairo_image_surface_get_stride(surface_);
    std::vector<unsigned char> rgb(static_cast<size_t>(width_) * height_ * 3);
    for (int y = 0; y < height_; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width_; ++x) {
            const uint32_t p = row[x];
            const unsigned a = p >> 24;
            unsigned char* out = &rgb[(static_cast<size_t>(y) * width_ + x) * 3];
            // Cairo stores colours already multiplied by alpha, so adding 255 - a completes the
            // blend over white. A channel of 64 at alpha 128 becomes 64 + 127 = 191, and an empty
            // pixel becomes 255. The sum stays within a byte because a premultiplied channel does
            // not exceed its alpha.
            out[0] = static_cast<unsigned char>(((p >> 16) & 0xFF) + (255 - a));
            out[1] = static_cast<unsigned char>(((p >> 8) & 0xFF) + (255 - a));
            out[2] = static_cast<unsigned char>((p & 0xFF) + (255 - a));
        }
    }
    // The writer returns 0 on failure and gives no reason, so the message holds only the path,
    // unlike the PNG branch with its cairo status.
    if (stbi_write_jpg(path.c_str(), width_, height_, 3, rgb.data(), 90) == 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace artgen
