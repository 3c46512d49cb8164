/*
 * Checks the text that maskedTarget and requestLogLine produce for the log: key values are hidden,
 * line breaks escaped and long targets cut.
 */
#include "services/request_log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ServicesRequestLogTest, MasksTheWeatherKeyInEveryForm) {
    // Names are compared whole and decoded: %49 is I, so APP%49D is masked yet logged as written,
    // while APPIDX keeps its value.
    const struct {
        const char* target;
        const char* logged;
    } cases[] = {
        {"/pomuta/date.php", "/pomuta/date.php"},
        {"/data/2.5/weather?lat=1&lon=2&APPID=abc", "/data/2.5/weather?lat=1&lon=2&APPID=***"},
        {"/data/2.5/weather?appid=abc&lat=1", "/data/2.5/weather?appid=***&lat=1"},
        {"/w?APP%49D=abc", "/w?APP%49D=***"},
        {"/w?APPID=abc&APPID=def", "/w?APPID=***&APPID=***"},
        {"/w?APPIDX=abc", "/w?APPIDX=abc"},
        {"/w?a=b\r\nforged", "/w?a=b%0D%0Aforged"},
    };
    for (const auto& c : cases) EXPECT_EQ(services::maskedTarget(c.target), c.logged);
    EXPECT_EQ(services::requestLogLine("POST", "/w?APPID=k", 401),
              "pomuta-services: POST /w?APPID=*** 401");
    EXPECT_LE(services::maskedTarget("/" + std::string(5000, 'a')).size(), 310u);
}

}  // namespace
