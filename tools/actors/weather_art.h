#pragma once

#include <string>

namespace actorart {

// The backdrop pictures, the back layers' looping skeletons and the front overlays of every
// weather kind. Returns the number of files that could not be written.
int writeWeatherArt(const std::string& root);

// The title's loading animation and the bone award's bone.
int writeExtraArt(const std::string& root);

}  // namespace actorart
