#include "mypage/weather_rules.h"

namespace mypage {

using actors::WeatherType;

namespace {

// Thunderstorms, drizzle and rain, but not freezing rain (511, hail) or the gap 505-519 the
// service leaves unused.
bool isWet(int id) {
    return (id >= 200 && id <= 504) || (id >= 520 && id <= 599);
}

}  // namespace

WeatherType weatherKindFor(int conditionId, int windSpeed) {
    if (conditionId == 511 || conditionId == 621 || conditionId == 622)
        return actors::WeatherHail;
    if (conditionId >= 600 && conditionId <= 620)
        return actors::WeatherSnow;
    if (isWet(conditionId))
        return windSpeed < kTyphoonWindSpeed ? actors::WeatherRain : actors::WeatherTyphoon;
    return actors::WeatherFine;
}

const char* weatherIconFor(WeatherType kind) {
    switch (kind) {
        case actors::WeatherRain:
            return "icon_weather_rain.png";
        case actors::WeatherSnow:
            return "icon_weather_snow.png";
        case actors::WeatherTyphoon:
            return "icon_weather_typhoon.png";
        case actors::WeatherHail:
            return "icon_weather_hail.png";
        default:
            return "icon_weather_sunny.png";
    }
}

WeatherType layerWeatherKind(bool clockedIn, int settingWeather, WeatherType realWeather) {
    if (!clockedIn)
        return actors::WeatherRoom;
    // The wardrobe writes only 1 to 6; anything else follows the real weather like 1 does.
    if (settingWeather >= 2 && settingWeather <= 6)
        return static_cast<WeatherType>(settingWeather - 1);
    return realWeather;
}

}  // namespace mypage
