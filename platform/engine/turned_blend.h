#pragma once

// Drawing a turned (rotated or skewed) picture over the frame through its rectangle's coverage,
// with the pixels cairo gives for a bilinear, edge-padded surface pattern composited OVER through
// an A8 mask. cairo hands such a composite to pixman's general path, which fetches, combines and
// stores in three passes a pixel at a time; one pass here does the same arithmetic at a fraction
// of the cost.

#include <cairo.h>

#include <cstdint>
#include <optional>

namespace engine {

// Where a picture is sampled for each frame pixel, as pixman is told by cairo: a 16.16
// fixed-point matrix from frame pixel centres (shifted by `offsetX`, `offsetY`) to picture
// pixels.
struct PictureSampling {
    int32_t matrix[3][3] = {};
    int offsetX = 0;
    int offsetY = 0;
};

// The sampling cairo sets up for a surface pattern whose device-to-picture matrix is
// `deviceToPicture`, composited over the frame box starting at `boxX`, `boxY` of the given size.
// Nothing where cairo would not use a transformed bilinear pattern (a plain translation) or the
// matrix does not fit pixman's fixed point.
std::optional<PictureSampling> cairoSampling(const cairo_matrix_t& deviceToPicture, int boxX,
                                             int boxY, int boxWidth, int boxHeight);

struct TurnedSource {
    const unsigned char* data = nullptr;  // premultiplied 0xAARRGGBB words
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes
};

struct TurnedTarget {
    unsigned char* data = nullptr;  // 0x00RRGGBB words
    int stride = 0;
    const unsigned char* coverage = nullptr;  // A8, frame pixel for frame pixel
    int coverageStride = 0;
    uint8_t opacity = 255;  // applied to the coverage
};

// Composites the picture over the target's pixels in the box x0..x1, y0..y1 wherever the
// coverage is not zero.
void blendTurned(const TurnedSource& source, const PictureSampling& sampling,
                 const TurnedTarget& target, int x0, int y0, int x1, int y1);

}  // namespace engine
