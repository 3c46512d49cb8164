/*
 * Turns roster alarm requests into static calls on the host activity through callHost.
 */
#include "bridges/alarm_manager.h"

#include "bridges/host_call.h"

namespace bridges {

void AlarmManager::alarmSetting(int recorded, int dayMask, int startHour, int startMinute,
                                int endHour, int endMinute, int flag, bool /*spare*/) {
    // The seven ints follow the signature's order, so both must change together.
    callHost("alarmSetting", "(IIIIIII)V",
             {recorded, dayMask, startHour, startMinute, endHour, endMinute, flag});
}

void AlarmManager::alarmCanceling() {
    callHost("alarmCanceling", "()V", {});
}

}  // namespace bridges
