/*
 * Checks the sums and counts behind the monthly and yearly overtime averages, and the text made
 * from them. Each collecting test seeds the shared store, gathers statistics for a given year,
 * zero-based month and number of past months, and formats the result as hours and minutes. Periods
 * without overtime stay out of the count, so they do not lower an average.
 */
#include "records/overtime_statistics.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/store_keys.h"
#include "engine/store.h"
#include "engine/testing.h"

namespace keys = app::keys;

namespace {
// The store of the test's own engine with `values` in it.
engine::Store& storeWith(const std::map<std::string, int>& values) {
    // The reference is to the shared store, so the caller must create its engine first and keep it
    // alive while using the result.
    auto& store = engine::Store::shared();
    for (const auto& [key, value] : values) store.setInt(key, value);
    return store;
}
}  // namespace

TEST(RecordsOvertimeStatistics, MonthsBeforeTodayCountOnlyWithOvertime) {
    engine::testing::FreshEngine engine;
    // February 2017 with three past months: January, December and November (months 0, 11, 10).
    auto& store = storeWith({{keys::overtimeMonth(2017, 0), 400},
                             {keys::overtimeMonth(2016, 11), 0},
                             {keys::overtimeMonth(2016, 10), 600},
                             // Not read: the current month and one month too far back.
                             {keys::overtimeMonth(2017, 1), 9000},
                             {keys::overtimeMonth(2016, 9), 9000}});
    const auto stats = records::collectStatistics(store, 2017, 1, 3);
    EXPECT_EQ(stats.monthSum, 1000);
    EXPECT_EQ(stats.monthCount, 2);
    // 1000 / 2 = 500 minutes, which is 8:20; counting the empty December would give 5:33.
    EXPECT_EQ(records::averageText(stats.monthSum, stats.monthCount), "8:20");
}

TEST(RecordsOvertimeStatistics, FirstMonthOfUseHasNoMonthAverage) {
    engine::testing::FreshEngine engine;
    auto& store = storeWith({{keys::overtimeMonth(2017, 0), 400}});
    const auto stats = records::collectStatistics(store, 2017, 1, 0);
    // With zero past months January is not read, although it holds 400 minutes.
    EXPECT_EQ(stats.monthCount, 0);
    EXPECT_EQ(records::averageText(stats.monthSum, stats.monthCount), "-----");
}

TEST(RecordsOvertimeStatistics, TheFourYearsBeforeTodayCountOnlyWithOvertime) {
    engine::testing::FreshEngine engine;
    auto& store = storeWith({{keys::overtimeYear(2015), 3000},
                             {keys::overtimeYear(2016), 5000},
                             {keys::overtimeYear(2017), 99999},
                             {keys::overtimeYear(2012), 99999}});
    const auto stats = records::collectStatistics(store, 2017, 4, 0);
    EXPECT_EQ(stats.yearSum, 8000);
    EXPECT_EQ(stats.yearCount, 2) << "2013 and 2014 read 0 and are not counted";
    // 8000 / 2 = 4000 minutes, or 66:40; hours run on past 24.
    EXPECT_EQ(records::averageText(stats.yearSum, stats.yearCount), "66:40");
}

TEST(RecordsOvertimeStatistics, AveragesDivideWholeMinutes) {
    // 1000 / 3 is cut to 333 minutes. The next case shows minutes padded to two digits, and a
    // count of 0 gives dashes instead of a division.
    EXPECT_EQ(records::averageText(1000, 3), "5:33");
    EXPECT_EQ(records::averageText(605, 1), "10:05");
    EXPECT_EQ(records::averageText(0, 0), "-----");
}
