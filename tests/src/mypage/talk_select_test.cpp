/*
 * Covers how a talk is picked, from the weather number through the count reply to a server request
 * or a packaged script. Random decisions consume the shared queue in a fixed order: the weather
 * draw comes on its own, and choosing a source takes the script number, then a percentage, then a
 * second number if the second source wins. Tests must queue values in that order. Settings and
 * points come from the shared store with defaults. The last test reads every packaged script in
 * the table and holds it to limits on length and repetition.
 */
#include "mypage/talk_select.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/store_keys.h"
#include "engine/files.h"
#include "engine/random.h"
#include "engine/store.h"
#include "engine/testing.h"

namespace keys = app::keys;
using Kind = mypage::TalkSource::Kind;

namespace {

class MyPageTalkSelectTest : public ::testing::Test {
  protected:
    engine::testing::FreshEngine engine_;

    // Values are used up first in, first out. They are raw numbers which the drawing code reduces
    // by modulo, so they may exceed the range of the result.
    static void queue(std::initializer_list<uint32_t> values) {
        for (uint32_t v : values) engine::Random::shared().queue(v);
    }
};

// Width of a balloon row in full-width cells; ASCII takes half a cell.
double balloonCells(const std::string& row) {
    // Counts UTF-8 characters by their first byte: bytes of the form 10xxxxxx continue a character
    // and add nothing. "ワン" is six bytes but 2 cells, and an ASCII exclamation mark after it makes
    // 2.5.
    double cells = 0;
    for (unsigned char c : row) {
        if (c < 0x80)
            cells += 0.5;
        else if ((c & 0xC0) != 0x80)
            cells += 1;
    }
    return cells;
}

}  // namespace

TEST_F(MyPageTalkSelectTest, HalfTheTalksUseGenericLinesButNeverInTheRoom) {
    // The second argument is the random number: the even ones, 4 and 0, select the generic 99 and
    // the odd 7 keeps the weather. Weather 0, the room, stays 0 for both.
    EXPECT_EQ(mypage::talkWeatherKind(2, 4), 99);
    EXPECT_EQ(mypage::talkWeatherKind(2, 7), 2);
    EXPECT_EQ(mypage::talkWeatherKind(5, 0), 99);
    EXPECT_EQ(mypage::talkWeatherKind(0, 4), 0);
    EXPECT_EQ(mypage::talkWeatherKind(0, 7), 0);

    // The 6 survives the room's call and is taken by the next one, where it is even and gives 99.
    queue({6});
    EXPECT_EQ(mypage::drawTalkWeather(0), 0);
    EXPECT_EQ(engine::Random::shared().queued(), 1u);  // the room draws nothing
    EXPECT_EQ(mypage::drawTalkWeather(1), 99);
    queue({3});
    EXPECT_EQ(mypage::drawTalkWeather(1), 1);
}

TEST_F(MyPageTalkSelectTest, PointsByLookAndTheAwardGuard) {
    // With nothing stored, the looks have built-in amounts, and numbers outside them, 0 and 7,
    // give 0.
    EXPECT_EQ(mypage::talkPointsForLook(1), 20);
    EXPECT_EQ(mypage::talkPointsForLook(5), 100);
    EXPECT_EQ(mypage::talkPointsForLook(0), 0);
    EXPECT_EQ(mypage::talkPointsForLook(7), 0);
    // Stored amounts replace the built-in ones, and look 6 is read from the store as well.
    engine::Store::shared().setInt(keys::pointAddTalk(3), 77);
    engine::Store::shared().setInt(keys::pointAddTalk(6), 9);
    EXPECT_EQ(mypage::talkPointsForLook(3), 77);
    EXPECT_EQ(mypage::talkPointsForLook(6), 9);

    // 0 and 100 are both inside the range. Amounts outside it aren't clamped to the nearest limit
    // but replaced by 20, so 101 pays 20 rather than 100, and -1 pays 20 rather than 0.
    const std::vector<std::pair<int, int>> award = {{0, 0},    {35, 35}, {100, 100},
                                                    {101, 20}, {-1, 20}, {5000, 20}};
    for (const auto& [configured, paid] : award)
        EXPECT_EQ(mypage::talkAwardPoints(configured), paid) << configured;
}

TEST_F(MyPageTalkSelectTest, TheCountReplyIsADecimalIntegerOfAtLeastOne) {
    // White space around the digits is allowed, but a sign, a fraction, a hex prefix or a second
    // number isn't, and 99999999999 doesn't fit an int. Zero is refused because the count later
    // serves as a modulus.
    const std::vector<std::pair<const char*, std::optional<int>>> cases = {
        {"3", 3},
        {"12\n", 12},
        {" 7 ", 7},
        {"0", std::nullopt},
        {"-2", std::nullopt},
        {"+2", std::nullopt},
        {"2.5", std::nullopt},
        {"", std::nullopt},
        {"\n", std::nullopt},
        {"3 4", std::nullopt},
        {"0x10", std::nullopt},
        {"99999999999", std::nullopt},
        {"<html>", std::nullopt},
    };
    for (const auto& [reply, count] : cases)
        EXPECT_EQ(mypage::parseTalkCount(reply), count) << reply;
    EXPECT_EQ(mypage::talkCountPath(3, 99),
              "/pomuta/talk/talk_max.php?chara_type=3&weather_type=99");
}

