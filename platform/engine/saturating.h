#pragma once

#include <climits>

namespace engine {

// Sums of stored or served numbers (running totals, bone points): the store keeps ints, and a sum
// past their range stays at the nearest end instead of wrapping to the other sign.
inline int saturatingAdd(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? INT_MAX : INT_MIN;
}

}  // namespace engine
