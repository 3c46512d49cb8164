// Correcting the offered clock-out time with the host's time picker.
#include "bridges/picker_manager.h"
#include "engine/log.h"
#include "mypage/clockout_message.h"
#include "mypage/my_page_scene.h"
#include "mypage/overtime_rule.h"

namespace mypage {
namespace {
constexpr int kClockoutPicker = 2;

// The menu is held weakly, so if it is already gone this does nothing.
void enable(const engine::WeakRef<engine::Menu>& menu, bool on) {
    if (engine::Menu* m = menu.get())
        m->setEnabled(on);
}
}  // namespace

void MyPageScene::buttonClockoutNoCallback(engine::Ref*) {
    engine::log("MyPageScene:%s", "buttonClockoutNoCallback");
    sePlay();
    // The confirmation cannot be answered while the picker is up.
    enable(dialogMenu, false);
    int end = getRosterEndTime();
    // -1 stands for no end time and opens the picker at 0:00; left as it is, it would pass a
    // minute of -1. An end of 1110 opens it at 18:30.
    if (end == -1)
        end = 0;
    bridges::PickerManager::setDelegate(this);
    bridges::PickerManager::getTimePicker(kClockoutPicker, end / 60, end % 60);
}

// Overtime is worked out afresh from the picked time, 18:45 being minute 1125, and never added to
// the old value, so applying the same time twice changes nothing. The fields are set even when the
// labels are gone.
void MyPageScene::applyPickedTime(int hour, int minute) {
    clockoutHH = hour;
    clockoutMM = minute;
    // The qualifier is needed because the member of the same name hides the function here.
    overtimeMinutes =
        mypage::overtimeMinutes(hour * 60 + minute, getRosterStartTime(), getRosterEndTime());
    if (engine::Label* label = clockoutTimeLabel.get())
        label->setString(clockoutTimeLine(hour, minute, true));
    if (engine::Label* label = overtimeLabel.get())
        label->setString(overtimeLine(overtimeMinutes, true));
}

void MyPageScene::onSuccessPicker(int hour, int minute) {
    engine::log("MyPageScene:%s", "onSuccessPicker");
    engine::log("%d:%d", hour, minute);
    applyPickedTime(hour, minute);
    enable(dialogMenu, true);
}

// Keeps the earlier time and overtime, and only lets the confirmation be answered again.
void MyPageScene::onCancelPicker() {
    engine::log("MyPageScene:%s", "onCancelPicker");
    enable(dialogMenu, true);
}

void MyPageScene::onClosePicker(int hour, int minute) {
    engine::log("MyPageScene:%s", "onClosePicker");
    engine::log("%d:%d", hour, minute);
    applyPickedTime(hour, minute);
    bridges::PickerManager::deleteTimePicker();
    enable(dialogMenu, true);
}

}  // namespace mypage
