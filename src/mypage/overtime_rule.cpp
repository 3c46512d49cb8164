/*
 * Reckons overtime in minutes of the day, and sorts it into point bands.
 */
#include "mypage/overtime_rule.h"

namespace mypage {

int overtimeMinutes(int clockout, int rosterStart, int rosterEnd) {
    const int sinceEnd = clockout - rosterEnd;
    if (sinceEnd >= 0 && sinceEnd < 720)
        return sinceEnd;
    if (rosterStart >= rosterEnd)
        return 0;
    if (rosterStart < clockout && clockout < rosterEnd)
        return 0;
    // Past midnight the clock restarts: with the end at 1080 and a clock-out at 60, this gives
    // 420.
    const int afterMidnight = 1440 - rosterEnd + clockout;
    return afterMidnight > 1440 ? 0 : afterMidnight;
}

int clockoutPointBand(int overtime) {
    if (overtime <= 0)
        return 1;
    if (overtime <= 30)
        return 2;
    if (overtime <= 120)
        return 3;
    return 4;
}

}  // namespace mypage
