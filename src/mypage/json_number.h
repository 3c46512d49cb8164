#pragma once

#include <optional>

#include <picojson.h>

namespace mypage {

// A JSON number truncated toward zero, as the replies' integer fields are read; nullopt for a
// value that is not a number or whose whole part does not fit an int, so a hostile reply can never
// reach an undefined conversion.
std::optional<int> truncatedInt(const picojson::value& value);

}  // namespace mypage
