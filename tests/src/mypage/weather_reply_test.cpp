/*
 * Follows a weather reply from JSON text to a parsed value, through the engine's shared store, and
 * on to the decision whether the stored copy may still be shown. Parsing answers with a success
 * flag and, on failure, a log line in place of usable fields. The cache decision needs no clock of
 * its own: it takes the stored reply with its record time and the current time as an argument. The
 * last test parses documents built by the services code, which ties both sides to one format.
 */
#include "mypage/weather_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/store_keys.h"
#include "engine/store.h"
#include "engine/testing.h"
#include "services/weather_reply_document.h"

namespace keys = app::keys;
using mypage::WeatherCacheUse;

namespace {

// Holds two conditions so a test can tell the first from a later one, and a wind speed of 7.9 so
// that cutting to 7 differs from rounding to 8.
const char* kReply =
    R"({"coord":{"lon":139.69,"lat":35.69},"weather":[{"id":501,"main":"Rain",)"
    R"("description":"moderate rain","icon":"10d"},{"id":701,"main":"Mist","icon":"50d"}],)"
    R"("main":{"temp":288.1},"wind":{"speed":7.9,"deg":200},"name":"Shinjuku","cod":200})";

// GoogleTest builds a new fixture object for each test, so the engine is set up before the body
// and torn down after it. The exact entry count and the defaults checked below depend on starting
// with an empty store.
class MyPageWeatherReplyTest : public ::testing::Test {
  protected:
    engine::testing::FreshEngine engine_;
};

}  // namespace

TEST_F(MyPageWeatherReplyTest, ReadsTheFirstConditionThePlaceAndTheTruncatedWind) {
    const auto result = mypage::parseWeatherReply(kReply);
    // An assertion rather than an expectation: after a failed parse the fields below would mean
    // nothing, so the test stops and prints the parser's reason.
    ASSERT_TRUE(result.ok) << result.logLine;
    EXPECT_EQ(result.reply.id, 501);
    EXPECT_EQ(result.reply.main, "Rain");
    EXPECT_EQ(result.reply.icon, "10d");
    EXPECT_EQ(result.reply.location, "Shinjuku");
    EXPECT_EQ(result.reply.windSpeed, 7);
}

TEST_F(MyPageWeatherReplyTest, RepliesOfAnotherFormFail) {
    // Bodies range from text that is not JSON to valid JSON with a part missing or of the wrong
    // type. A speed of 1e400 fits no double, while 1e40 does but exceeds any 64-bit integer; both
    // must be refused before the speed is cut to a whole number.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not json", "Service Unavailable"},
        {"array", "[]"},
        {"no weather", R"({"wind":{"speed":1},"name":"A"})"},
        {"empty weather", R"({"weather":[],"wind":{"speed":1},"name":"A"})"},
        {"weather object", R"({"weather":{"id":800},"wind":{"speed":1},"name":"A"})"},
        {"id text",
         R"({"weather":[{"id":"800","main":"Clear","icon":"01d"}],"wind":{"speed":1},"name":"A"})"},
        {"no icon", R"({"weather":[{"id":800,"main":"Clear"}],"wind":{"speed":1},"name":"A"})"},
        {"main number",
         R"({"weather":[{"id":800,"main":1,"icon":"01d"}],"wind":{"speed":1},"name":"A"})"},
        {"no name", R"({"weather":[{"id":800,"main":"Clear","icon":"01d"}],"wind":{"speed":1}})"},
        {"name null",
         R"({"weather":[{"id":800,"main":"Clear","icon":"01d"}],"wind":{"speed":1},"name":null})"},
        {"no wind", R"({"weather":[{"id":800,"main":"Clear","icon":"01d"}],"name":"A"})"},
        {"wind number",
         R"({"weather":[{"id":800,"main":"Clear","icon":"01d"}],"wind":3,"name":"A"})"},
        {"speed text",
         R"({"weather":[{"id":800,"main":"Clear","icon":"01d"}],"wind":{"speed":"3"},"name":"A"})"},
        {"speed beyond a double",
         R"({"weather":[{"id":800,"main":"Clear","icon":"01d"}],"wind":{"speed":1e400},"name":"A"})"},
        {"beyond a double in a broken reply", R"({"weather":[{"id":1e999)"},
        {"huge speed",
         R"({"weather":[{"id":800,"main":"Clear","icon":"01d"}],"wind":{"speed":1e40},"name":"A"})"},
    };
    for (const auto& [name, body] : cases) {
        const auto result = mypage::parseWeatherReply(body);
        EXPECT_FALSE(result.ok) << name;
        EXPECT_FALSE(result.logLine.empty()) << name;
        // A failure is reported as a single line, even when the body is broken.
        EXPECT_EQ(result.logLine.find('\n'), std::string::npos) << name;
    }
}

