#include "mypage/elapsed_seconds.h"

#include <cmath>

namespace mypage {

namespace {

// Far beyond any date a clock gives, far inside what a long long holds.
constexpr double kInstantLimit = 1e15;

std::optional<long long> wholeSeconds(double instant) {
    if (!std::isfinite(instant) || std::fabs(instant) > kInstantLimit)
        return std::nullopt;
    return static_cast<long long>(std::trunc(instant));
}

}  // namespace

std::optional<long long> elapsedWholeSeconds(double from, double to) {
    const auto start = wholeSeconds(from);
    const auto end = wholeSeconds(to);
    if (!start || !end)
        return std::nullopt;
    return *end - *start;
}

}  // namespace mypage
