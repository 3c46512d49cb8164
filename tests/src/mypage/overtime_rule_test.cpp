/*
 * Runs two tables over the clock-out arithmetic: overtimeMinutes turns three minutes of the day
 * into overtime, and clockoutPointBand turns that overtime into a point band from 1 to 4.
 */
#include "mypage/overtime_rule.h"

#include <gtest/gtest.h>

namespace {
constexpr int at(int hour, int minute) {
    return hour * 60 + minute;
}
}  // namespace

TEST(MyPageOvertimeRule, CasesOfTheDayAndTheNightRoster) {
    struct Case {
        const char* what;
        int clockout, start, end, overtime;
    };
    // Overtime wraps at midnight: leaving at 01:00 after an 18:00 end is 60 - 1080 + 1440 = 420.
    // The day roster counts up to the next start, 900 at 09:00, while the night roster gives 719
    // at 17:59 but 0 at 19:00.
    const Case cases[] = {
        {"at the end", at(18, 0), at(9, 0), at(18, 0), 0},
        {"half an hour", at(18, 30), at(9, 0), at(18, 0), 30},
        {"31 minutes", at(18, 31), at(9, 0), at(18, 0), 31},
        {"past two hours", at(20, 1), at(9, 0), at(18, 0), 121},
        {"after midnight", at(1, 0), at(9, 0), at(18, 0), 420},
        {"during the shift", at(10, 0), at(9, 0), at(18, 0), 0},
        {"12 hours after the end", at(6, 0), at(9, 0), at(18, 0), 720},
        {"11:59 after the end", at(5, 59), at(9, 0), at(18, 0), 719},
        {"at the start", at(9, 0), at(9, 0), at(18, 0), 900},
        {"night: 90 minutes", at(7, 30), at(22, 0), at(6, 0), 90},
        {"night: during the shift", at(2, 0), at(22, 0), at(6, 0), 0},
        {"night: 13 hours after", at(19, 0), at(22, 0), at(6, 0), 0},
        {"night: 11:59 after", at(17, 59), at(22, 0), at(6, 0), 719},
        {"night: before the start", at(23, 0), at(22, 0), at(6, 0), 0},
        {"night: at the end", at(6, 0), at(22, 0), at(6, 0), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mypage::overtimeMinutes(c.clockout, c.start, c.end), c.overtime) << c.what;
}

TEST(MyPageOvertimeRule, PointBandsByOvertime) {
    struct Case {
        int overtime, band;
    };
    // Upper edges belong to the lower band: 30 is still band 2 and 120 still band 3.
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{30, 2}, Case{31, 3}, Case{120, 3},
                         Case{121, 4}, Case{720, 4}})
        EXPECT_EQ(mypage::clockoutPointBand(c.overtime), c.band) << c.overtime;
}
