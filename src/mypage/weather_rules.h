#pragma once

#include "actors/weather_type.h"

// How a weather condition shows on My Page: the backdrop's kind and the header's icons.
namespace mypage {

// Winds from this speed on turn rain into a typhoon.
inline constexpr int kTyphoonWindSpeed = 19;

// The backdrop kind of a weather service condition code and a whole wind speed; never the room.
actors::WeatherType weatherKindFor(int conditionId, int windSpeed);

// The header's picture of a kind's weather; kinds without one (the room) show the sun.
const char* weatherIconFor(actors::WeatherType kind);
// The caption drawn beside that icon.
inline constexpr const char* kWeatherNowIcon = "icon_weather_now.png";

// What the layers show: the room unless the user is at work, then the wardrobe's fixed kind
// (setting 2 to 6) or else the real weather.
actors::WeatherType layerWeatherKind(bool clockedIn, int settingWeather,
                                     actors::WeatherType realWeather);

}  // namespace mypage
