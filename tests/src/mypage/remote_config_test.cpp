/*
 * Follows a configuration reply from JSON text to stored settings. Parsing touches no shared state
 * and gives either a full set of values and links or a failure with a one-line reason. Applying
 * builds on it: only after a successful parse are the values written and flushed and the caller's
 * link list replaced, so a refused reply leaves store and list as they were. Most cases take one
 * valid reply and change a single member, which ties each outcome to that change.
 */
#include "mypage/remote_config.h"

#include <gtest/gtest.h>

#include <picojson.h>

#include <string>
#include <vector>

#include "app/store_keys.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/testing.h"

namespace keys = app::keys;
using mypage::TalkLinkUrl;

namespace {

// A valid reply as the content server sends it, with two links; cases edit one member.
picojson::object validReply() {
    picojson::object o;
    // The order matters: the parsed values come back in this same sequence, and the tests address
    // them by position, for example 3 for rare_ratio and 16 for point_add_clockout_04.
    const char* fields[] = {"ad_onoff",
                            "moreapps_onoff",
                            "review_onoff",
                            "rare_ratio",
                            "talk_interval_time",
                            "point_add_talk_01",
                            "point_add_talk_02",
                            "point_add_talk_03",
                            "point_add_talk_04",
                            "point_add_talk_05",
                            "point_range_twitter_01",
                            "point_range_twitter_02",
                            "point_range_twitter_03",
                            "point_add_clockout_01",
                            "point_add_clockout_02",
                            "point_add_clockout_03",
                            "point_add_clockout_04",
                            "wanko_status",
                            "wanko_talk_file_max",
                            "wanko_talk_ratio"};
    // Each field's value is its position counted from 1, so rare_ratio holds 4 and
    // wanko_talk_ratio holds 20. As no two are equal, a value stored under the wrong key shows up.
    double n = 1;
    for (const char* f : fields) o[f] = picojson::value(n++);
    o["talk_link_max"] = picojson::value(2.0);
    picojson::array links;
    for (const char* suffix : {"a", "b"}) {
        picojson::array pair;
        // Within a pair the position carries the meaning: first the iOS address, then the Android
        // one.
        pair.emplace_back(std::string("https://ios.example/") + suffix);
        pair.emplace_back(std::string("https://android.example/") + suffix);
        links.emplace_back(pair);
    }
    o["talk_link_url"] = picojson::value(links);
    return o;
}

// picojson keeps an object's members in a sorted map, so the text lists them by name and not in
// the order they were added. The parser can't depend on the member order of the reply.
std::string text(const picojson::object& o) {
    return picojson::value(o).serialize();
}

class MyPageRemoteConfigTest : public ::testing::Test {
  protected:
    engine::testing::FreshEngine engine_;
};

}  // namespace

TEST_F(MyPageRemoteConfigTest, ValidReplyTruncatesNumbersAndKeepsTheLinksInOrder) {
    auto o = validReply();
    // Fractions are cut toward zero: 12.9 becomes 12 and -3.7 becomes -3, where rounding down
    // would give -4.
    o["rare_ratio"] = picojson::value(12.9);
    o["point_add_clockout_04"] = picojson::value(-3.7);
    const auto reply = mypage::parseRemoteConfig(text(o));
    ASSERT_TRUE(reply.ok) << reply.logLine;
    // The size is asserted before the fixed indexes below are used. talk_link_max and
    // talk_link_url aren't among the twenty, since they only shape the link list.
    ASSERT_EQ(reply.config.values.size(), 20u);
    EXPECT_STREQ(reply.config.values[0].key, "Key_Conf_Ad_Onoff");
    EXPECT_EQ(reply.config.values[0].value, 1);
    EXPECT_STREQ(reply.config.values[3].key, "Key_Conf_Rare_Ratio");
    EXPECT_EQ(reply.config.values[3].value, 12);
    EXPECT_STREQ(reply.config.values[16].key, "Key_point_add_clockout_04");
    EXPECT_EQ(reply.config.values[16].value, -3);
    // Stored names don't follow from the reply's names by a fixed prefix: wanko_talk_file_max is
    // kept as Key_Conf_Wanko_File_Max. A new field needs its own key.
    EXPECT_STREQ(reply.config.values[18].key, "Key_Conf_Wanko_File_Max");
    EXPECT_STREQ(reply.config.values[19].key, "Key_Conf_Wanko_Ratio");
    ASSERT_EQ(reply.config.links.size(), 2u);
    EXPECT_EQ(reply.config.links[0].link_url_ios, "https://ios.example/a");
    EXPECT_EQ(reply.config.links[1].link_url_android, "https://android.example/b");
}

