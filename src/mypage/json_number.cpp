#include "mypage/json_number.h"

#include <cmath>
#include <limits>

namespace mypage {

std::optional<int> truncatedInt(const picojson::value& value) {
    if (!value.is<double>())
        return std::nullopt;
    const double whole = std::trunc(value.get<double>());
    if (!std::isfinite(whole) || whole < std::numeric_limits<int>::min() ||
        whole > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(whole);
}

}  // namespace mypage
