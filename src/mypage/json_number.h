#pragma once

#include <optional>
#include <string>

#include <picojson.h>

namespace mypage {

// A JSON number truncated toward zero, as the replies' integer fields are read; nullopt for a
// value that is not a number or whose whole part does not fit an int, so a hostile reply can never
// reach an undefined conversion.
std::optional<int> truncatedInt(const picojson::value& value);

// Parses a reply that must be one JSON object into `root`; the object, or null with the reason
// ("not JSON (...)", "not a JSON object") in `why`.
const picojson::object* parseJsonObject(const std::string& body, picojson::value& root,
                                        std::string& why);

// The one way a reply is read: `read(object)` when `body` is one JSON object, otherwise
// `refuse(why)` with parseJsonObject's reason. Both return the reply's result type.
template <typename Read, typename Refuse>
auto readJsonObject(const std::string& body, Read&& read, Refuse&& refuse) {
    picojson::value root;
    std::string why;
    const picojson::object* object = parseJsonObject(body, root, why);
    return object ? read(*object) : refuse(why);
}

}  // namespace mypage
