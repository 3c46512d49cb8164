/*
 * Covers the sentence that compares overtime with everyday activities or minimum wages, from its
 * text helpers and JSON tables up to the finished text. Parsing returns the usable rows together
 * with a problem text, and loading logs that problem and hands on the rows. The sentence builder
 * first draws a type, 0 for time and 1 for wage in these tests, and then a row by remainder. Tests
 * queue those draws in the shared random source beforehand, so the order of the queued values
 * decides which sentence comes out.
 */
#include "records/comparison_tables.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/testing.h"

using records::comparisonSentence;
using records::TimeConfig;
using records::WageConfig;

namespace {
// Rows whose minutes tell which one was drawn: row i takes 10 × (i + 1) minutes, except that the
// first five take 1 to 5 minutes.
std::vector<TimeConfig> numberedTimes(size_t n = 29) {
    std::vector<TimeConfig> rows;
    for (size_t i = 0; i < n; ++i) {
        const int minutes = i < 5 ? static_cast<int>(i) + 1 : static_cast<int>(i + 1) * 10;
        // The sentence carries its row number before the placeholder, so a result such as
        // "row3:22" shows both the row drawn and the count.
        rows.push_back({"row" + std::to_string(i) + ":@", minutes});
    }
    return rows;
}

// Three rows keep the remainder visible: a draw of 4 gives row 1, the second one.
std::vector<WageConfig> someWages() {
    return {{"北海道", 1075}, {"東京都", 1226}, {"沖縄県", 1023}};
}

// Values are consumed in the order given, the type first and then one for each attempt at a row.
void queue(std::initializer_list<uint32_t> values) {
    for (uint32_t v : values) engine::Random::shared().queue(v);
}
}  // namespace

TEST(RecordsComparisonTables, FormatNumberGroupsByThree) {
    struct Case {
        long long value;
        const char* text;
    };
    // The sign must not count as a digit, or -999 would gain a comma. INT_MIN is the edge where
    // negating a plain int would overflow.
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1001, "1,001"},
        {1234567, "1,234,567"},
        {1000000, "1,000,000"},
        {-1500, "-1,500"},
        {-999, "-999"},
        {100000, "100,000"},
        {INT_MIN, "-2,147,483,648"},
    };
    for (const Case& c : cases) EXPECT_EQ(records::formatNumber(c.value), c.text) << c.value;
}

