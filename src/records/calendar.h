#pragma once

namespace records {

// A calendar month with the store's month numbering (0 is January).
struct YearMonth {
    int year = 0;
    int month0 = 0;
    bool operator==(const YearMonth&) const = default;
};

// The month `monthsBack` months before (year, month0); negative counts go forward.
YearMonth monthsBefore(int year, int month0, int monthsBack);

// Days of a month as the app has always counted them: February has 29 days in every fourth year
// from 2016 through 2096 and 28 in all others.
int daysInMonth(int year, int month0);

}  // namespace records
