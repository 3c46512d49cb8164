/*
 * Turns clock readings and roster times into the minutes, dates and day bits by which a work day
 * is chosen and stored.
 */
#include "records/work_day.h"

#include <chrono>

#include "engine/clock.h"

namespace records {

int rosterMinutes(int hour, int minute) {
    if (hour == -1 || minute == -1)
        return -1;
    return hour * 60 + minute;
}

bool workDayIsToday(int nowMinutes, int endMinutes) {
    // An end at 18:00 is 1080, so today counts from minute 361, 06:01.
    if (endMinutes >= 720)
        return nowMinutes > endMinutes - 720;
    // An end at 02:00 is 120: minute 840 is still yesterday, 841 is today.
    return nowMinutes > endMinutes + 720;
}

Date dayBefore(Date date) {
    using namespace std::chrono;
    const year_month_day ymd{year{date.year}, month{static_cast<unsigned>(date.month0 + 1)},
                             day{static_cast<unsigned>(date.day)}};
    // An impossible date, such as 31 April, comes back unchanged.
    if (!ymd.ok())
        return date;
    const year_month_day before{sys_days{ymd} - days{1}};
    return {static_cast<int>(before.year()), static_cast<int>(unsigned{before.month()}) - 1,
            static_cast<int>(unsigned{before.day()})};
}

ClockReading readClock() {
    const auto& clock = engine::Clock::shared();
    const double now = clock.now();
    const engine::LocalTime local = clock.toLocal(now);
    // Both readings derive from one now, so midnight cannot fall between them.
    const engine::LocalTime earlier = clock.toLocal(now - 86400);
    ClockReading r;
    r.today = {local.year, local.month, local.day};
    r.hour = local.hour;
    r.minute = local.minute;
    r.yesterday = dayBefore(r.today);
    r.yesterdayHour = earlier.hour;
    r.yesterdayMinute = earlier.minute;
    return r;
}

int dayMask(const std::array<bool, 7>& workDays) {
    int mask = 0;
    for (int i = 0; i < 7; ++i)
        if (workDays[static_cast<size_t>(i)])
            mask |= 1 << i;
    return mask;
}

}  // namespace records
