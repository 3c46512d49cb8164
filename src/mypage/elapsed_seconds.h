#pragma once

#include <optional>

namespace mypage {

// Whole seconds from `from` to `to` with both instants cut to whole seconds, as the stored reply
// and talk times are compared; nullopt when either is not an instant any clock could give (a
// damaged store value), so no caller converts an impossible double.
std::optional<long long> elapsedWholeSeconds(double from, double to);

}  // namespace mypage
