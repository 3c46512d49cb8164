/*
 * Checks how minutes become text: clock times pad the hour to two digits, durations do not, and
 * the three columns of a roster day depend on the record state.
 */
#include "records/record_texts.h"

#include <gtest/gtest.h>

using records::DayTexts;

TEST(RecordsRecordTexts, ClockTimesAndDurations) {
    // 19 * 60 + 5 is 1145.
    EXPECT_EQ(records::clockText(1145), "19:05");
    EXPECT_EQ(records::clockText(0), "00:00");
    EXPECT_EQ(records::clockText(545), "09:05");
    EXPECT_EQ(records::durationText(125), "2:05");
    EXPECT_EQ(records::durationText(0), "0:00");
    EXPECT_EQ(records::durationText(605), "10:05");
    EXPECT_EQ(records::durationText(6000), "100:00");
    // The hour part of -5 is 0, so the sign has to be written separately.
    EXPECT_EQ(records::durationText(-5), "-0:05");
}

TEST(RecordsRecordTexts, EachRecordStateFillsTheThreeColumnsItsOwnWay) {
    struct Case {
        int state;
        DayTexts expected;
    };
    // 7 gives the same blank columns as 0.
    const Case cases[] = {
        {0, {"", "", ""}},
        {1, {"09:00", "-----", "-----"}},
        {2, {"09:00", "19:05", "2:05"}},
        {3, {"休み", "休み", "-----"}},
        {7, {"", "", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            records::rosterDayTexts(app::keys::recordStateFromNumber(c.state), 540, 1145, 125),
            c.expected)
            << c.state;
}