TEST_F(MyPageTalkSelectTest, TheFirstSourceAsksForTheDrawnNumber) {
    queue({7, 99});  // number 7 % 3 + 1 = 2; percentage 99 is not below 50
    // The real weather is 1 and the drawn talk weather is 99. The request carries the drawn one;
    // the real one matters when a packaged script has to step in.
    const auto source = mypage::chooseTalkSource(2, 1, 99, std::string("3"), {0, 4, 50});
    EXPECT_EQ(source.kind, Kind::Server);
    EXPECT_EQ(source.path, "/pomuta/talk/talk_file_select.php");
    EXPECT_EQ(source.body, "chara_type=2&weather_type=99&number=2");
}

TEST_F(MyPageTalkSelectTest, TheSecondSourceNeedsStatusZeroAndTheRatio) {
    struct Case {
        mypage::WankoSettings settings;
        uint32_t percentage;
        const char* path;
        const char* body;
    };
    // The settings are status, file count and ratio. With status 0 the percentage must be below
    // the ratio: 49 passes 50, and 50 doesn't. Status 1 blocks the second source even at 0, a
    // ratio of 0 never passes, and 199 is reduced to 99, which is below 100.
    const std::vector<Case> cases = {
        {{0, 4, 50}, 49, "/pomuta/talk/talk_file_select2.php", "number=2"},
        {{0, 4, 50},
         50,
         "/pomuta/talk/talk_file_select.php",
         "chara_type=4&weather_type=3&number=1"},
        {{1, 4, 50},
         0,
         "/pomuta/talk/talk_file_select.php",
         "chara_type=4&weather_type=3&number=1"},
        {{0, 4, 0}, 0, "/pomuta/talk/talk_file_select.php", "chara_type=4&weather_type=3&number=1"},
        {{0, 4, 100}, 199, "/pomuta/talk/talk_file_select2.php", "number=2"},
    };
    for (const auto& c : cases) {
        // A row that ends at the first source leaves its third number unused, and the next row
        // would otherwise start with it.
        engine::Random::shared().reset();
        queue({10, c.percentage, 5});  // number 10 % 5 + 1 = 1; second number 5 % 4 + 1 = 2
        const auto source = mypage::chooseTalkSource(4, 3, 3, std::string("5"), c.settings);
        EXPECT_EQ(source.kind, Kind::Server);
        EXPECT_EQ(source.path, c.path) << c.percentage;
        EXPECT_EQ(source.body, c.body) << c.percentage;
    }
}

TEST_F(MyPageTalkSelectTest, FallbacksChooseThePackagedScriptWithTheRightWeather) {
    // An empty optional stands for a count request that failed, as opposed to one that answered
    // with something unusable.
    auto source = mypage::chooseTalkSource(3, 2, 99, std::nullopt, {});
    EXPECT_EQ(source.kind, Kind::Packaged);
    EXPECT_EQ(source.look, 3);
    EXPECT_EQ(source.weather, 99);  // a failed count request keeps the generic lines
    EXPECT_NE(source.logLine.find("talk count request failed"), std::string::npos);

    source = mypage::chooseTalkSource(3, 2, 99, std::string("0"), {});
    EXPECT_EQ(source.kind, Kind::Packaged);
    // Here a reply did arrive but its count was unusable, so the generic 99 is dropped for the
    // real weather 2.
    EXPECT_EQ(source.weather, 2);
    EXPECT_NE(source.logLine.find("at least 1"), std::string::npos);

    // 10 is below the ratio of 50, so the second source is chosen, but its file count of 0 leaves
    // no number to ask for.
    queue({0, 10});
    source = mypage::chooseTalkSource(3, 0, 0, std::string("4"), {0, 0, 50});
    EXPECT_EQ(source.kind, Kind::Packaged);  // never a modulo of 0
    EXPECT_EQ(source.weather, 0);
    EXPECT_NE(source.logLine.find("Key_Conf_Wanko_File_Max is below 1"), std::string::npos);

    engine::Random::shared().reset();
    queue({0, 90});  // the first source does not need the file count
    source = mypage::chooseTalkSource(3, 1, 1, std::string("4"), {0, 0, 50});
    EXPECT_EQ(source.kind, Kind::Server);
    EXPECT_EQ(source.body, "chara_type=3&weather_type=1&number=1");
}

TEST_F(MyPageTalkSelectTest, StoredSettingsAndTheirDefaults) {
    // The default status of 1 keeps the second source off, since that source needs status 0.
    auto settings = mypage::readWankoSettings();
    EXPECT_EQ(settings.status, 1);
    EXPECT_EQ(settings.fileMax, 1);
    EXPECT_EQ(settings.ratio, 50);
    auto& store = engine::Store::shared();
    store.setInt(keys::kConfWankoStatus, 0);
    store.setInt(keys::kConfWankoFileMax, 6);
    store.setInt(keys::kConfWankoRatio, 80);
    settings = mypage::readWankoSettings();
    EXPECT_EQ(settings.status, 0);
    EXPECT_EQ(settings.fileMax, 6);
    EXPECT_EQ(settings.ratio, 80);
}