TEST_F(MyPageRemoteConfigTest, LinkMaxTakesOnlyTheFirstEntriesAndZeroTakesNone) {
    auto o = validReply();
    // The array still holds two pairs, so having more links than the maximum is accepted and the
    // surplus is ignored.
    o["talk_link_max"] = picojson::value(1.0);
    auto reply = mypage::parseRemoteConfig(text(o));
    ASSERT_TRUE(reply.ok);
    ASSERT_EQ(reply.config.links.size(), 1u);
    EXPECT_EQ(reply.config.links[0].link_url_android, "https://android.example/a");

    o["talk_link_max"] = picojson::value(0.0);
    // An empty array satisfies a maximum of 0, so a reply without links is valid.
    o["talk_link_url"] = picojson::value(picojson::array{});
    reply = mypage::parseRemoteConfig(text(o));
    ASSERT_TRUE(reply.ok);
    EXPECT_TRUE(reply.config.links.empty());
}

TEST_F(MyPageRemoteConfigTest, MalformedRepliesFailWithOneReason) {
    struct Case {
        const char* name;
        std::string body;
        const char* reason;
    };
    auto missing = validReply();
    missing.erase("wanko_talk_ratio");
    auto stringNumber = validReply();
    stringNumber["rare_ratio"] = picojson::value("25");
    auto huge = validReply();
    // 1e12 is a proper JSON number but far beyond a 32-bit int, whose limit is about 2.1e9. It is
    // reported with the same words as a value of the wrong type.
    huge["talk_interval_time"] = picojson::value(1e12);
    auto fewLinks = validReply();
    // Asks for three links where the array has two. Too few is an error, unlike too many.
    fewLinks["talk_link_max"] = picojson::value(3.0);
    auto linksNotArray = validReply();
    linksNotArray["talk_link_url"] = picojson::value("https://x");
    auto noLinks = validReply();
    noLinks.erase("talk_link_url");
    auto shortPair = validReply();
    // get returns a reference, so this edits the reply in place. The second pair loses its Android
    // half, hence index 1 in the expected reason.
    shortPair["talk_link_url"].get<picojson::array>()[1] =
        picojson::value(picojson::array{picojson::value("only ios")});
    auto numberInPair = validReply();
    // Only the Android half of the first pair becomes a number, so the reason names index 0.
    numberInPair["talk_link_url"].get<picojson::array>()[0].get<picojson::array>()[1] =
        picojson::value(5.0);
    auto linkMaxText = validReply();
    linkMaxText["talk_link_max"] = picojson::value("2");

    const std::vector<Case> cases = {
        {"not json", "<html>503</html>", "not JSON"},
        {"array root", "[1,2]", "not a JSON object"},
        {"empty body", "", "not JSON"},
        {"missing field", text(missing), "missing wanko_talk_ratio"},
        {"string number", text(stringNumber), "rare_ratio is not a number"},
        {"out of int range", text(huge), "talk_interval_time is not a number"},
        {"fewer links", text(fewLinks), "fewer than talk_link_max 3"},
        {"links not array", text(linksNotArray), "talk_link_url is not an array"},
        {"links missing", text(noLinks), "missing talk_link_url"},
        {"pair too short", text(shortPair), "talk_link_url[1]"},
        {"number in pair", text(numberInPair), "talk_link_url[0]"},
        {"link max text", text(linkMaxText), "talk_link_max is not a number"},
        // picojson throws for a number beyond a double, even in text that is not JSON.
        {"number beyond a double", R"({"rare_ratio":1e400})", "not JSON"},
        {"negative beyond a double", R"({"rare_ratio":-1e400,)", "not JSON"},
        {"beyond a double in a broken reply", "[1e400", "not JSON"},
    };
    for (const auto& c : cases) {
        const auto reply = mypage::parseRemoteConfig(c.body);
        EXPECT_FALSE(reply.ok) << c.name;
        // The expected reason is searched for as a part of the line, so the text around it may
        // change without breaking the table.
        EXPECT_NE(reply.logLine.find(c.reason), std::string::npos)
            << c.name << ": " << reply.logLine;
        // The reason goes to the log as one line, so it must not carry a line break, whatever the
        // reply contained.
        EXPECT_EQ(reply.logLine.find('\n'), std::string::npos) << c.name;
    }
}

