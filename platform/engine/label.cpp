/*
 * Creates labels and keeps their content size in step with text, font and dimensions. The
 * factories fill the fields, the setters that affect the measure change them, and both then run
 * relayout(), which measures bitmap text line by line or stores a pango layout for system text.
 * Painting is left to the canvas.
 */
#include "engine/label.h"

#include "engine/bitmap_font.h"
#include "engine/canvas.h"
#include "engine/image_info.h"

namespace engine {

Label::Label() {
    setAnchorPoint({0.5f, 0.5f});
}

Label::~Label() = default;

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName,
                                   float fontSize, Size dimensions, TextHAlign hAlign,
                                   TextVAlign vAlign) {
    auto* l = autoreleased(new Label());
    l->text_ = text;
    l->fontName_ = fontName;
    l->fontSize_ = fontSize;
    l->dimensions_ = dimensions;
    l->hAlign_ = hAlign;
    l->vAlign_ = vAlign;
    l->relayout();
    return l;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text,
                               TextHAlign hAlign) {
    auto* l = autoreleased(new Label());
    l->fntFile_ = fntFile;
    l->text_ = text;
    l->hAlign_ = hAlign;
    l->font_ = BitmapFontCache::shared().get(fntFile);
    // The returned size is dropped: the call caches the page's size, or logs that the page cannot
    // be read, as soon as the label is made.
    if (l->font_)
        ImageInfo::shared().sizeOf(l->font_->page);
    l->relayout();
    return l;
}

void Label::setString(const std::string& text) {
    if (text == text_)
        return;
    text_ = text;
    markChanged();
    relayout();
}

void Label::setDimensions(Size d) {
    if (d == dimensions_)
        return;
    dimensions_ = d;
    markChanged();
    relayout();
}

void Label::setHAlign(TextHAlign a) {
    if (a == hAlign_)
        return;
    hAlign_ = a;
    markChanged();
    relayout();
}

void Label::setTextColor(Color4B c) {
    setColor({c.r, c.g, c.b});
    setOpacity(c.a);
}

void Label::relayout() {
    if (isBitmapFont()) {
        // Without a font nothing can be measured, so text takes the placeholder's size, the box
        // drawBitmapLabel() then fills.
        if (!font_) {
            setContentSize(text_.empty() ? Size{} : kPlaceholderSize);
            return;
        }
        float width = 0;
        const auto lines = splitLines(utf8ToUtf32(text_));
        for (const auto& line : lines) width = std::max(width, font_->lineWidth(line));
        // Three lines at a lineHeight of 20 make a height of 60; empty text gets 0 whatever
        // splitLines() returns for it.
        setContentSize({width, text_.empty() ? 0 : font_->lineHeight * lines.size()});
        return;
    }
    // Kept for drawing: laying out Japanese text costs more than painting it.
    textLayout_ = Fonts::shared().layout(text_, fontName_, fontSize_, dimensions_.width, hAlign_);
    const Size measured = textLayout_->size;
    // Each given dimension replaces the measured one on its own axis: text measuring 80 by 20 with
    // dimensions {100, 0} gets 100 by 20.
    Size size = measured;
    if (dimensions_.width > 0)
        size.width = dimensions_.width;
    if (dimensions_.height > 0)
        size.height = dimensions_.height;
    setContentSize(size);
}

void Label::draw(Canvas& canvas) const {
    if (!text_.empty())
        canvas.drawLabel(*this);
}

}  // namespace engine