TEST_F(MyPageTalkSelectTest, PackagedCountsAndNames) {
    struct Case {
        int look;
        int weather;
        int count;
    };
    // Weather 6 and -1 lie outside the table and count 0. Look 6 has counts although no files are
    // packaged for it, so a positive count doesn't prove that a file exists.
    const std::vector<Case> cases = {
        {1, 0, 4}, {4, 5, 4},   {2, 99, 12}, {5, 0, 4},  {5, 1, 4}, {5, 2, 9},
        {5, 5, 9}, {5, 99, 22}, {6, 3, 4},   {6, 99, 4}, {1, 6, 0}, {1, -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mypage::packagedTalkCount(c.look, c.weather), c.count)
            << c.look << "/" << c.weather;
    EXPECT_EQ(mypage::packagedTalkFile(5, 99, 22), "talk/talk_05_99_22.json");
    EXPECT_EQ(mypage::packagedTalkFile(1, 0, 3), "talk/talk_01_00_03.json");
}

TEST_F(MyPageTalkSelectTest, LoadingAPackagedScriptDrawsItsNumber) {
    queue({13});  // 13 % 22 + 1 = 14
    const auto script = mypage::loadPackagedTalk(5, 99);
    ASSERT_TRUE(script.ok) << script.logLine;
    EXPECT_FALSE(script.lines.empty());
    EXPECT_EQ(engine::Random::shared().queued(), 0u);

    // Nothing is queued here, so the drawn number isn't known and the check covers the file name
    // only up to it.
    const auto none = mypage::loadPackagedTalk(6, 1);  // no packaged look 6
    EXPECT_FALSE(none.ok);
    EXPECT_NE(none.logLine.find("talk/talk_06_01_"), std::string::npos);
}

// The packaged scripts are what the dog says whenever the server cannot answer, so each must
// read as a short chat: a few lines, each fitting its balloon (at most three rows of about 14
// full-width characters), and the dog's own lines never repeating from one script to another.
// The user's short replies (right balloons) may recur.
TEST_F(MyPageTalkSelectTest, EveryPackagedScriptOfTheTableParsesAndChatsInBalloonSizedLines) {
    int scripts = 0;
    int threeToFive = 0;
    std::map<std::string, std::string> dogLines;  // sentence -> the file that says it
    for (int look = 1; look <= 5; ++look) {
        for (int weather : {0, 1, 2, 3, 4, 5, 99}) {
            const int count = mypage::packagedTalkCount(look, weather);
            ASSERT_GT(count, 0);
            for (int number = 1; number <= count; ++number) {
                const std::string file = mypage::packagedTalkFile(look, weather, number);
                const auto text = engine::Files::shared().readText(file);
                ASSERT_TRUE(text.has_value()) << file;
                const auto script = mypage::parseTalkScript(*text);
                ASSERT_TRUE(script.ok) << file << ": " << script.logLine;
                // Stricter than the parser, which also accepts a script without an end line. The
                // count of spoken lines below relies on this one being there.
                ASSERT_EQ(script.lines.back().typeTalk, mypage::kTalkEnd) << file;
                ASSERT_NE(script.lines.front().typeTalk, mypage::kTalkEnd)
                    << file << " says nothing";
                ++scripts;
                const size_t spoken = script.lines.size() - 1;
                if (spoken >= 3 && spoken <= 5)
                    ++threeToFive;
                for (size_t i = 0; i < spoken; ++i) {
                    const auto& line = script.lines[i];
                    EXPECT_FALSE(line.sentence.empty()) << file;
                    std::istringstream rows(line.sentence);
                    int rowCount = 0;
                    // Splitting at line breaks gives the rows, so a sentence with two breaks
                    // inside it fills the permitted three.
                    for (std::string row; std::getline(rows, row, '\n'); ++rowCount)
                        EXPECT_LE(balloonCells(row), 14.0) << file << ": " << row;
                    EXPECT_LE(rowCount, 3) << file << ": " << line.sentence;
                    if (line.typeTalk == mypage::kTalkRight)
                        continue;
                    // emplace leaves an existing entry alone and returns false with a pointer to
                    // it, so the message can name both files that share the sentence.
                    const auto [said, first] = dogLines.emplace(line.sentence, file);
                    EXPECT_TRUE(first)
                        << line.sentence << " in " << said->second << " and " << file;
                }
            }
        }
    }
    // Looks 1 to 4 fit 6 × 4 + 12 = 36 scripts each, 144 together. Look 5 adds 4 + 4 + 4 × 9 + 22
    // = 66. Adding or removing a script means changing this total along with the table.
    EXPECT_EQ(scripts, 210);
    EXPECT_GE(threeToFive, 150) << "of " << scripts << " scripts";
}
