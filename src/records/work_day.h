#pragma once

#include <array>

namespace records {

// A calendar date as the store keys take it: four-digit year, month 0-11, day 1-31.
struct Date {
    int year = 0;
    int month0 = 0;
    int day = 0;
    bool operator==(const Date&) const = default;
};

// Minutes of the day of a roster time, or -1 when the hour or the minute was never stored (-1).
int rosterMinutes(int hour, int minute);

// Whether the current work day is today (false: yesterday) at `nowMinutes`, for a roster ending
// at `endMinutes`. A work day begins 12 hours before its end time, taken as a time of day, and
// strictly after that instant.
bool workDayIsToday(int nowMinutes, int endMinutes);

// The calendar day before `date`. Yesterday is counted by the calendar, not as 86,400 seconds
// back: on the day the clocks go forward that would land two days back for an hour.
Date dayBefore(Date date);

// The clock as the time card reads it: today's local date and time, and yesterday's date with
// the hour and minute of the local time 86,400 seconds ago.
struct ClockReading {
    Date today;
    int hour = 0;
    int minute = 0;
    Date yesterday;
    int yesterdayHour = 0;
    int yesterdayMinute = 0;
    int minutesOfDay() const { return hour * 60 + minute; }
};
ClockReading readClock();

// Bit i set when weekday i (0 Sunday ... 6 Saturday) is a work day: Monday to Friday gives 62.
int dayMask(const std::array<bool, 7>& workDays);

}  // namespace records