TEST(RecordsComparisonTables, StringReplaceNeverSearchesWhatItInserted) {
    struct Case {
        const char* source;
        const char* pattern;
        const char* replacement;
        const char* expected;
    };
    // The search resumes behind the inserted text: "@@" with "@" replaced by "@@" ends at four
    // signs, whereas searching the insertion again would never finish. Matches do not overlap, so
    // "aaa" gives "ba", and an empty pattern leaves the source as it is.
    const Case cases[] = {
        {"@個と@個", "@", "12", "12個と12個"},
        {"なし", "@", "3", "なし"},
        {"@@", "@", "@@", "@@@@"},
        {"aaa", "aa", "b", "ba"},
        {"@", "@", "", ""},
        {"abc", "", "x", "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(records::stringReplace(c.source, c.pattern, c.replacement), c.expected)
            << c.source;
}

TEST(RecordsComparisonTables, ParsingKeepsFileOrderTruncatesAndSkipsBadEntries) {
    // Entry 2 has its time as text, entry 3 is cut from 0.5 to 0, and entry 5 is no array, so
    // these are dropped. A time of 0 cannot serve because the minutes are later divided by it. The
    // extra element of entry 4 does no harm.
    const auto load = records::parseTimeTable(
        R"({"other": 1, "time": [["a@", 3.9], ["b", "3"], ["c", 0.5], ["d", 7, "extra"], 5]})");
    ASSERT_EQ(load.rows.size(), 2u);
    EXPECT_EQ(load.rows[0].sentence, "a@");
    EXPECT_EQ(load.rows[0].time, 3);
    EXPECT_EQ(load.rows[1].sentence, "d");
    EXPECT_EQ(load.rows[1].time, 7);
    // Entries are numbered from 1, and the problem is reported even though usable rows remain.
    EXPECT_NE(load.problem.find("entries 2, 3, 5"), std::string::npos) << load.problem;
    EXPECT_NE(load.problem.find("2 usable rows of 29"), std::string::npos) << load.problem;
}

TEST(RecordsComparisonTables, ParsingReadsOnlyTheRowsItNeeds) {
    std::string json = R"({"wage": [)";
    for (int i = 0; i < 50; ++i) {
        if (i)
            json += ',';
        json += R"(["p", 1000])";
    }
    json += "]}";
    const auto load = records::parseWageTable(json);
    // The three rows beyond the 47 needed are neither kept nor reported as a problem.
    EXPECT_EQ(load.rows.size(), 47u);
    EXPECT_TRUE(load.problem.empty()) << load.problem;
}

TEST(RecordsComparisonTables, UnusableFilesGiveNoRowsAndSayWhy) {
    struct Case {
        const char* json;
        const char* problem;
    };
    // A table that is missing or of another type is told apart from broken JSON. A number too
    // large for a double counts as broken JSON, even where the brackets are complete.
    const Case cases[] = {
        {"", "not valid JSON"},
        {"{\"time\": [", "not valid JSON"},
        {"[]", "no array \"time\""},
        {"{\"time\": {}}", "no array \"time\""},
        {"{\"times\": []}", "no array \"time\""},
        {"{\"time\": [[\"a\", 1e400]]}", "not valid JSON"},
        {"{\"time\": [[\"a\", 1e400", "not valid JSON"},
    };
    for (const Case& c : cases) {
        const auto load = records::parseTimeTable(c.json);
        EXPECT_TRUE(load.rows.empty()) << c.json;
        EXPECT_NE(load.problem.find(c.problem), std::string::npos)
            << c.json << ": " << load.problem;
    }
}

TEST(RecordsComparisonTables, PackagedTablesAreCompleteAndServeEveryMinute) {
    engine::testing::Harness h;
    const auto times = records::loadTimeTable();
    const auto wages = records::loadWageTable();
    ASSERT_EQ(times.size(), 29u);
    ASSERT_EQ(wages.size(), 47u);
    EXPECT_FALSE(h.logged("RosterScene:initWithParam"));
    EXPECT_EQ(times[0].time, 1) << "one minute of overtime must find a row";
    // Overtime of up to 29 minutes draws among the first five rows, so these must stay short when
    // the table is edited or reordered.
    for (size_t i = 0; i < 5; ++i) EXPECT_LE(times[i].time, 10) << i;
    // Without the placeholder the calculated count would have nowhere to appear.
    for (const auto& row : times)
        EXPECT_NE(row.sentence.find('@'), std::string::npos) << row.sentence;
    EXPECT_EQ(wages.front().prefecture, "北海道");
    EXPECT_EQ(wages[12].prefecture, "東京都");
    EXPECT_EQ(wages[12].wage, 1226);
    EXPECT_EQ(wages.back().prefecture, "沖縄県");
    EXPECT_EQ(wages.back().wage, 1023);
}

TEST(RecordsComparisonTables, AMissingFileIsLoggedAndGivesNoRows) {
    engine::testing::Harness h;
    const auto dir = std::filesystem::temp_directory_path() / "pomuta-records-tables";
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // tables are loaded.
    std::ofstream(dir / "wage.json") << "not json";
    // With this directory as the sole search path the packaged tables are out of reach: time.json
    // is absent and wage.json is unreadable.
    engine::Files::shared().setSearchPaths({dir.string() + "/"});
    EXPECT_TRUE(records::loadTimeTable().empty());
    EXPECT_TRUE(records::loadWageTable().empty());
    EXPECT_TRUE(h.logged("RosterScene:initWithParam time.json: not found"));
    EXPECT_TRUE(h.logged("RosterScene:initWithParam wage.json: not valid JSON"));
    // The checks above are expectations, not assertions, so a failed one still lets the test reach
    // this cleanup.
    std::filesystem::remove_all(dir);
}

TEST(RecordsComparisonTables, NoOvertimeDrawsTheTypeButNoRow) {
    engine::testing::Harness h;
    queue({1, 5});
    EXPECT_EQ(comparisonSentence("今まで", 0, numberedTimes(), someWages()),
              "今までの残業時間はありませんでした。\n twitterで自慢しましょう。");
    // The type draw took the 1 and the 5 is still waiting, which proves that no row was drawn.
    EXPECT_EQ(engine::Random::shared().queued(), 1u);
    EXPECT_EQ(comparisonSentence("今日", 0, {}, {}),
              "今日の残業時間はありませんでした。\n twitterで自慢しましょう。");
    // Negative minutes read the same as none.
    EXPECT_EQ(comparisonSentence("今月", -30, numberedTimes(), someWages()),
              "今月の残業時間はありませんでした。\n twitterで自慢しましょう。");
}

TEST(RecordsComparisonTables, WageTypeEarnsWholeHoursOnly) {
    engine::testing::Harness h;
    queue({1, 4});  // the wage type, then row 4 % 3 = 1
    // 125 minutes hold 2 whole hours, and 2 × 1226 = 2452; the 5 minutes earn nothing. The wage is
    // printed plain, the earnings with a separator.
    EXPECT_EQ(comparisonSentence("今月", 125, numberedTimes(), someWages()),
              "今月の残業時間は 2時間5分 です。\n\n「東京都」の最低賃金（1226円）に\n換算すると "
              "2,452円 稼げたでしょう");
    queue({1, 0});
    // The half hour is dropped as well: 2 × 800 = 1600, not 2000.
    EXPECT_EQ(comparisonSentence("今まで", 150, numberedTimes(), {{"どこか", 800}}),
              "今までの残業時間は 2時間30分 です。\n\n「どこか」の最低賃金（800円）に\n換算すると "
              "1,600円 稼げたでしょう");
}

TEST(RecordsComparisonTables, UpTo119MinutesIsAlwaysTheTimeType) {
    engine::testing::Harness h;
    // Drawn: the wage type (overruled), then row 3 (4 minutes): 90 / 4 = 22.
    queue({1, 3});
    EXPECT_EQ(comparisonSentence("今日", 90, numberedTimes(), someWages()),
              "今日の残業時間は 1時間30分 です。\n\nrow3:22");
    // The highest value still forced to the time type. Row 0 takes 1 minute, so the count is 119 /
    // 1 = 119.
    queue({1, 0});
    EXPECT_EQ(comparisonSentence("今日", 119, numberedTimes(), someWages()),
              "今日の残業時間は 1時間59分 です。\n\nrow0:119");
}

TEST(RecordsComparisonTables, TimeDrawRepeatsUntilARowFits) {
    engine::testing::Harness h;
    // 90 minutes among all 29 rows: rows 9 (100 min) and 28 (290 min) do not fit, row 6 does.
    queue({0, 9, 28, 6});
    // Row 6 takes 70 minutes, and 90 / 70 is cut to 1.
    EXPECT_EQ(comparisonSentence("今日", 90, numberedTimes(), someWages()),
              "今日の残業時間は 1時間30分 です。\n\nrow6:1");
    // All four values are used up: one for the type, two for rejected rows and one for the row
    // that fits.
    EXPECT_EQ(engine::Random::shared().queued(), 0u);
}

TEST(RecordsComparisonTables, UpTo29MinutesDrawsAmongTheFirstFive) {
    engine::testing::Harness h;
    // 7 % 5 = 2 (3 minutes): with all 29 rows eligible 7 would be row 7 (80 minutes).
    queue({0, 7});
    // Row 2 takes 3 minutes, and 25 / 3 is cut to 8.
    EXPECT_EQ(comparisonSentence("今日", 25, numberedTimes(), someWages()),
              "今日の残業時間は 0時間25分 です。\n\nrow2:8");
    queue({0, 30});
    // Choosing among five rows would give 30 % 5 = 0 and "row0:30"; row 1 with its 2 minutes gives
    // 15, which shows that the limit has been passed.
    EXPECT_EQ(comparisonSentence("今日", 30, numberedTimes(), someWages()),
              "今日の残業時間は 0時間30分 です。\n\nrow1:15")
        << "30 minutes: all 29 rows, 30 % 29 = 1";
}

TEST(RecordsComparisonTables, EveryAtOfTheSentenceGetsTheCount) {
    engine::testing::Harness h;
    queue({0, 0});
    // With a single row any draw lands on it, and 40 / 20 = 2 replaces both placeholders.
    EXPECT_EQ(comparisonSentence("今日", 40, {{"@回と@回", 20}}, {}),
              "今日の残業時間は 0時間40分 です。\n\n2回と2回");
}

TEST(RecordsComparisonTables, WithoutARowThatCanServeTheSentenceSaysSo) {
    engine::testing::Harness h;
    const std::string none =
        "の残業時間は 0時間2分 です。\n\n換算に使えるデータがないため\n比較できませんでした。";
    // Just the type is queued. Both rows need more than 2 minutes, so redrawing until one fits
    // would never end; the lack of a fitting row has to be noticed first.
    queue({0});
    EXPECT_EQ(comparisonSentence("今日", 2, {{"@", 3}, {"@", 5}}, someWages()), "今日" + none);
    EXPECT_TRUE(h.logged("RosterScene:stringConverted no time row fits (2 minutes)"));
    queue({0});
    EXPECT_EQ(comparisonSentence("今日", 2, {}, someWages()), "今日" + none);

    // 600 minutes let the wage type stand. Its table is empty, and the sentence does not fall back
    // on the time rows, although these would fit.
    queue({1});
    EXPECT_EQ(comparisonSentence("今まで", 600, numberedTimes(), {}),
              "今までの残業時間は 10時間0分 "
              "です。\n\n換算に使えるデータがないため\n比較できませんでした。");
    EXPECT_TRUE(h.logged("RosterScene:stringConverted no wage rows to compare with (600 minutes)"));
}
