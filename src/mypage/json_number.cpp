/*
 * Reads untrusted JSON replies, reporting bad input through empty results instead of converting
 * it.
 */
#include "mypage/json_number.h"

#include <cmath>
#include <limits>

#include "engine/json_read.h"

namespace mypage {

std::optional<int> truncatedInt(const picojson::value& value) {
    if (!value.is<double>())
        return std::nullopt;
    // Truncated before the range test, so 2147483647.9 still fits. The test must precede the cast,
    // which is undefined for values outside int.
    const double whole = std::trunc(value.get<double>());
    if (!std::isfinite(whole) || whole < std::numeric_limits<int>::min() ||
        whole > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(whole);
}

const picojson::object* parseJsonObject(const std::string& body, picojson::value& root,
                                        std::string& why) {
    const std::string error = engine::parseJson(body, root);
    if (!error.empty()) {
        // Only the first line of the parser's error is kept.
        why = "not JSON (" + error.substr(0, error.find('\n')) + ")";
        return nullptr;
    }
    if (!root.is<picojson::object>()) {
        why = "not a JSON object";
        return nullptr;
    }
    // Points into root, so it is valid only while the caller keeps root alive and unchanged.
    return &root.get<picojson::object>();
}

}  // namespace mypage
