#pragma once

#include <string>
#include <vector>

#include "actors/weather_type.h"

// What each weather kind shows, by file name. A kind outside 0 to 5 has none of these.
namespace actors {

// The full-screen picture of the back layer; empty for an unknown kind.
std::string weatherPicture(WeatherType kind);
// The asset folder under bg_anim of kinds 2 to 5 ("rain", "snow", "typhoon", "hail").
std::string weatherFolder(WeatherType kind);
// The back layer's skeleton names in drawing order; each plays its animation of the same name.
std::vector<std::string> weatherSkeletons(WeatherType kind);
std::string weatherSkeletonJson(WeatherType kind, const std::string& name);
std::string weatherSkeletonAtlas(WeatherType kind, const std::string& name);
// The front layer's overlay of kinds 2 to 5; empty for the others.
std::string weatherOverlay(WeatherType kind);

}  // namespace actors
