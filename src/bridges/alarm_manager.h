#pragma once

namespace bridges {

// The host's roster alarm; no answer comes back.
class AlarmManager {
  public:
    AlarmManager() = delete;

    // Replaces the scheduled alarm. `recorded` is the current work day's record state, `dayMask`
    // has bit i set for roster weekday i (0 Sunday). `spare` is accepted for the callers' sake
    // and never reaches the host.
    static void alarmSetting(int recorded, int dayMask, int startHour, int startMinute, int endHour,
                             int endMinute, int flag, bool spare);
    static void alarmCanceling();
};

}  // namespace bridges
