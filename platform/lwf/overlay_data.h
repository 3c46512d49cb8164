#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace lwf {

enum class ParticleKind { Rain, Snow, Hail, Streak };

// One population of particles that cross the stage for ever.
struct ParticleLayer {
    ParticleKind kind = ParticleKind::Rain;
    int count = 0;
    // Design units per second along the direction of travel (down for rain, snow and hail,
    // rightwards for streaks).
    float speed = 0;
    // Sideways drift in design units per second (wind); positive is to the right, or upwards for
    // streaks.
    float drift = 0;
    // Snow sways sideways by this many design units.
    float sway = 0;
    engine::Size size{4, 4};
    engine::Color4B color{255, 255, 255, 255};
    // A picture drawn per particle instead of a filled rectangle (for round flakes, hail stones,
    // slanted drops); a name beside the overlay file.
    std::string picture;
    uint32_t seed = 1;
};

// An overlay (.lwf, JSON):
//   {"stage": {"width": 640, "height": 1400},
//    "layers": [{"kind": "rain", "count": 90, "speed": 1100, "drift": -60,
//                "size": [3, 34], "color": [200, 220, 255, 170], "seed": 11,
//                "picture": "drop.png"}]}
// `kind` is one of rain, snow, hail, streak.
struct OverlayData {
    engine::Size stage;
    std::vector<ParticleLayer> layers;
};

std::optional<OverlayData> parseOverlay(const std::string& text, const std::string& overlayName,
                                        std::string& error);

// Where particle `index` of a layer is at `time` seconds, with (0, 0) at the stage's top left and
// y growing downwards, as the stage is authored. A pure function of its arguments, so that an
// overlay looks the same whenever it is shown at the same moment.
engine::Vec2 particlePosition(const ParticleLayer& layer, engine::Size stage, int index,
                              double time);

}  // namespace lwf
