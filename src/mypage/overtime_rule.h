#pragma once

namespace mypage {

// Minutes of overtime for a clock-out at `clockout` (minutes of the day) against a roster from
// `rosterStart` to `rosterEnd` (minutes of the day). Overtime counts only up to 12 hours past
// the end; a clock-out during the shift, or on a shift that crosses midnight before its end or
// 12 hours or more after it, gives 0.
int overtimeMinutes(int clockout, int rosterStart, int rosterEnd);

// The overtime band that decides the clock-out points: 1 none, 2 up to 30 minutes, 3 up to 120,
// 4 beyond.
int clockoutPointBand(int overtime);

}  // namespace mypage
