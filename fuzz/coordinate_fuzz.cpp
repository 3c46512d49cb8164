// The coordinates a host hands over with a location fix, latitude and longitude as it wrote them
// (split at the first NUL byte; the whole input is tried as either too), and the weather request
// made from a fix that is accepted.
#include <cmath>
#include <string>

#include "fuzz/fuzz_input.h"
#include "mypage/weather_request.h"

namespace {
bool hasDigit(const std::string& s) {
    return s.find_first_of("0123456789") != std::string::npos;
}

// An accepted coordinate is a finite number within its limit, written with a digit and no NUL
// (a NUL would end it on the in-process host's path and not on the JVM's).
void checkOne(const std::string& text, float limit) {
    const auto value = mypage::parseCoordinate(text, limit);
    if (!value)
        return;
    if (!std::isfinite(*value) || std::fabs(*value) > limit || !hasDigit(text) ||
        text.find('\0') != std::string::npos)
        __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const auto [latitude, longitude] = fuzz::twoTexts(data, size);
    const std::string whole = fuzz::text(data, size);
    checkOne(whole, mypage::kLatitudeLimit);
    checkOne(whole, mypage::kLongitudeLimit);
    const auto lat = mypage::parseCoordinate(latitude, mypage::kLatitudeLimit);
    const auto lon = mypage::parseCoordinate(longitude, mypage::kLongitudeLimit);
    checkOne(latitude, mypage::kLatitudeLimit);
    checkOne(longitude, mypage::kLongitudeLimit);
    if (!lat || !lon)
        return 0;
    // The request names the place with six decimals and nothing the host wrote besides.
    const std::string url = mypage::weatherRequestUrl("http://127.0.0.1:1", *lat, *lon, "key");
    const std::string prefix = "http://127.0.0.1:1/data/2.5/weather?lat=";
    if (!url.starts_with(prefix) || !url.ends_with("&APPID=key") || url.size() > prefix.size() + 40)
        __builtin_trap();
    for (size_t i = prefix.size(); i < url.size() - 10; ++i) {
        const char c = url[i];
        if (!(c >= '0' && c <= '9') && c != '.' && c != '-' && c != '&' && c != '=' && c != 'l' &&
            c != 'o' && c != 'n')
            __builtin_trap();
    }
    return 0;
}
