/*
 * Pins the two tables behind the weather picture. weatherKindFor turns a condition id and a whole
 * wind speed into a kind, and weatherIconFor names that kind's header icon. layerWeatherKind then
 * decides which kind the layers show, from the clocked-in state, the wardrobe setting and the real
 * weather.
 */
#include "mypage/weather_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using actors::WeatherType;

TEST(MyPageWeatherRulesTest, ConditionAndWindGiveTheKindAndItsIcon) {
    struct Case {
        int id;
        int wind;
        WeatherType kind;
        const char* icon;
    };
    // Wind matters only for the rain ids: 500 is rain at 18 and a typhoon at 19, while 800 at 40,
    // 600 at 30 and 511 at 30 keep their kind. Hail is picked out of the neighbouring groups, 511
    // from the rain ids and 621 and 622 from the snow ids. Ids outside the known ranges, such as
    // 0, 199, 505 and 623, fall back to fine weather.
    const std::vector<Case> cases = {
        {800, 0, actors::WeatherType::Fine, "icon_weather_sunny.png"},
        {800, 40, actors::WeatherType::Fine, "icon_weather_sunny.png"},
        {803, 25, actors::WeatherType::Fine, "icon_weather_sunny.png"},
        {701, 30, actors::WeatherType::Fine, "icon_weather_sunny.png"},
        {0, 0, actors::WeatherType::Fine, "icon_weather_sunny.png"},
        {500, 18, actors::WeatherType::Rain, "icon_weather_rain.png"},
        {500, 19, actors::WeatherType::Typhoon, "icon_weather_typhoon.png"},
        {200, 18, actors::WeatherType::Rain, "icon_weather_rain.png"},
        {200, 19, actors::WeatherType::Typhoon, "icon_weather_typhoon.png"},
        {599, 0, actors::WeatherType::Rain, "icon_weather_rain.png"},
        {504, 5, actors::WeatherType::Rain, "icon_weather_rain.png"},
        {520, 5, actors::WeatherType::Rain, "icon_weather_rain.png"},
        {505, 5, actors::WeatherType::Fine, "icon_weather_sunny.png"},
        {199, 5, actors::WeatherType::Fine, "icon_weather_sunny.png"},
        {511, 30, actors::WeatherType::Hail, "icon_weather_hail.png"},
        {621, 0, actors::WeatherType::Hail, "icon_weather_hail.png"},
        {622, 0, actors::WeatherType::Hail, "icon_weather_hail.png"},
        {600, 30, actors::WeatherType::Snow, "icon_weather_snow.png"},
        {611, 0, actors::WeatherType::Snow, "icon_weather_snow.png"},
        {620, 0, actors::WeatherType::Snow, "icon_weather_snow.png"},
        {623, 0, actors::WeatherType::Fine, "icon_weather_sunny.png"},
    };
    for (const auto& c : cases) {
        const WeatherType kind = mypage::weatherKindFor(c.id, c.wind);
        // The icon below is looked up from the computed kind, so a wrong kind usually fails both
        // checks; look at this one first.
        EXPECT_EQ(kind, c.kind) << c.id << " wind " << c.wind;
        EXPECT_STREQ(mypage::weatherIconFor(kind), c.icon) << c.id;
    }
}

TEST(MyPageWeatherRulesTest, TheLayersFollowTheRecordStateAndTheWardrobe) {
    struct Case {
        bool clockedIn;
        int setting;
        WeatherType real;
        WeatherType shown;
    };
    // Without a clock-in the room wins over any setting. At work, setting 1 shows the real weather
    // and the fixed ones replace it: 2 is fine, 4 snow, 6 hail. Values outside the range, here 0
    // and 7, act like 1, so a damaged setting still gives a picture.
    const std::vector<Case> cases = {
        {false, 1, actors::WeatherType::Rain, actors::WeatherType::Room},
        {false, 4, actors::WeatherType::Rain, actors::WeatherType::Room},
        {true, 1, actors::WeatherType::Rain, actors::WeatherType::Rain},
        {true, 2, actors::WeatherType::Rain, actors::WeatherType::Fine},
        {true, 4, actors::WeatherType::Rain, actors::WeatherType::Snow},
        {true, 6, actors::WeatherType::Fine, actors::WeatherType::Hail},
        {true, 0, actors::WeatherType::Typhoon, actors::WeatherType::Typhoon},
        {true, 7, actors::WeatherType::Typhoon, actors::WeatherType::Typhoon},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mypage::layerWeatherKind(c.clockedIn, c.setting, c.real), c.shown)
            << c.clockedIn << " setting " << c.setting;
}
