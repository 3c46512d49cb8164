#pragma once

#include <cstdint>
#include <string>

namespace services {

// What the stand-in weather service reports: the condition code (the weather service's ids, such
// as 800 clear or 500 light rain), the wind speed in metres per second and the place name.
struct WeatherCondition {
    int id = 800;
    double windSpeed = 3.0;
    std::string name = "Tokyo";

    bool operator==(const WeatherCondition&) const = default;
};

// The current-weather reply for a condition at (lat, lon) at the instant `now` (epoch seconds),
// in the weather service's form: "weather" (id, main, description, icon), "wind" (speed),
// "name", "coord", "main", "dt", "cod" and the other members a real reply carries.
std::string weatherReply(const WeatherCondition& condition, double lat, double lon,
                         std::int64_t now);

// The weather service's error form, as for a bad latitude or an unknown key.
std::string weatherError(int code, const std::string& message);

}  // namespace services
