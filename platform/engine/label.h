#pragma once

#include <memory>
#include <string>

#include "engine/fonts.h"
#include "engine/node.h"

namespace engine {

struct BitmapFont;

// Text in a system font (laid out by pango) or a bitmap font (.fnt). The content size is the
// measured text, or the given dimensions for a system-font label that has them (text wraps to
// their width). The node's colour is the text colour.
class Label : public Node {
  public:
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName,
                                       float fontSize, Size dimensions = {},
                                       TextHAlign hAlign = TextHAlign::Left,
                                       TextVAlign vAlign = TextVAlign::Top);
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlign hAlign = TextHAlign::Left);
    ~Label() override;
    std::string className() const override { return "Label"; }

    void setString(const std::string& text);
    const std::string& string() const { return text_; }
    bool isBitmapFont() const { return !fntFile_.empty(); }
    const std::string& fontName() const { return fontName_; }
    const std::string& fntFile() const { return fntFile_; }
    float fontSize() const { return fontSize_; }
    Size dimensions() const { return dimensions_; }
    void setDimensions(Size d);
    TextHAlign hAlign() const { return hAlign_; }
    TextVAlign vAlign() const { return vAlign_; }
    void setHAlign(TextHAlign a);
    void setVAlign(TextVAlign a) { assign(vAlign_, a); }
    void setTextColor(Color4B c);
    std::shared_ptr<BitmapFont> bitmapFont() const { return font_; }
    // The system-font text laid out, as measured and as drawn; null for a bitmap font.
    PangoLayout* layout() const { return textLayout_ ? textLayout_->layout : nullptr; }
    // The same with its measures; null for a bitmap font.
    const TextLayout* textLayout() const { return textLayout_.get(); }
    void draw(Canvas& canvas) const override;

  private:
    Label();
    void relayout();
    std::string text_;
    std::string fontName_;
    std::string fntFile_;
    float fontSize_ = 0;
    Size dimensions_;
    TextHAlign hAlign_ = TextHAlign::Left;
    TextVAlign vAlign_ = TextVAlign::Top;
    std::shared_ptr<BitmapFont> font_;
    // Shared with other labels showing the same text in the same font, size, width and alignment.
    std::shared_ptr<const TextLayout> textLayout_;
};

}  // namespace engine
