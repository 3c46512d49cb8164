// Labels: system text laid out by pango, bitmap fonts glyph by glyph from their page.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <vector>

#include "engine/bitmap_font.h"
#include "engine/fonts.h"
#include "engine/label.h"
#include "engine/renderer.h"

namespace engine {

void Renderer::drawLabel(const Label& label) {
    if (!cr_ || !enterNodeSpace(label))
        return;
    const double alpha = label.opacity() / 255.0;
    if (alpha <= 0 || label.string().empty())
        return;
    if (label.isBitmapFont())
        drawBitmapLabel(label, alpha);
    else
        drawSystemLabel(label, alpha);
}

void Renderer::drawSystemLabel(const Label& label, double alpha) {
    const TextLayout* laid = label.textLayout();
    if (!laid || !laid->layout)
        return;
    const Size box = label.contentSize();
    const Size text = laid->size;
    double x = 0, y = 0;
    // With a wrap width pango aligns the lines itself; otherwise align the block in the box.
    if (label.dimensions().width <= 0) {
        if (label.hAlign() == TextHAlign::Center)
            x = (box.width - text.width) / 2;
        if (label.hAlign() == TextHAlign::Right)
            x = box.width - text.width;
    }
    if (label.vAlign() == TextVAlign::Center)
        y = (box.height - text.height) / 2;
    if (label.vAlign() == TextVAlign::Bottom)
        y = box.height - text.height;

    const Color3B c = label.color();
    cairo_save(cr_);
    // Text runs down the page: flip to y-down from the box's top edge.
    cairo_translate(cr_, 0, box.height);
    cairo_scale(cr_, 1, -1);
    if (measuring_) {
        const int* ink = laid->ink;
        const int* logical = laid->logical;
        // Hinting moves glyph edges by up to a pixel from where the extents put them.
        touch(x + ink[0], y + ink[1], ink[2], ink[3], 2);
        touch(x + logical[0], y + logical[1], logical[2], logical[3], 2);
        cairo_restore(cr_);
        return;
    }
    cairo_move_to(cr_, x, y);
    cairo_set_source_rgba(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
    if (laid->plainGlyphs)
        showGlyphs(*laid);
    else
        pango_cairo_show_layout(cr_, laid->layout);
    cairo_restore(cr_);
}

void Renderer::showGlyphs(const TextLayout& laid) {
    // Where pango would start: the current point as cairo gives it back, rounded through its
    // fixed-point device space, and every position from it in the same arithmetic as pango's.
    double ox = 0, oy = 0;
    cairo_get_current_point(cr_, &ox, &oy);
    thread_local std::vector<cairo_glyph_t> glyphs;
    for (const TextLayout::Run& run : laid.runs) {
        if (run.count == 0)
            continue;
        const double baseX = ox + static_cast<double>(run.x) / PANGO_SCALE;
        const double baseY = oy + static_cast<double>(run.y) / PANGO_SCALE;
        glyphs.resize(run.count);
        for (size_t i = 0; i < run.count; ++i) {
            const TextLayout::Glyph& g = laid.glyphs[run.first + i];
            glyphs[i].index = g.index;
            glyphs[i].x = baseX + static_cast<double>(g.x) / PANGO_SCALE;
            glyphs[i].y = g.y == 0 ? baseY : baseY + static_cast<double>(g.y) / PANGO_SCALE;
        }
        cairo_set_scaled_font(cr_, run.font);
        cairo_show_glyphs(cr_, glyphs.data(), static_cast<int>(run.count));
    }
}

void Renderer::drawBitmapLabel(const Label& label, double alpha) {
    const Size box = label.contentSize();
    const auto font = label.bitmapFont();
    const Picture* page = font ? picture(font->page, label.color()) : nullptr;
    if (!page) {
        drawPlaceholder({0, 0, box.width, box.height}, alpha);
        return;
    }
    const auto lines = splitLines(utf8ToUtf32(label.string()));
    for (size_t i = 0; i < lines.size(); ++i) {
        const float width = font->lineWidth(lines[i]);
        float pen = 0;
        if (label.hAlign() == TextHAlign::Center)
            pen = (box.width - width) / 2;
        if (label.hAlign() == TextHAlign::Right)
            pen = box.width - width;
        const float top = box.height - static_cast<float>(i) * font->lineHeight;
        for (char32_t ch : lines[i]) {
            const BitmapFont::Glyph* g = font->glyph(ch);
            if (!g)
                continue;
            const Rect& src = g->source;
            if (!src.empty())
                paint(*page, src,
                      {pen + g->xOffset, top - g->yOffset - src.size.height, src.size.width,
                       src.size.height},
                      alpha);
            pen += g->xAdvance;
        }
    }
}

}  // namespace engine
