#pragma once

#include <string>
#include <unordered_map>

#include "engine/canvas.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace actorgallery {

// A small cairo canvas for the gallery alone: pictures and filled rectangles, which is all the
// dog and the weather draw. The engine's own renderer was not on main when the gallery was
// written; labels and nine-slices are not drawn here.
class GalleryCanvas : public engine::Canvas {
  public:
    // A frame of `designSize` drawn at `scale` pixels per design unit.
    GalleryCanvas(engine::Size designSize, double scale);
    ~GalleryCanvas() override;
    GalleryCanvas(const GalleryCanvas&) = delete;
    GalleryCanvas& operator=(const GalleryCanvas&) = delete;

    // Clears to black and draws `root` and its visible subtree in draw order.
    void render(const engine::Node& root);
    bool writePng(const std::string& path) const;
    cairo_surface_t* surface() const { return surface_; }
    // Pictures that could not be found or decoded while drawing.
    int missingPictures() const { return missing_; }

    void drawPicture(const engine::Node& node, const std::string& file, const engine::Rect& dest,
                     const engine::Rect& source = {}) override;
    void drawNineSlice(const engine::Scale9Sprite&) override {}
    void fillRect(const engine::Node& node, const engine::Rect& rect,
                  engine::Color4B color) override;
    void drawLabel(const engine::Label&) override {}

  private:
    void visit(const engine::Node& node);
    void enterNodeSpace(const engine::Node& node);
    cairo_surface_t* picture(const std::string& file);

    engine::Size design_;
    double scale_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
    std::unordered_map<std::string, cairo_surface_t*> pictures_;
    int missing_ = 0;
};

}  // namespace actorgallery
