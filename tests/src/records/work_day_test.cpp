#include "records/work_day.h"

#include <gtest/gtest.h>

#include "engine/testing.h"

using records::Date;

TEST(RecordsWorkDay, ChangesTwelveHoursBeforeTheEndTime) {
    struct Case {
        int now, end;
        bool today;
    };
    const Case cases[] = {
        // 09:00-18:00: the day begins strictly after 06:00.
        {5 * 60 + 59, 1080, false},
        {6 * 60, 1080, false},
        {6 * 60 + 1, 1080, true},
        {23 * 60 + 59, 1080, true},
        {0, 1080, false},
        // an end of 18:30 moves the threshold to 06:30
        {6 * 60 + 30, 1110, false},
        {6 * 60 + 31, 1110, true},
        // 22:00-06:00: the night shift begun the evening before keeps yesterday until 18:00.
        {18 * 60 + 1, 360, true},
        {18 * 60, 360, false},
        {3 * 60, 360, false},
        {10 * 60, 360, false},
        // an end of exactly 12:00 belongs to the first rule: the day begins after midnight
        {0, 720, false},
        {1, 720, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(records::workDayIsToday(c.now, c.end), c.today) << c.now << " " << c.end;
}

TEST(RecordsWorkDay, RosterTimeIsUnsetUnlessHourAndMinuteAreBothStored) {
    EXPECT_EQ(records::rosterMinutes(9, 30), 570);
    EXPECT_EQ(records::rosterMinutes(0, 0), 0);
    EXPECT_EQ(records::rosterMinutes(-1, 30), -1);
    EXPECT_EQ(records::rosterMinutes(9, -1), -1);
}

TEST(RecordsWorkDay, DayBeforeFollowsTheCalendar) {
    struct Case {
        Date date, before;
    };
    const Case cases[] = {
        {{2026, 2, 5}, {2026, 2, 4}},   {{2026, 3, 1}, {2026, 2, 31}},  // 1 April -> 31 March
        {{2026, 0, 1}, {2025, 11, 31}},                                 // New Year -> 31 December
        {{2024, 2, 1}, {2024, 1, 29}},                                  // leap year
        {{2026, 2, 1}, {2026, 1, 28}},
    };
    for (const auto& c : cases) EXPECT_EQ(records::dayBefore(c.date), c.before) << c.date.day;
}

TEST(RecordsWorkDay, YesterdayAfterTheClocksGoForwardIsTheCalendarDayBefore) {
    // New York sprang forward at 02:00 on 8 March 2026: at 00:30 on 9 March, 86,400 seconds back
    // is 23:30 on 7 March.
    engine::testing::Harness h("2026-03-09 00:30", "America/New_York");
    const records::ClockReading r = records::readClock();
    EXPECT_EQ(r.today, (Date{2026, 2, 9}));
    EXPECT_EQ(r.yesterday, (Date{2026, 2, 8}));
    EXPECT_EQ(r.yesterdayHour, 23);
    EXPECT_EQ(r.yesterdayMinute, 30);
    EXPECT_EQ(r.minutesOfDay(), 30);
}

TEST(RecordsWorkDay, ZoneWithoutDaylightSavingReadsAsBefore) {
    engine::testing::Harness h("2026-03-01 00:10", "Asia/Tokyo");
    const records::ClockReading r = records::readClock();
    EXPECT_EQ(r.yesterday, (Date{2026, 1, 28}));
    EXPECT_EQ(r.yesterdayHour, 0);
    EXPECT_EQ(r.yesterdayMinute, 10);
}

TEST(RecordsWorkDay, DayMaskSetsOneBitPerWorkDayFromSunday) {
    EXPECT_EQ(records::dayMask({false, true, true, true, true, true, false}), 62);
    EXPECT_EQ(records::dayMask({true, true, true, true, true, true, true}), 127);
    EXPECT_EQ(records::dayMask({}), 0);
    EXPECT_EQ(records::dayMask({true, false, false, false, false, false, true}), 65);
}