TEST_F(MyPageRemoteConfigTest, ApplyingStoresEveryValueInOneFlushAndReplacesTheLinks) {
    auto o = validReply();
    // The two links remain in the array but the maximum is 0, so the old entry must give way to an
    // empty list. Links are replaced, not merged.
    o["talk_link_max"] = picojson::value(0.0);
    std::vector<TalkLinkUrl> links = {{"old ios", "old android"}};
    ASSERT_TRUE(mypage::applyRemoteConfigReply(text(o), links));
    EXPECT_TRUE(links.empty());
    auto& store = engine::Store::shared();
    EXPECT_FALSE(store.hasPendingWrites());
    EXPECT_EQ(store.getInt(keys::kConfAdOnoff, -1), 1);
    // The expected numbers are field positions from validReply: talk_interval_time is fifth, the
    // fifth talk award tenth, the third range thirteenth and the first clock-out award fourteenth.
    EXPECT_EQ(store.getInt(keys::kTalkIntervalTime, -1), 5);
    EXPECT_EQ(store.getInt(keys::pointAddTalk(5), -1), 10);
    EXPECT_EQ(store.getInt(keys::pointRangeTwitter(3), -1), 13);
    EXPECT_EQ(store.getInt(keys::pointAddClockout(1), -1), 14);
    EXPECT_EQ(store.getInt(keys::kConfWankoRatio, -1), 20);
    // Exactly the twenty values are stored; the link maximum and the links get no entry.
    EXPECT_EQ(store.entries().size(), 20u);
}

TEST_F(MyPageRemoteConfigTest, AMalformedReplyWritesNothingKeepsTheLinksAndLogsOneLine) {
    auto& store = engine::Store::shared();
    store.setInt(keys::kConfRareRatio, 40);
    store.flush();
    auto o = validReply();
    // Only the first field is gone. The rest, including a rare_ratio of 4, would parse, yet the
    // stored 40 must survive: a reply is applied whole or not at all.
    o.erase("ad_onoff");
    std::vector<TalkLinkUrl> links = {{"old ios", "old android"}};
    EXPECT_FALSE(mypage::applyRemoteConfigReply(text(o), links));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].link_url_android, "old android");
    EXPECT_EQ(store.getInt(keys::kConfRareRatio, -1), 40);
    EXPECT_EQ(store.entries().size(), 1u);
    ASSERT_EQ(engine::Log::shared().lines().size(), 1u);
    EXPECT_EQ(engine::Log::shared().lines()[0],
              "MyPageScene:callbackHttpRequestConfig ignored the reply: missing ad_onoff");
}

TEST_F(MyPageRemoteConfigTest, TheServedConfigurationIsAccepted) {
    // Runs the configuration document kept with the server files through the same parser, so an
    // edit there that drops a field or changes its type fails here.
    const auto body = engine::Files::shared().readText("server/config.json");
    ASSERT_TRUE(body.has_value());
    const auto reply = mypage::parseRemoteConfig(*body);
    EXPECT_TRUE(reply.ok) << reply.logLine;
}
