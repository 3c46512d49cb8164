/*
 * Builds the POST request for the weather at a pair of coordinates, and turns coordinate text into
 * checked numbers. Text goes through parseCoordinate first; weatherRequest then takes the numbers
 * and has weatherRequestUrl compose the address. Nothing here sends a request or keeps state
 * between calls.
 */
#include "mypage/weather_request.h"

#include <cctype>
#include <cmath>
#include <sstream>

#include "engine/log.h"

namespace mypage {

namespace {

// A query value with everything but the unreserved characters escaped, so a key can never break
// the query apart.
std::string queryEscaped(const std::string& value) {
    std::string out;
    // Unsigned on purpose: isalnum is undefined for negative values, and %02X would print a
    // sign-extended byte as FFFFFFE3 instead of E3.
    for (const unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else
            out += engine::stringFormat("%%%02X", c);
    }
    return out;
}

}  // namespace

std::string weatherRequestUrl(const std::string& service, double latitude, double longitude,
                              const std::string& appId) {
    // kWeatherPath starts with its own slash, so trailing ones go first.
    std::string base = service;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + kWeatherPath + engine::stringFormat("?lat=%f&lon=%f", latitude, longitude) +
           "&APPID=" + queryEscaped(appId);
}

engine::HttpRequest weatherRequest(const std::string& service, double latitude, double longitude,
                                   const std::string& appId) {
    engine::HttpRequest request;
    request.url = weatherRequestUrl(service, latitude, longitude, appId);
    request.method = engine::HttpMethod::Post;
    request.tag = kWeatherTag;
    request.cookies = true;
    return request;
}

std::optional<float> parseCoordinate(const std::string& text, float limit) {
    std::istringstream in(text);
    float value = 0;
    if (!(in >> value) || !std::isfinite(value) || std::fabs(value) > limit)
        return std::nullopt;
    in >> std::ws;
    // Only white space may follow the number: "35.6 " passes, "35.6N" does not.
    if (!in.eof())
        return std::nullopt;
    return value;
}

}  // namespace mypage
