#pragma once

#include "engine/store.h"

namespace app {

// The one writer of a work day's time card: its record state, roster times, clock-out time and
// overtime, and the month, year and lifetime overtime sums. Every recorded action ends with a
// flush, so a crash right after the user's answer cannot lose it.
//
// The date is the work day the attendance belongs to (year with four digits, month 0-11, day
// 1-31), not necessarily today's calendar date. Times are minutes of the day; -1 is stored as
// it comes for a roster time that is not set.
class TimeCard {
  public:
    TimeCard(int year, int month0, int day, engine::Store& store = engine::Store::shared())
        : year_(year), month0_(month0), day_(day), store_(store) {}

    // Clocked in with the roster in force now; the end is written again at clock-out.
    void clockIn(int rosterStart, int rosterEnd) const;
    void dayOff() const;
    // Clocked out at `clockoutMinutes` (now, or the time the user corrected) with the roster
    // end in force now. The overtime is added to the three sums, each kept at the int range's
    // end rather than wrapping; they only ever grow here and are never recomputed from the days.
    void clockOut(int rosterEnd, int clockoutMinutes, int overtimeMinutes) const;

  private:
    int year_;
    int month0_;
    int day_;
    engine::Store& store_;
};

}  // namespace app
