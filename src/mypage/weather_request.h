#pragma once

#include <optional>
#include <string>

#include "engine/http_client.h"

// The current-weather request for the device's place.
namespace mypage {

inline constexpr const char* kWeatherPath = "/data/2.5/weather";
inline constexpr const char* kWeatherTag = "weather_main";

// `service` + "/data/2.5/weather?lat=..&lon=..&APPID=..", the coordinates with six decimals. The
// URL carries the key: log it only through engine::maskSecretsInUrl.
std::string weatherRequestUrl(const std::string& service, double latitude, double longitude,
                              const std::string& appId);

// The request as the service expects it: a POST with an empty body and cookies on; the caller
// sets the callback and its owner.
engine::HttpRequest weatherRequest(const std::string& service, double latitude, double longitude,
                                   const std::string& appId);

// A coordinate text from the host read as a number, or nullopt for text that is not one or lies
// outside `limit` degrees either way, so no request is made for a place that cannot exist.
std::optional<float> parseCoordinate(const std::string& text, float limit);
inline constexpr float kLatitudeLimit = 90;
inline constexpr float kLongitudeLimit = 180;

}  // namespace mypage
