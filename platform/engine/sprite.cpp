/*
 * Picture nodes that look up their image's size when given a file, so layout has a size before
 * drawing, and leave the painting to the canvas.
 */
#include "engine/sprite.h"

#include "engine/canvas.h"
#include "engine/image_info.h"

namespace engine {

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

Sprite* Sprite::create() {
    return autoreleased(new Sprite());
}

Sprite* Sprite::create(const std::string& file) {
    Sprite* s = create();
    s->setTexture(file);
    return s;
}

void Sprite::setTexture(const std::string& file) {
    // A new file needs its own mark because two pictures can share a size; the size is looked up
    // again even for the same name.
    if (file != file_)
        markChanged();
    file_ = file;
    const auto size = ImageInfo::shared().sizeOf(file);
    placeholder_ = !size;
    setContentSize(size.value_or(kPlaceholderSize));
}

void Sprite::draw(Canvas& canvas) const {
    if (file_.empty())
        return;
    canvas.drawPicture(*this, file_, {0, 0, contentSize().width, contentSize().height});
}

Scale9Sprite::Scale9Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    const Size size = ImageInfo::shared().sizeOf(file).value_or(kPlaceholderSize);
    // The insets are the centre slice as origin and size, not four margins: a 90 by 60 picture
    // gives {30, 20, 30, 20}.
    return create(file, {size.width / 3, size.height / 3, size.width / 3, size.height / 3});
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, Rect capInsets) {
    auto* s = autoreleased(new Scale9Sprite());
    s->file_ = file;
    const auto size = ImageInfo::shared().sizeOf(file);
    s->placeholder_ = !size;
    // Kept apart from the content size, which setPreferredSize overwrites.
    s->original_ = size.value_or(kPlaceholderSize);
    s->insets_ = capInsets;
    s->setContentSize(s->original_);
    return s;
}

void Scale9Sprite::draw(Canvas& canvas) const {
    canvas.drawNineSlice(*this);
}

}  // namespace engine
