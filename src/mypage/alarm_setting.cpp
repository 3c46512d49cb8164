// The clock-in reminder: every call hands the whole roster to the host, which replaces any
// earlier schedule.
#include <array>

#include "app/store_keys.h"
#include "bridges/alarm_manager.h"
#include "engine/log.h"
#include "engine/store.h"
#include "mypage/my_page_scene.h"

namespace mypage {

void MyPageScene::alarmSetting(bool flag) {
    engine::log("MyPageScene:%s", "alarmSetting");
    const auto& store = engine::Store::shared();
    // Switching the alarm off is the settings scene's work; nothing is cancelled from here.
    if (!store.getBool(app::keys::kRosterAlarm, false))
        return;
    const int startHour = store.getInt(app::keys::kRosterStartHour, 0);
    const int startMinute = store.getInt(app::keys::kRosterStartMinute, 0);
    const int endHour = store.getInt(app::keys::kRosterEndHour, -1);
    const int endMinute = store.getInt(app::keys::kRosterEndMinute, -1);
    if (startHour == -1 || startMinute == -1 || endHour == -1 || endMinute == -1) {
        engine::log("退勤時間　データ無し");
        return;
    }
    std::array<bool, 7> workDays{};
    for (int i = 0; i < 7; ++i)
        workDays[static_cast<size_t>(i)] = store.getBool(app::keys::rosterDay(i), false);
    const int mask = records::dayMask(workDays);
    engine::log("alarm_day_10s:%d", mask);
    if (mask == 0)
        return;
    bridges::AlarmManager::alarmSetting(isRecord, mask, startHour, startMinute, endHour, endMinute,
                                        flag ? 1 : 0, dayFlag);
}

}  // namespace mypage
