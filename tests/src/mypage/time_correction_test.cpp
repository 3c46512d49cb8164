/*
 * Checks how a user corrects the clock-out time offered in the confirmation dialog, using a time
 * picker on the host side. The fixture brings the page to that open dialog; each test then opens
 * the picker and answers, cancels or closes it. The page updates the time and overtime lines and
 * unlocks the answer buttons, and the values are stored once Yes is tapped.
 */
#include <gtest/gtest.h>

#include "tests/src/mypage/my_page_fixture.h"

namespace keys = app::keys;

namespace {
struct Confirming : MyPageFixture {
    Confirming(const char* now, int startHour, int endHour) : MyPageFixture(now) {
        laterVisit();
        setRoster(startHour, 0, endHour, 0);
        // The month in the key counts from 0. The record has to exist before the page opens, so
        // that it starts out clocked in and offers the clock-out button.
        store().setInt("Key_Recored_2026_2_5", keys::kRecordClockedIn);
        page = openMyPage();
        h.advance(1.0);
        EXPECT_TRUE(tapAndSettle("button_clockout_off.png"));
    }
    bool changeTime() { return tap("button_timed_off.png"); }
    bool answersEnabled() const {
        // A dialog that is not there counts as disabled.
        return page->dialogButtons() && page->dialogButtons()->isEnabled();
    }
    mypage::MyPageScene* page = nullptr;
};
}  // namespace

TEST(MyPageTimeCorrection, PickerOpensAtTheRosterEndWithTheAnswersDisabled) {
    Confirming f("2026-03-05 18:45", 9, 18);
    ASSERT_TRUE(f.changeTime());
    EXPECT_EQ(f.lastHost("getPicker"), "getPicker 2 18 0");
    EXPECT_FALSE(f.answersEnabled());
    EXPECT_EQ(f.h.findMenuItem("button_yes_off.png"), nullptr);
}

TEST(MyPageTimeCorrection, PickedTimeUpdatesBothLinesAndIsStoredOnYes) {
    Confirming f("2026-03-05 18:45", 9, 18);
    ASSERT_TRUE(f.changeTime());
    ASSERT_TRUE(f.hostActivity().answerPicker(19, 15));
    f.h.frame();
    EXPECT_NE(f.h.findLabel("本日の退勤時間： 19:15"), nullptr);
    EXPECT_NE(f.h.findLabel("本日の残業時間： 1時間15分"), nullptr);
    EXPECT_TRUE(f.answersEnabled());
    ASSERT_TRUE(f.tapAndSettle("button_yes_off.png"));
    // Times are stored in minutes since midnight: 19 × 60 + 15 = 1155. The shift ends at 18:00,
    // which is 1080, leaving 75 minutes of overtime.
    EXPECT_EQ(f.store().getInt("Key_Clockout_2026_2_5", -1), 1155);
    EXPECT_EQ(f.store().getInt("Key_Overtime_2026_2_5", -1), 75);
    EXPECT_EQ(f.store().getInt(keys::kOvertimeTotal, -1), 75);
}

TEST(MyPageTimeCorrection, TimesInsideTheShiftGiveNoOvertime) {
    struct Case {
        const char* now;
        int startHour, endHour, hour;
    };
    // The second shift runs past midnight, from 22:00 to 6:00. Comparing hours alone would put 23
    // after 6 and report overtime for a time within the shift.
    for (const Case c :
         {Case{"2026-03-05 18:45", 9, 18, 12}, Case{"2026-03-05 23:30", 22, 6, 23}}) {
        Confirming f(c.now, c.startHour, c.endHour);
        ASSERT_TRUE(f.changeTime());
        ASSERT_TRUE(f.hostActivity().answerPicker(c.hour, 0));
        f.h.frame();
        EXPECT_NE(f.h.findLabel("本日は残業しませんでした。"), nullptr) << c.now;
        EXPECT_EQ(f.page->pendingOvertime(), 0);
    }
}

TEST(MyPageTimeCorrection, CancelKeepsTheOfferedValuesAndWorkingButtons) {
    Confirming f("2026-03-05 18:45", 9, 18);
    ASSERT_TRUE(f.changeTime());
    ASSERT_TRUE(f.hostActivity().cancelPicker());
    f.h.frame();
    EXPECT_TRUE(f.answersEnabled());
    EXPECT_NE(f.h.findLabel("本日の退勤時間：18:45"), nullptr);
    EXPECT_NE(f.h.findLabel("本日の残業時間：45分"), nullptr);
    ASSERT_TRUE(f.tapAndSettle("button_yes_off.png"));
    // The offered 18:45 is kept: 18 × 60 + 45 = 1125, which is 45 minutes after the shift's end.
    EXPECT_EQ(f.store().getInt("Key_Clockout_2026_2_5", -1), 1125);
    EXPECT_EQ(f.store().getInt("Key_Overtime_2026_2_5", -1), 45);
}

TEST(MyPageTimeCorrection, ClosedPickerAppliesTheTimeAndRemovesThePicker) {
    Confirming f("2026-03-05 18:45", 9, 18);
    ASSERT_TRUE(f.changeTime());
    // Called on the page directly instead of through the host's answer; this path also has to
    // remove the picker.
    f.page->onClosePicker(20, 0);
    EXPECT_EQ(f.hostActivity().callCount("deleteTimePicker"), 1u);
    EXPECT_NE(f.h.findLabel("本日の残業時間： 2時間0分"), nullptr);
    EXPECT_TRUE(f.answersEnabled());
}

TEST(MyPageTimeCorrection, UnsetRosterEndOpensThePickerAtMidnight) {
    Confirming f("2026-03-05 18:45", 9, 18);
    // Removed only after the dialog is open, so the picker alone has to cope with the missing
    // hour.
    f.store().remove(keys::kRosterEndHour);
    ASSERT_TRUE(f.changeTime());
    EXPECT_EQ(f.lastHost("getPicker"), "getPicker 2 0 0");
}
