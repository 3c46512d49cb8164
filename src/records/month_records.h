#pragma once

#include <array>

namespace records {

inline constexpr int kKeyDaysPerMonth = 31;

// The time-card keys of one month as the record table and the screenshot scene read them. All 31
// day keys are read whatever the month's length: days past its end were never written and read
// as their defaults, so they add nothing to the sum.
struct MonthRecords {
    int year = 0;
    int month0 = 0;
    // Index = day - 1.
    std::array<int, kKeyDaysPerMonth> recordFlag{};
    std::array<int, kKeyDaysPerMonth> startTime{};
    std::array<int, kKeyDaysPerMonth> endTime{};
    std::array<int, kKeyDaysPerMonth> clockout{};
    std::array<int, kKeyDaysPerMonth> overTime{};
    // Sum of the 31 overTime entries.
    int overtimeSum = 0;
};

// The saved roster end in minutes of the day, both halves read with default 0.
int savedRosterEndMinutes();

// Reads the month from the store. A start or end that was never stored reads as the saved roster
// end; state, clock-out and overtime read 0.
MonthRecords readMonthRecords(int year, int month0);

}  // namespace records