TEST_F(MyPageWeatherReplyTest, StoresTheSixKeysWithOneFlushAndReadsThemBack) {
    const auto result = mypage::parseWeatherReply(kReply);
    ASSERT_TRUE(result.ok);
    mypage::storeWeatherReply(result.reply, 1'772'000'000.25);
    auto& store = engine::Store::shared();
    // Storing has to flush by itself; nothing may be left for a later caller to write out.
    EXPECT_FALSE(store.hasPendingWrites());
    // Five reply fields and the record time make six keys.
    EXPECT_EQ(store.entries().size(), 6u);
    EXPECT_EQ(store.getString(keys::kWeatherLocation, ""), "Shinjuku");
    const auto stored = mypage::readStoredWeather();
    EXPECT_EQ(stored.reply.id, 501);
    EXPECT_EQ(stored.reply.icon, "10d");
    EXPECT_EQ(stored.reply.main, "Rain");
    EXPECT_EQ(stored.reply.windSpeed, 7);
    // The quarter second must survive the store, so neither whole seconds nor a float would be
    // precise enough.
    EXPECT_DOUBLE_EQ(stored.recordTime, 1'772'000'000.25);
}

TEST_F(MyPageWeatherReplyTest, NothingStoredReadsTheDefaults) {
    const auto stored = mypage::readStoredWeather();
    EXPECT_EQ(stored.reply.id, 0);
    // The default is the four-letter text "null", not an empty string; the cache check treats that
    // text as a missing value.
    EXPECT_EQ(stored.reply.icon, "null");
    EXPECT_EQ(stored.reply.main, "null");
    EXPECT_EQ(stored.reply.location, "null");
    EXPECT_EQ(stored.recordTime, 0);
    // A record time of 0 makes the age about 1.77 billion seconds, so the answer is Request
    // although the default fields are unusable too.
    EXPECT_EQ(mypage::weatherCacheUse(stored, 1'772'000'000), WeatherCacheUse::Request);
}

TEST_F(MyPageWeatherReplyTest, TheCacheServesForExactlyAnHour) {
    const double stamp = 1'772'000'000.75;
    // The braces fill the reply by position: id, main, icon, location, wind speed. Reordering
    // those members would silently swap the texts.
    mypage::StoredWeather good{{800, "Clear", "01d", "Shinjuku", 3}, stamp};
    struct Case {
        const char* name;
        mypage::StoredWeather stored;
        double now;
        WeatherCacheUse expected;
    };
    // Each copy changes a single field of the good entry, so a differing answer can be traced to
    // that field.
    auto noId = good;
    noId.reply.id = 0;
    auto noIcon = good;
    noIcon.reply.icon = "null";
    auto noMain = good;
    noMain.reply.main = "null";
    auto noPlace = good;
    noPlace.reply.location = "null";
    auto damaged = good;
    // Far outside the range of any integer type, so the age has to be judged without converting
    // this stamp blindly.
    damaged.recordTime = 1e300;
    // Age counts in whole seconds: 3600.2 still passes as 3600, 3601 does not, and a negative age
    // asks for a new reply. Age is also decided before content, since an entry with id 0 is
    // Invalid after 10 seconds but Request after 4000.
    const std::vector<Case> cases = {
        {"just stored", good, stamp, WeatherCacheUse::Reuse},
        {"exactly an hour", good, stamp + 3600, WeatherCacheUse::Reuse},
        {"an hour and a fraction", good, stamp + 3600.2, WeatherCacheUse::Reuse},
        {"an hour and a second", good, stamp + 3601, WeatherCacheUse::Request},
        {"from the future", good, stamp - 1, WeatherCacheUse::Request},
        {"id 0", noId, stamp + 10, WeatherCacheUse::Invalid},
        {"icon null", noIcon, stamp + 10, WeatherCacheUse::Invalid},
        {"main null", noMain, stamp + 10, WeatherCacheUse::Invalid},
        {"place null", noPlace, stamp + 10, WeatherCacheUse::Invalid},
        {"old and invalid", noId, stamp + 4000, WeatherCacheUse::Request},
        {"impossible stamp", damaged, stamp, WeatherCacheUse::Request},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mypage::weatherCacheUse(c.stored, c.now), c.expected) << c.name;
}

TEST_F(MyPageWeatherReplyTest, TheStandInServiceRepliesAreReadAndItsErrorsAreNot) {
    const auto reply = services::weatherReply({511, 20.5, "札幌"}, 43.06, 141.35, 1'772'000'000);
    const auto result = mypage::parseWeatherReply(reply);
    ASSERT_TRUE(result.ok) << result.logLine;
    EXPECT_EQ(result.reply.id, 511);
    EXPECT_EQ(result.reply.windSpeed, 20);
    EXPECT_EQ(result.reply.location, "札幌");
    // The input names no icon, so the document builder picks one; the test asks just that it is
    // there.
    EXPECT_FALSE(result.reply.icon.empty());
    EXPECT_FALSE(mypage::parseWeatherReply(services::weatherError(401, "Invalid API key")).ok);
}
