#pragma once

#include "tools/artgen/figures.h"

// Landscapes behind the dog: the full-screen weather backdrops and the small scenes of the album
// cells and tweet pictures share them.
namespace artgen {

struct SceneryOptions {
    double horizon = 0.55;  // fraction of the height where the ground starts
    bool evening = false;   // the late-overtime scenes are darker
    double detail = 1.0;    // scales sun, clouds, trees and particles
};

// Fills the rectangle (x, y, w, h) with the weather's landscape.
void drawScenery(cairo_t* cr, Weather weather, double x, double y, double w, double h,
                 const SceneryOptions& options);

// The dog's mood in an overtime scene and whether the scene is a rare one, by programme (1-18).
struct SceneMood {
    Weather weather = Weather::Room;
    Mood mood = Mood::Calm;
    bool rare = false;
    bool late = false;  // two hours or more
};
SceneMood sceneForProgramme(int programme);

// The dog in its scene with the weather's effects on it (splashes, snow drifts, hail stones,
// wind lines, rare sparkles), its feet on baseY.
void drawSceneDog(cairo_t* cr, double cx, double baseY, double height, Look look,
                  const SceneMood& scene);

}  // namespace artgen
