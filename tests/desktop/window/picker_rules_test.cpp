/*
 * Checks the picker's rules without a window: how many steps a hold is worth, how the wheels wrap,
 * and how typed digits become a time. The free functions work on plain values, while DigitEntry
 * gathers digits and writes to the caller's Time only once they are complete or finished and read
 * as a valid time. HostOverlays shows the same behaviour in its own tests.
 */
#include "window/picker_rules.h"

#include <gtest/gtest.h>

namespace desktop::picker {
namespace {

TEST(DesktopPickerRules, AHeldArrowStepsOnceThenRepeatsAfterTheFirstDelay) {
    const struct {
        double held;
        int steps;
    } cases[] = {
        {0, 1},
        {0.1, 1},
        {kFirstRepeat - 0.001, 1},  // a press held a little long is still one step
        {kFirstRepeat, 2},
        {kFirstRepeat + kRepeatEvery - 0.001, 2},
        {kFirstRepeat + kRepeatEvery, 3},
        {kFirstRepeat + 10 * kRepeatEvery, 12},
        {-1, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(stepsHeldFor(c.held), c.steps) << c.held;
    // The usual desktop timing: a first repeat after 0.4 to 0.5 s, then every 50 to 100 ms.
    EXPECT_GE(kFirstRepeat, 0.4);
    EXPECT_LE(kFirstRepeat, 0.5);
    EXPECT_GE(kRepeatEvery, 0.05);
    EXPECT_LE(kRepeatEvery, 0.1);
}

TEST(DesktopPickerRules, AHoldSummedFromFramesCountsTheSameSteps) {
    // A second of 1/60 s frames, as the window adds them up.
    double held = 0;
    // Sixty additions of 1.0 / 60 need not sum to exactly 1, and that rounding must not cost a
    // step.
    for (int i = 0; i < 60; ++i) held += 1.0 / 60;
    EXPECT_EQ(stepsHeldFor(held), 2 + static_cast<int>((1.0 - kFirstRepeat) / kRepeatEvery));
    // Ever more steps as the hold goes on, never fewer.
    int last = 0;
    for (double t = 0; t < 3; t += 1.0 / 60) {
        const int steps = stepsHeldFor(t);
        EXPECT_GE(steps, last) << t;
        last = steps;
    }
    // At 0.1 s a repeat this would be some 1e13 steps, beyond a 32-bit int. The count has to stay
    // positive, not overflow.
    EXPECT_GT(stepsHeldFor(1e12), 0);
}

TEST(DesktopPickerRules, StepsWrapRoundEachWheel) {
    EXPECT_EQ(stepHour({23, 59}, 1), (Time{0, 59}));
    EXPECT_EQ(stepHour({0, 5}, -1), (Time{23, 5}));
    EXPECT_EQ(stepMinute({23, 59}, 1), (Time{23, 0}));
    EXPECT_EQ(stepMinute({7, 0}, -1), (Time{7, 59}));
    // 30 - 125 is -95, and adding 120 gives 25. The % operator alone would leave a negative
    // remainder.
    EXPECT_EQ(stepMinute({7, 30}, -125), (Time{7, 25}));
    EXPECT_EQ(stepHour({7, 30}, 49), (Time{8, 30}));
}

TEST(DesktopPickerRules, TypedDigitsReadAsAClockDoes) {
    const struct {
        const char* digits;
        std::optional<Time> time;
    } cases[] = {
        {"2145", Time{21, 45}}, {"0000", Time{0, 0}},   {"2359", Time{23, 59}},
        {"0905", Time{9, 5}},   {"945", Time{9, 45}},   {"21", Time{21, 0}},
        {"9", Time{9, 0}},      {"09", Time{9, 0}},     {"2575", std::nullopt},
        {"2400", std::nullopt}, {"1260", std::nullopt}, {"24", std::nullopt},
        {"960", std::nullopt},  {"", std::nullopt},     {"21450", std::nullopt},
        {"21:4", std::nullopt}, {"-945", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        const auto read = typedTime(c.digits);
        ASSERT_EQ(read.has_value(), c.time.has_value());
        if (read) {
            EXPECT_EQ(*read, *c.time);
        }
    }
}

TEST(DesktopPickerRules, TheFourthDigitSetsTheTimeOrIsRefused) {
    using Result = DigitEntry::Result;
    DigitEntry entry;
    Time time{8, 30};
    EXPECT_EQ(entry.shown(), "--:--");
    EXPECT_EQ(entry.type(2, time), Result::Pending);
    EXPECT_EQ(entry.shown(), "2-:--");
    EXPECT_EQ(entry.type(1, time), Result::Pending);
    EXPECT_EQ(entry.type(4, time), Result::Pending);
    // The places fill from the left, although finishing on these three digits would read them as
    // 2:14.
    EXPECT_EQ(entry.shown(), "21:4-");
    EXPECT_EQ(time, (Time{8, 30})) << "nothing is set before the entry is complete";
    EXPECT_EQ(entry.type(5, time), Result::Set);
    EXPECT_EQ(time, (Time{21, 45}));
    EXPECT_TRUE(entry.empty());

    for (int d : {2, 5, 7}) EXPECT_EQ(entry.type(d, time), Result::Pending);
    EXPECT_EQ(entry.type(5, time), Result::Refused);
    EXPECT_EQ(time, (Time{21, 45})) << "a refused entry leaves the time as it was";
    EXPECT_TRUE(entry.empty()) << "and the next digit starts afresh";

    // Pending does not promise that anything was stored: 10 is ignored.
    EXPECT_EQ(entry.type(10, time), Result::Pending);
    EXPECT_TRUE(entry.empty()) << "no digit";
}

TEST(DesktopPickerRules, EnterSetsWhatFewerDigitsReadAsAndADigitCanBeTakenBack) {
    using Result = DigitEntry::Result;
    DigitEntry entry;
    Time time{8, 30};
    // An empty entry must succeed here, although typedTime("") gives no time.
    EXPECT_EQ(entry.finish(time), Result::Set) << "nothing pending: the time as it is";
    EXPECT_EQ(time, (Time{8, 30}));

    entry.type(9, time);
    entry.type(4, time);
    entry.type(7, time);
    EXPECT_TRUE(entry.erase());
    entry.type(5, time);
    EXPECT_EQ(entry.digits(), "945");
    EXPECT_EQ(entry.finish(time), Result::Set);
    EXPECT_EQ(time, (Time{9, 45}));
    EXPECT_FALSE(entry.erase());

    entry.type(2, time);
    entry.type(4, time);
    EXPECT_EQ(entry.finish(time), Result::Refused);
    EXPECT_EQ(time, (Time{9, 45}));
    EXPECT_TRUE(entry.empty());
}

}  // namespace
}  // namespace desktop::picker
