/*
 * Lays out text with pango on one lazily created font map and keeps recent results for reuse. A
 * lookup that misses builds a pango layout, measures it, flattens it into glyph runs where plain
 * drawing suffices, and hands it out as a shared immutable object. The hash map finds a kept
 * layout by its text and style, while a list of pointers to the map's own keys records how lately
 * each was used. The two must change together.
 */
#include "engine/fonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>

#include "engine/context.h"
#include "engine/files.h"
#include "engine/log.h"

namespace engine {

Fonts& Fonts::shared() {
    return Context::current().fonts();
}

TextLayout::~TextLayout() {
    if (layout)
        g_object_unref(layout);
}

Fonts::~Fonts() {
    // Kept layouts go first, while the context and font map they were made from still exist.
    kept_.clear();
    if (context_)
        g_object_unref(context_);
    if (map_)
        g_object_unref(map_);
}

PangoFontMap* Fonts::fontMap() {
    // The context is created along with the map, so a set map_ also means a set context_.
    if (map_)
        return map_;
    map_ = pango_cairo_font_map_new();
    const std::string conf = Files::shared().fullPath("fonts/fonts.conf");
    if (!conf.empty() && PANGO_IS_FC_FONT_MAP(map_)) {
        FcConfig* config = FcConfigCreate();
        if (FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(conf.c_str()), FcTrue) &&
            FcConfigBuildFonts(config)) {
            // The font map takes its own reference to the configuration, so the FcConfigDestroy
            // below gives up only ours.
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map_), config);
        } else {
            log("fonts: cannot load %s; using the system font configuration", conf.c_str());
        }
        FcConfigDestroy(config);
    }
    // Design units are our pixels: one unit per point at 72 dpi.
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map_), 72.0);
    context_ = pango_font_map_create_context(map_);
    return map_;
}

PangoLayout* Fonts::createLayout(const std::string& text, const std::string& fontName, float size,
                                 float wrapWidth, TextHAlign align) {
    // Called for its side effect: context_ is null until fontMap() has run once.
    fontMap();
    PangoLayout* layout = pango_layout_new(context_);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, fontName.empty() ? "sans-serif" : fontName.c_str());
    // An absolute size bypasses the resolution; pango counts 1024 units to one design unit, so
    // size 24 becomes 24576.
    pango_font_description_set_absolute_size(desc, static_cast<double>(size) * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    // With no width set, lines break only at the text's own line breaks.
    if (wrapWidth > 0) {
        pango_layout_set_width(layout, static_cast<int>(wrapWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(layout, align == TextHAlign::Left     ? PANGO_ALIGN_LEFT
                                       : align == TextHAlign::Center ? PANGO_ALIGN_CENTER
                                                                     : PANGO_ALIGN_RIGHT);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    return layout;
}

Size Fonts::layoutSize(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return {static_cast<float>(logical.width) / PANGO_SCALE,
            static_cast<float>(logical.height) / PANGO_SCALE};
}

namespace {
// What pango's cairo renderer draws for a layout without attributes, as glyph runs: for each line
// its logical x and baseline, for each run of it the pen moved by the run's offsets, for each
// glyph the pen plus its own offsets. False where that renderer would do more than show glyphs.
bool collectGlyphs(TextLayout& t) {
    PangoLayoutIter* iter = pango_layout_get_iter(t.layout);
    bool plain = true;
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        // The line's x already includes the shift from alignment.
        const int lineX = logical.x;
        const int baseline = pango_layout_iter_get_baseline(iter);
        int xOff = 0;
        for (GSList* l = line->runs; l && plain; l = l->next) {
            const auto* run = static_cast<PangoGlyphItem*>(l->data);
            if (run->item->analysis.flags & PANGO_ANALYSIS_FLAG_CENTERED_BASELINE ||
                !PANGO_IS_CAIRO_FONT(run->item->analysis.font)) {
                plain = false;
                break;
            }
            cairo_scaled_font_t* font =
                pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font));
            if (!font || cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
                plain = false;
                break;
            }
            const int width = pango_glyph_string_get_width(run->glyphs);
            xOff += run->start_x_offset;
            TextLayout::Run r{font, lineX + xOff, baseline - run->y_offset, t.glyphs.size(), 0};
            int pen = 0;
            for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
                const PangoGlyphInfo& g = run->glyphs->glyphs[i];
                // An empty glyph draws nothing and is not stored, but its width still moves the
                // pen below.
                if (g.glyph != PANGO_GLYPH_EMPTY) {
                    if (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) {
                        plain = false;
                        break;
                    }
                    t.glyphs.push_back({g.glyph, pen + g.geometry.x_offset, g.geometry.y_offset});
                }
                pen += g.geometry.width;
            }
            // Counted from the vector, not num_glyphs, because empty glyphs were skipped.
            r.count = t.glyphs.size() - r.first;
            t.runs.push_back(r);
            // Runs follow each other along the line: after widths of 10240 and 5120 with no
            // offsets, the third starts at lineX + 15360.
            xOff += width + run->end_x_offset;
        }
    } while (plain && pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    // All or nothing: one unsuitable run discards those already collected, so a partial text is
    // never left behind.
    if (!plain) {
        t.runs.clear();
        t.glyphs.clear();
    }
    return plain;
}
}  // namespace

size_t Fonts::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::string>{}(k.text);
    // Mixing depends on order, so swapping the text and the font name generally gives another
    // hash.
    const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<std::string>{}(k.fontName));
    mix(std::hash<float>{}(k.size));
    mix(std::hash<float>{}(k.wrapWidth));
    mix(static_cast<size_t>(k.align));
    return h;
}

std::shared_ptr<const TextLayout> Fonts::layout(const std::string& text,
                                                const std::string& fontName, float size,
                                                float wrapWidth, TextHAlign align) {
    Key key{text, fontName, size, wrapWidth, align};
    if (auto it = kept_.find(key); it != kept_.end()) {
        // Splicing moves the list node without invalidating iterators, so the stored age stays
        // correct.
        ages_.splice(ages_.begin(), ages_, it->second.age);
        return it->second.layout;
    }
    auto made = std::make_shared<TextLayout>();
    made->layout = createLayout(text, fontName, size, wrapWidth, align);
    made->size = layoutSize(made->layout);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(made->layout, &ink, &logical);
    const int inkBox[4] = {ink.x, ink.y, ink.width, ink.height};
    const int logicalBox[4] = {logical.x, logical.y, logical.width, logical.height};
    std::copy(inkBox, inkBox + 4, made->ink);
    std::copy(logicalBox, logicalBox + 4, made->logical);
    made->plainGlyphs = collectGlyphs(*made);

    // A size that is no number equals no key, not even its own: such a text is not kept.
    if (!std::isfinite(size) || !std::isfinite(wrapWidth))
        return made;
    // Room is made before inserting: at 256 entries the least lately used goes and the new one
    // brings the count back to 256. A label still holding the evicted layout keeps it alive
    // through its shared pointer.
    if (kept_.size() >= kKeptLayouts) {
        // The list's last pointer refers to a key inside the map entry, so it is read before that
        // entry is erased and dropped right after.
        kept_.erase(kept_.find(*ages_.back()));
        ages_.pop_back();
    }
    // The age can be filled in only after insertion, since the list needs the address of the key
    // inside the map. That address survives rehashing, as unordered_map does not move its
    // elements.
    auto [it, inserted] = kept_.emplace(std::move(key), Kept{made, {}});
    ages_.push_front(&it->first);
    it->second.age = ages_.begin();
    return made;
}

}  // namespace engine
