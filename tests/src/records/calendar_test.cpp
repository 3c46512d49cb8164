/*
 * Pins the month lengths and the way pages count back from a month. Months run from 0 to 11
 * throughout, so 1 is February.
 */
#include "records/calendar.h"

#include <gtest/gtest.h>

using records::daysInMonth;
using records::monthsBefore;
using records::YearMonth;

TEST(RecordsCalendar, MonthLengthsWithTheLeapYearsOf2016Through2096) {
    struct Case {
        int year, month0, days;
    };
    // Inside the table's span every fourth year has 29 days in February. 2012 and 2104 are leap
    // years in the real calendar but lie outside it and give 28; a general leap-year rule would
    // change these results.
    const Case cases[] = {
        {2017, 0, 31},
        {2017, 1, 28},
        {2017, 2, 31},
        {2017, 3, 30},
        {2017, 4, 31},
        {2017, 5, 30},
        {2017, 6, 31},
        {2017, 7, 31},
        {2017, 8, 30},
        {2017, 9, 31},
        {2017, 10, 30},
        {2017, 11, 31},
        {2016, 1, 29},
        {2020, 1, 29},
        {2019, 1, 28},
        {2088, 1, 29},
        {2096, 1, 29},
        {2100, 1, 28},
        {2024, 1, 29},
        {2026, 1, 28},
        // The app's own table starts at 2016 and ends at 2096.
        {2012, 1, 28},
        {2104, 1, 28},
        {2020, 2, 31},
        {2020, 3, 30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(daysInMonth(c.year, c.month0), c.days) << c.year << "-" << c.month0;
}

TEST(RecordsCalendar, PagesCountBackByCalendarArithmetic) {
    struct Case {
        int year, month0, back;
        YearMonth expected;
    };
    // Counting in months since year 0 explains the rows: 2017 × 12 + 2 - 14 = 24192, which is 2016
    // × 12 + 0, so January 2016. A negative step goes forward, from December 2016 to January 2017.
    const Case cases[] = {
        {2017, 2, 0, {2017, 2}},  {2017, 2, 3, {2016, 11}},  {2017, 2, 14, {2016, 0}},
        {2017, 0, 1, {2016, 11}}, {2017, 5, 12, {2016, 5}},  {2017, 11, 12, {2016, 11}},
        {2026, 4, 13, {2025, 3}}, {2017, 1, 1, {2017, 0}},   {2017, 1, 2, {2016, 11}},
        {2017, 1, 3, {2016, 10}}, {2016, 11, -1, {2017, 0}}, {2026, 2, 120, {2016, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(monthsBefore(c.year, c.month0, c.back), c.expected)
            << c.year << "-" << c.month0 << " back " << c.back;
}
