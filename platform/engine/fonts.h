#pragma once

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/geometry.h"

typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

namespace engine {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

// Text laid out once, with what measuring and drawing ask of it. Shared by every label that shows
// the same text the same way; nothing changes it after it is made.
struct TextLayout {
    TextLayout() = default;
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    PangoLayout* layout = nullptr;
    // The logical size in design units.
    Size size;
    // Pixel boxes (x, y, width, height from the layout's top left): the ink, and the logical box.
    int ink[4] = {0, 0, 0, 0};
    int logical[4] = {0, 0, 0, 0};

    // The glyphs as pango's cairo renderer would hand them to cairo, run by run, so that drawing
    // skips the renderer's walk over lines, runs and attributes. Positions are in pango units
    // from the layout's origin and become user space the way that renderer computes them.
    struct Glyph {
        unsigned long index;
        int x, y;  // pen position plus the glyph's offsets; y is the offset only
    };
    struct Run {
        cairo_scaled_font_t* font;  // the run's font's own, alive as long as the layout
        int x, y;                   // the run's baseline origin
        size_t first, count;        // its glyphs
    };
    std::vector<Run> runs;
    std::vector<Glyph> glyphs;
    // False where drawing must go through pango itself (a glyph no font has, which pango draws
    // as a box, or a run drawn other than as plain glyphs).
    bool plainGlyphs = false;
};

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
    // The same text laid out and measured, kept for the texts shown most lately: a label that
    // comes back (a table row scrolled into view again, a value shown before) is not shaped anew.
    std::shared_ptr<const TextLayout> layout(const std::string& text, const std::string& fontName,
                                             float size, float wrapWidth, TextHAlign align);
    // How many laid-out texts are kept.
    static constexpr size_t kKeptLayouts = 256;
    size_t keptLayouts() const { return kept_.size(); }

  private:
    friend class Context;
    Fonts() = default;
    struct Key {
        std::string text, fontName;
        float size = 0, wrapWidth = 0;
        TextHAlign align = TextHAlign::Left;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Kept {
        std::shared_ptr<const TextLayout> layout;
        std::list<const Key*>::iterator age;
    };
    PangoFontMap* map_ = nullptr;
    PangoContext* context_ = nullptr;
    std::unordered_map<Key, Kept, KeyHash> kept_;
    // Most lately used first.
    std::list<const Key*> ages_;
};

}  // namespace engine
