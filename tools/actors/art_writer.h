#pragma once

#include <functional>
#include <string>

typedef struct _cairo cairo_t;

namespace actorart {

// Draws frame `index` of `count` into a cleared frame-sized context (y down, pixels).
using FrameDrawer = std::function<void(cairo_t* cr, int index, int count)>;

struct SkeletonSpec {
    std::string folder;  // relative to the output root, e.g. "chara/pomuta/pomuta1"
    std::string name;    // file stem and animation name
    int frameWidth = 0;  // picture pixels of one frame
    int frameHeight = 0;
    double unitsPerPixel = 1;  // the skeleton's design size is frame size x this
    double originX = 0;        // the skeleton's origin in design units from its lower left
    double originY = 0;
    int frames = 4;
    double fps = 6;
};

// Writes <folder>/<name>.png (the frames side by side), .atlas and .json in our skeleton format.
bool writeSkeleton(const std::string& root, const SkeletonSpec& sheet, const FrameDrawer& draw);

// Writes a PNG picture drawn at width x height.
bool writePicture(const std::string& root, const std::string& name, int width, int height,
                  const std::function<void(cairo_t*)>& draw);

bool writeText(const std::string& root, const std::string& name, const std::string& text);

}  // namespace actorart
