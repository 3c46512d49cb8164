/*
 * Pins the exact text of the store keys, along with the month arithmetic and default point tables
 * that go with them. A value saved under one spelling is not found under another, so a change to
 * any expected string here would cut the app off from data already stored. Each test compares
 * plain return values and needs no engine.
 */
#include "app/store_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keys = app::keys;

namespace {
// The key is built when the table is filled, so the loop has only to compare two texts.
struct KeyCase {
    std::string formatted;
    const char* expected;
};
}  // namespace

TEST(AppStoreKeysTest, PatternedKeysFormatWithoutLeadingZerosOrWithTwoDigitsAsTheSchemaSays) {
    // Months count from 0, so 2 is March and 11 is December. Date parts are written without
    // padding, as in 2015_2_5, while numbered slots such as days, items, scenes and point levels
    // take two digits, as in 06.
    const std::vector<KeyCase> cases = {
        {keys::record(2015, 2, 5), "Key_Recored_2015_2_5"},
        {keys::record(2016, 0, 31), "Key_Recored_2016_0_31"},
        {keys::record(2026, 11, 1), "Key_Recored_2026_11_1"},
        {keys::rosterStart(2026, 2, 5), "Key_RosterStart_2026_2_5"},
        {keys::rosterEnd(2026, 2, 5), "Key_RosterEnd_2026_2_5"},
        {keys::clockout(2026, 9, 10), "Key_Clockout_2026_9_10"},
        {keys::overtime(2026, 9, 10), "Key_Overtime_2026_9_10"},
        {keys::overtimeMonth(2026, 0), "Key_Overtime_Month_2026_0"},
        {keys::overtimeMonth(2026, 11), "Key_Overtime_Month_2026_11"},
        {keys::overtimeYear(2026), "Key_Overtime_Year_2026"},
        {keys::rosterDay(0), "Key_Roster_SAVE_DAY_00"},
        {keys::rosterDay(6), "Key_Roster_SAVE_DAY_06"},
        {keys::itemChara(2), "Key_Item_Chara_02"},
        {keys::itemWeather(5), "Key_Item_Weather_05"},
        {keys::rareFlag(2026, 2, 5), "Key_Rare_Flag_2026_2_5"},
        {keys::rareChara(2026, 2, 5), "Key_Rare_Chara_2026_2_5"},
        {keys::rareWeather(2026, 2, 5), "Key_Rare_Weather_2026_2_5"},
        {keys::scene(1, 0, 18), "Key_Scene_01_00_18"},
        {keys::scene(5, 5, 3), "Key_Scene_05_05_03"},
        {keys::pointAddTalk(1), "Key_point_add_talk_01"},
        {keys::pointAddTalk(6), "Key_point_add_talk_06"},
        {keys::pointRangeTwitter(3), "Key_point_range_twitter_03"},
        {keys::pointAddClockout(4), "Key_point_add_clockout_04"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.formatted, c.expected);
}

TEST(AppStoreKeysTest, HistoricalSpellingsAreKeptLetterForLetter) {
    // "Witdh" and "Alart" are part of the stored names; correcting them would look up a key that
    // was never written.
    EXPECT_STREQ(keys::kDispWidth, "Key_Disp_Witdh");
    EXPECT_STREQ(keys::kRosterAlart, "Key_Roster_Alart");
    EXPECT_STREQ(keys::kTalkIntervalTime, "Key_talk_interval_time");
    EXPECT_STREQ(keys::kInitAppFlag, "Key_Init_APP_Flag");
    EXPECT_STREQ(keys::kRosterStartHour, "Key_Roster_SAVE_Start_HH");
    EXPECT_STREQ(keys::kWeatherId, "Key_Weather_ID");
}

TEST(AppStoreKeysTest, MonthIndexAndMonthsPast) {
    struct Case {
        int year, month0, index;
    };
    // The index is (year - 1900) * 12 + month. For March 2015 that is 115 * 12 + 2 = 1382, and
    // December 2016 and January 2017 come out as neighbours, 1403 and 1404.
    for (const Case& c : {Case{1900, 0, 0}, Case{2015, 2, 1382}, Case{2016, 0, 1392},
                          Case{2016, 11, 1403}, Case{2017, 0, 1404}}) {
        EXPECT_EQ(keys::monthIndex(c.year, c.month0), c.index) << c.year << "/" << c.month0;
    }
    // December to January crosses a year and counts one month.
    EXPECT_EQ(keys::monthsPast(keys::monthIndex(2017, 0), keys::monthIndex(2016, 11)), 1);
    EXPECT_EQ(keys::monthsPast(1392, 1392), 0);
    // A clock set back before the first run never gives a negative count.
    EXPECT_EQ(keys::monthsPast(1390, 1392), 0);
}

TEST(AppStoreKeysTest, PerKeyDefaultTablesEndWhereTheirKeysEnd) {
    const int talk[] = {20, 35, 60, 80, 100, 0};
    // Looks count from 1 and the array from 0, hence the shift by one. The sixth look has a
    // default of 0 of its own.
    for (int look = 1; look <= 6; ++look)
        EXPECT_EQ(keys::defaults::pointAddTalk(look), talk[look - 1]);
    // Numbers on either side of the table, 0 and 7, give 0 instead of reading past its ends.
    EXPECT_EQ(keys::defaults::pointAddTalk(0), 0);
    EXPECT_EQ(keys::defaults::pointAddTalk(7), 0);
    EXPECT_EQ(keys::defaults::pointRangeTwitter(1), 100);
    EXPECT_EQ(keys::defaults::pointRangeTwitter(3), 10);
    // The table ends at 3, so 4 already falls back to 0.
    EXPECT_EQ(keys::defaults::pointRangeTwitter(4), 0);
    // The fourth band is a real entry worth 0, and the fifth, outside the table, gives 0 as well.
    const int clockout[] = {30, 20, 10, 0};
    for (int band = 1; band <= 4; ++band)
        EXPECT_EQ(keys::defaults::pointAddClockout(band), clockout[band - 1]);
    EXPECT_EQ(keys::defaults::pointAddClockout(5), 0);
}
