#pragma once

#include <string>

#include "engine/geometry.h"

typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

namespace engine {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

// The font map shared by measuring and drawing. It loads our fontconfig file (assets/fonts/
// fonts.conf) so the font names the scenes use map to installed Japanese and Latin fonts.
class Fonts {
  public:
    static Fonts& shared();
    ~Fonts();
    PangoFontMap* fontMap();
    // A layout of `text` in `fontName` at `size` design units, wrapped to `wrapWidth` when it is
    // positive. The caller unrefs it (g_object_unref).
    PangoLayout* createLayout(const std::string& text, const std::string& fontName, float size,
                              float wrapWidth, TextHAlign align);
    // The logical size of a layout in design units.
    static Size layoutSize(PangoLayout* layout);

  private:
    friend class Context;
    Fonts() = default;
    PangoFontMap* map_ = nullptr;
    PangoContext* context_ = nullptr;
};

}  // namespace engine
