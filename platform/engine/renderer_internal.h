#pragma once

// What the renderer's source files share; nothing outside the renderer includes it.

#include <cmath>

#include "engine/geometry.h"

namespace engine::renderer_detail {

// cairo's own limit on image surfaces.
inline constexpr int kMaxFrameSide = 32767;

// Whether a node with this world transform shows at all: scaled to nothing or placed nowhere
// finite, neither it nor its children draw anything.
inline bool drawable(const Transform& t) {
    const double det = static_cast<double>(t.a) * t.d - static_cast<double>(t.b) * t.c;
    return std::isfinite(det) && std::fabs(det) > 1e-12 && std::isfinite(t.tx) &&
           std::isfinite(t.ty);
}

}  // namespace engine::renderer_detail
