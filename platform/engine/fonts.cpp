#include "engine/fonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "engine/context.h"
#include "engine/files.h"
#include "engine/log.h"

namespace engine {

Fonts& Fonts::shared() {
    return Context::current().fonts();
}

Fonts::~Fonts() {
    if (context_)
        g_object_unref(context_);
    if (map_)
        g_object_unref(map_);
}

PangoFontMap* Fonts::fontMap() {
    if (map_)
        return map_;
    map_ = pango_cairo_font_map_new();
    const std::string conf = Files::shared().fullPath("fonts/fonts.conf");
    if (!conf.empty() && PANGO_IS_FC_FONT_MAP(map_)) {
        FcConfig* config = FcConfigCreate();
        if (FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(conf.c_str()), FcTrue) &&
            FcConfigBuildFonts(config)) {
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
    fontMap();
    PangoLayout* layout = pango_layout_new(context_);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, fontName.empty() ? "sans-serif" : fontName.c_str());
    pango_font_description_set_absolute_size(desc, static_cast<double>(size) * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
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

}  // namespace engine
