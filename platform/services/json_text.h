#pragma once

#include <string>
#include <string_view>

#include <picojson.h>

namespace services {

// A JSON string literal, quotes included; the text is UTF-8 and passes through unescaped apart
// from what JSON requires.
std::string jsonString(std::string_view text);

// The shortest text that reads back as the same double ("3", "12.9", "-0.5"); JSON has no
// infinities, so those become null.
std::string jsonNumber(double value);

// A whole JSON value with our number form (picojson's own prints 12.9 as 12.900000000000000355).
std::string jsonSerialize(const picojson::value& value);

}  // namespace services
