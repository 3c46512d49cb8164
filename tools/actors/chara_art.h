#pragma once

#include <string>

namespace actorart {

// Draws every skeleton that the dog's programmes load, for every look, under `root`.
// Returns the number of files that could not be written.
int writeCharaArt(const std::string& root);

}  // namespace actorart
