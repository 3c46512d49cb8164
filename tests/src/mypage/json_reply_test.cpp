// The three replies share one reading of their first step: a body that is not one JSON object is
// refused with the same reason, under each reply's own log line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mypage/remote_config.h"
#include "mypage/talk_script.h"
#include "mypage/weather_reply.h"

namespace {

struct Case {
    const char* body;
    std::string reason;
};

std::vector<std::string> refusals(const std::string& body) {
    return {mypage::parseRemoteConfig(body).logLine, mypage::parseTalkScript(body).logLine,
            mypage::parseWeatherReply(body).logLine};
}

TEST(MyPageJsonReply, ABodyThatIsNotOneObjectIsRefusedAlikeByEveryReply) {
    const std::vector<std::string> prefixes = {
        "MyPageScene:callbackHttpRequestConfig ignored the reply: ",
        "talk document refused: ",
        "MyPageScene:callbackHttpRequest ignored the reply: ",
    };
    const std::vector<Case> cases = {
        {"[1,2]", "not a JSON object"},
        {"\"talk\"", "not a JSON object"},
        {"null", "not a JSON object"},
        {"<html>503</html>", "not JSON ("},
        {"", "not JSON ("},
    };
    for (const auto& c : cases) {
        const auto lines = refusals(c.body);
        for (size_t i = 0; i < prefixes.size(); ++i) {
            const std::string expected = prefixes[i] + c.reason;
            if (c.reason.back() == '(') {
                EXPECT_EQ(lines[i].rfind(expected, 0), 0u) << c.body << ": " << lines[i];
                EXPECT_EQ(lines[i].back(), ')') << lines[i];
                EXPECT_EQ(lines[i].find('\n'), std::string::npos) << lines[i];
            } else {
                EXPECT_EQ(lines[i], expected) << c.body;
            }
        }
    }
}

}  // namespace
