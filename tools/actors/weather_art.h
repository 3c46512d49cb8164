#pragma once

#include <string>

namespace actorart {

// The back layers' looping skeletons and the front overlays of every weather kind. The backdrop
// pictures themselves come from the art manifest. Returns the number of files that could not be
// written.
int writeWeatherArt(const std::string& root);

// The title's loading animation and the bone award's bone.
int writeExtraArt(const std::string& root);

}  // namespace actorart
