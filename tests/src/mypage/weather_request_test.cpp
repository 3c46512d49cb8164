/*
 * Checks the weather request from its parts to its logged form. Coordinate texts become floats
 * within a limit, weatherRequestUrl puts them and the key into the address, and weatherRequest
 * wraps that address in a POST with an empty body.
 */
#include "mypage/weather_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
const char* kKey = "5c2e8f1a9b3d4e7f60a1c9e2b8d7f3a4";
}

TEST(MyPageWeatherRequestTest, TheUrlCarriesSixDecimalsAndTheKeyLast) {
    EXPECT_EQ(mypage::weatherRequestUrl("http://127.0.0.1:8080", 35.689499, 139.691711, kKey),
              "http://127.0.0.1:8080/data/2.5/weather?lat=35.689499&lon=139.691711&APPID="
              "5c2e8f1a9b3d4e7f60a1c9e2b8d7f3a4");
    // The slash at the end of the base is not doubled, and "&" and "=" in the key are escaped so
    // that they cannot start another parameter.
    EXPECT_EQ(mypage::weatherRequestUrl("https://api.example/", -33.5, 0, "k&x=1"),
              "https://api.example/data/2.5/weather?lat=-33.500000&lon=0.000000&APPID=k%26x%3D1");
}

TEST(MyPageWeatherRequestTest, TheRequestIsAnEmptyPostWithCookiesAndItsLogFormHidesTheKey) {
    const auto request = mypage::weatherRequest("http://127.0.0.1:8080", 35, 139, kKey);
    EXPECT_EQ(request.method, engine::HttpMethod::Post);
    EXPECT_TRUE(request.body.empty());
    EXPECT_EQ(request.tag, "weather_main");
    EXPECT_TRUE(request.cookies);
    // The request itself keeps the real key; only the text made for the log is masked, and the
    // coordinates stay readable there.
    EXPECT_NE(request.url.find(kKey), std::string::npos);
    const std::string logged = engine::maskSecretsInUrl(request.url);
    EXPECT_EQ(logged.find(kKey), std::string::npos);
    EXPECT_NE(logged.find("lat=35.000000&lon=139.000000"), std::string::npos);
}

TEST(MyPageWeatherRequestTest, CoordinateTextsAreNumbersWithinTheirRange) {
    struct Case {
        const char* text;
        float limit;
        std::optional<float> value;
    };
    // The limit holds for both signs and is itself allowed, as -180 shows. Spaces around the
    // number are accepted, but text after it spoils the whole value. "nan" needs its own check
    // because a comparison with the limit is false either way.
    const std::vector<Case> cases = {
        {"35.6895", mypage::kLatitudeLimit, 35.6895f},
        {" -33.86 ", mypage::kLatitudeLimit, -33.86f},
        {"139.6917", mypage::kLongitudeLimit, 139.6917f},
        {"-180", mypage::kLongitudeLimit, -180.0f},
        {"90.5", mypage::kLatitudeLimit, std::nullopt},
        {"", mypage::kLatitudeLimit, std::nullopt},
        {"north", mypage::kLatitudeLimit, std::nullopt},
        {"35.6abc", mypage::kLatitudeLimit, std::nullopt},
        {"nan", mypage::kLatitudeLimit, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mypage::parseCoordinate(c.text, c.limit), c.value) << c.text;
}
