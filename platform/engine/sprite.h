#pragma once

#include <string>

#include "engine/node.h"

namespace engine {

// A picture from a file; its content size is the picture's size. A missing picture is logged
// once and drawn as a marked placeholder of kPlaceholderSize.
class Sprite : public Node {
  public:
    static Sprite* create(const std::string& file);
    // A sprite with no picture (content size 0), for containers and touch areas.
    static Sprite* create();
    std::string className() const override { return "Sprite"; }

    void setTexture(const std::string& file);
    const std::string& textureFile() const { return file_; }
    bool isPlaceholder() const { return placeholder_; }
    void draw(Canvas& canvas) const override;

  protected:
    Sprite();

  private:
    std::string file_;
    bool placeholder_ = false;
};

// A picture stretched to a preferred size by its nine slices: corners keep their size, edges
// stretch along one axis, the centre along both.
class Scale9Sprite : public Node {
  public:
    // Cap insets default to the middle third of the picture.
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, Rect capInsets);
    std::string className() const override { return "Scale9Sprite"; }

    void setPreferredSize(Size size) { setContentSize(size); }
    Size preferredSize() const { return contentSize(); }
    const std::string& textureFile() const { return file_; }
    Rect capInsets() const { return insets_; }
    Size originalSize() const { return original_; }
    bool isPlaceholder() const { return placeholder_; }
    void draw(Canvas& canvas) const override;

  private:
    Scale9Sprite();
    std::string file_;
    Rect insets_;
    Size original_;
    bool placeholder_ = false;
};

}  // namespace engine
