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
        return actors::WeatherType::Hail;
    if (conditionId >= 600 && conditionId <= 620)
        return actors::WeatherType::Snow;
    if (isWet(conditionId))
        return windSpeed < kTyphoonWindSpeed ? actors::WeatherType::Rain
                                             : actors::WeatherType::Typhoon;
    return actors::WeatherType::Fine;
}

const char* weatherIconFor(WeatherType kind) {
    switch (kind) {
        case actors::WeatherType::Rain:
            return "icon_weather_rain.png";
        case actors::WeatherType::Snow:
            return "icon_weather_snow.png";
        case actors::WeatherType::Typhoon:
            return "icon_weather_typhoon.png";
        case actors::WeatherType::Hail:
            return "icon_weather_hail.png";
        default:
            return "icon_weather_sunny.png";
    }
}

WeatherType layerWeatherKind(bool clockedIn, int settingWeather, WeatherType realWeather) {
    if (!clockedIn)
        return actors::WeatherType::Room;
    // The wardrobe writes only 1 to 6; anything else follows the real weather like 1 does.
    if (settingWeather >= 2 && settingWeather <= 6)
        return actors::weatherFromNumber(settingWeather - 1);
    return realWeather;
}

}  // namespace mypage
