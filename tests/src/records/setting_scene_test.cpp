/*
 * Works the roster settings scene through its buttons and the host's time picker, then checks the
 * store, the calls sent to the host and the dialogs. Edits stay in the view until a save is
 * accepted; a refused one leaves the store as it was. An accepted save writes the roster, sets or
 * cancels the alarm, shows a dialog and goes on to my page. Stored values have to be in place
 * before open() for the scene to show them.
 */
#include "records/setting_scene.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "tests/src/mypage/my_page_fixture.h"

namespace keys = app::keys;
using records::SettingScene;

namespace {
// Made inside each test instead of through TEST_F, so that a test can choose the clock and the
// night roster test can start afresh for each case.
struct Settings : MyPageFixture {
    explicit Settings(const char* now = "2026-03-05 10:00") : MyPageFixture(now) {}
    SettingScene* open() {
        engine::Director::shared().replaceScene(SettingScene::createScene());
        // The replaced scene becomes the running one with this frame, so scene() is asked only
        // after it.
        h.frame();
        return scene();
    }
    // Looked up on every call, and null as soon as another scene is running.
    SettingScene* scene() const { return dynamic_cast<SettingScene*>(h.mainLayer()); }
    // The start-time (0) or end-time (1) button: the time buttons carry their label.
    bool tapTimeButton(int which) {
        // Counts down over the labels that sit on a menu item; the others do not touch the
        // counter. With 1 the first such label is passed over and the second one tapped.
        for (engine::Label* l : h.labels())
            if (l->parent() && dynamic_cast<engine::MenuItem*>(l->parent()) && which-- == 0)
                return h.tapNode(l->parent());
        return false;
    }
    // Opens the picker, answers it as the host would and runs a frame for the answer to reach the
    // view. False means there was no such button or the picker took no answer.
    bool pick(int which, int hour, int minute) {
        if (!tapTimeButton(which))
            return false;
        const bool answered = hostActivity().answerPicker(hour, minute);
        h.frame();
        return answered;
    }
    bool toggleDay(int weekday, bool currentlyOn) {
        // The image name holds the current state, so a wrong currentlyOn finds no button and the
        // toggle fails. Day 0 is Sunday.
        return tap(engine::stringFormat("button_day/button_day_%02d_%s.png", weekday,
                                        currentlyOn ? "on" : "off"));
    }
    bool save() { return tapAndSettle("button_save_off.png"); }
};
}  // namespace

TEST(RecordsSettingScene, FreshStoreShowsWeekdaysMidnightAndAlarmOnAndRefusesToSave) {
    Settings s;
    s.open();
    for (int d = 0; d < 7; ++d) {
        // Monday to Friday are on by default.
        const bool on = d >= 1 && d <= 5;
        EXPECT_NE(s.h.findMenuItem(engine::stringFormat("button_day/button_day_%02d_%s.png", d,
                                                        on ? "on" : "off")),
                  nullptr)
            << d;
    }
    EXPECT_NE(s.h.findMenuItem("button_on.png"), nullptr);
    EXPECT_EQ(s.scene()->getRosterStart(), "00:00");
    EXPECT_EQ(s.scene()->getRosterEnd(), "00:00");
    EXPECT_EQ(s.lastHost("sendScreen"), "sendScreen \"SettingScene\"");

    // Both times are still 00:00, and an equal start and end is refused.
    ASSERT_TRUE(s.save());
    EXPECT_NE(s.h.findLabel("出勤時間と退勤時間が同じです。\n\n時間を再設定してください。"),
              nullptr);
    EXPECT_EQ(s.scene()->saved(), 0);
    EXPECT_FALSE(s.store().has(keys::kRosterStartHour));
    EXPECT_EQ(s.hostActivity().callCount("alarmSetting"), 0u);
    // It closes by itself and the scene stays.
    s.h.advance(3.0);
    EXPECT_EQ(s.scene()->getChildByTag(SettingScene::kDialogTag), nullptr);
    s.h.frame();
    EXPECT_EQ(s.h.mainLayer()->className(), "SettingScene");
    EXPECT_NE(s.h.findMenuItem("button_save_off.png"), nullptr) << "the main menu works again";
}

TEST(RecordsSettingScene, NoWeekdayIsRefusedAndWritesNothing) {
    Settings s;
    s.open();
    ASSERT_TRUE(s.pick(0, 9, 0));
    ASSERT_TRUE(s.pick(1, 18, 0));
    // Switches off the five default days, which leaves none chosen.
    for (int d = 1; d <= 5; ++d) ASSERT_TRUE(s.toggleDay(d, true)) << d;
    ASSERT_TRUE(s.save());
    EXPECT_NE(s.h.findLabel("曜日を設定してください。"), nullptr);
    // The times were valid, yet not even they are stored: the weekday check comes before the first
    // write.
    EXPECT_FALSE(s.store().has(keys::kRosterEndHour));
    EXPECT_FALSE(s.store().has(keys::rosterDay(1)));
    EXPECT_EQ(s.hostActivity().callCount("alarmSetting"), 0u);
    EXPECT_EQ(s.hostActivity().callCount("alarmCanceling"), 0u);
    EXPECT_FALSE(s.scene()->menuLayer()->getEditFlag()) << "cleared even when refused";
}

TEST(RecordsSettingScene, DayRosterSavesSendsTheAlarmAndReturnsToMyPage) {
    Settings s("2026-03-05 10:00");
    s.open();
    ASSERT_TRUE(s.pick(0, 9, 0));
    // The picker is asked with 0 for the start or 1 for the end, then the hour and minute the view
    // shows at that moment.
    EXPECT_EQ(s.hostActivity().lastCall("getPicker")->toString(), "getPicker 0 0 0");
    ASSERT_TRUE(s.pick(1, 18, 0));
    EXPECT_EQ(s.hostActivity().lastCall("getPicker")->toString(), "getPicker 1 0 0");
    EXPECT_NE(s.h.findLabel("09:00"), nullptr);
    EXPECT_NE(s.h.findLabel("18:00"), nullptr);
    EXPECT_TRUE(s.scene()->menuLayer()->getEditFlag());
    // The end is 18:00, so the work day changes at 06:00. At 10:00 it is already today, 5 March,
    // whose record (month 2, as months count from 0) goes to the alarm.
    s.store().setInt("Key_Recored_2026_2_5", 1);

    ASSERT_TRUE(s.save());
    EXPECT_EQ(s.store().getInt(keys::kRosterStartHour, -1), 9);
    EXPECT_EQ(s.store().getInt(keys::kRosterEndHour, -1), 18);
    EXPECT_EQ(s.store().getInt(keys::kRosterEndMinute, -1), 0);
    EXPECT_TRUE(s.store().getBool(keys::kRosterAlarm, false));
    EXPECT_TRUE(s.store().getBool(keys::rosterDay(1), false));
    EXPECT_FALSE(s.store().getBool(keys::rosterDay(0), true));
    // True for a day roster; a shift that runs past midnight stores false.
    EXPECT_TRUE(s.store().getBool(keys::kRosterMode, false));
    EXPECT_FALSE(s.store().hasPendingWrites());
    // First comes the record state of the work day, then the day mask, 2 + 4 + 8 + 16 + 32 = 62
    // for Monday to Friday, then 9:00 and 18:00 as hours and minutes.
    EXPECT_EQ(s.lastHost("alarmSetting"), "alarmSetting 1 62 9 0 18 0 0");
    EXPECT_NE(s.h.findLabel("設定を保存しました。"), nullptr);
    EXPECT_NE(s.h.findLabel("プッシュ通知は  ON  です"), nullptr);
    EXPECT_NE(
        s.h.findLabel(
            "※残業カウンターは最大12時間です。\n12時間を超えると退勤ボタンが\n押せなくなります。"),
        nullptr);

    // The two steps enclose the moment of leaving: the scene is still there after 2.3 seconds and
    // gone half a second later.
    s.h.advance(2.3);
    EXPECT_EQ(s.h.mainLayer()->className(), "SettingScene");
    s.h.advance(0.5);
    s.h.frame();
    EXPECT_EQ(s.h.mainLayer()->className(), "MyPageScene") << "about 3.5 s after the tap";
}

TEST(RecordsSettingScene, NightRosterSavesInNightModeForYesterdaysWorkDay) {
    struct Case {
        const char* now;
        const char* record;
        int state;
        const char* expected;
    };
    // With an end of 06:00 the work day changes at 18:00. At 10:00 the record of 4 March counts,
    // so state 2 is sent; one minute after 18:00 it is that of 5 March, with state 1.
    const Case cases[] = {
        {"2026-03-05 10:00", "Key_Recored_2026_2_4", 2, "alarmSetting 2 127 22 0 6 0 0"},
        {"2026-03-05 18:01", "Key_Recored_2026_2_5", 1, "alarmSetting 1 127 22 0 6 0 0"},
    };
    for (const auto& c : cases) {
        Settings s(c.now);
        s.store().setInt(c.record, c.state);
        // All seven days are on, which makes the mask 127.
        for (int d = 0; d < 7; ++d) s.store().setBool(keys::rosterDay(d), true);
        s.open();
        ASSERT_TRUE(s.pick(0, 22, 0));
        ASSERT_TRUE(s.pick(1, 6, 0));
        ASSERT_TRUE(s.save());
        EXPECT_NE(s.h.findLabel("設定を保存しました。\n(夜勤モード)"), nullptr) << c.now;
        EXPECT_FALSE(s.store().getBool(keys::kRosterMode, true));
        EXPECT_EQ(s.lastHost("alarmSetting"), c.expected) << c.now;
    }
}

TEST(RecordsSettingScene, AlarmOffSendsOnlyTheCancel) {
    Settings s;
    s.open();
    ASSERT_TRUE(s.pick(0, 9, 0));
    ASSERT_TRUE(s.pick(1, 18, 0));
    ASSERT_TRUE(s.tap("button_on.png"));
    EXPECT_NE(s.h.findMenuItem("button_off.png"), nullptr);
    ASSERT_TRUE(s.save());
    // With the alarm off the roster is saved all the same, but the host gets a cancel and no new
    // times.
    EXPECT_EQ(s.hostActivity().callCount("alarmCanceling"), 1u);
    EXPECT_EQ(s.hostActivity().callCount("alarmSetting"), 0u);
    EXPECT_FALSE(s.store().getBool(keys::kRosterAlarm, true));
    EXPECT_NE(s.h.findLabel("プッシュ通知は  OFF  です"), nullptr);
}

TEST(RecordsSettingScene, CancelledPickerSetsMidnightInTheViewOnly) {
    Settings s;
    s.setRoster(9, 30, 18, 0);
    s.open();
    EXPECT_EQ(s.scene()->getRosterStart(), "09:30");
    ASSERT_TRUE(s.tapTimeButton(0));
    EXPECT_EQ(s.lastHost("getPicker"), "getPicker 0 9 30");
    ASSERT_TRUE(s.hostActivity().cancelPicker());
    s.h.frame();
    // A cancelled picker counts as 00:00 in the view, while the store keeps 9:30 because nothing
    // was saved.
    EXPECT_EQ(s.scene()->getRosterStart(), "00:00");
    EXPECT_NE(s.h.findLabel("00:00"), nullptr);
    EXPECT_FALSE(s.scene()->menuLayer()->getEditFlag()) << "a cancel is no edit";
    EXPECT_EQ(s.store().getInt(keys::kRosterStartHour, -1), 9);
    EXPECT_EQ(s.store().getInt(keys::kRosterStartMinute, -1), 30);
}

TEST(RecordsSettingScene, MenuBarAsksBeforeLeavingWithEdits) {
    Settings s;
    s.open();
    // Saturday is off by default, so this one tap is enough to count as an edit.
    ASSERT_TRUE(s.toggleDay(6, false));
    EXPECT_TRUE(s.scene()->menuLayer()->getEditFlag());
    ASSERT_TRUE(s.tapAndSettle("button_menu/button_menu_05_off.png"));
    EXPECT_NE(s.h.findLabel("設定は保存されていません\n\nよろしいですか？"), nullptr);
    EXPECT_EQ(s.h.mainLayer()->className(), "SettingScene");
    // The question alone saves nothing.
    EXPECT_FALSE(s.store().has(keys::rosterDay(6)));
}

TEST(RecordsSettingScene, CloseButtonEndsTheDialogEarly) {
    Settings s;
    s.open();
    ASSERT_TRUE(s.pick(0, 9, 0));
    ASSERT_TRUE(s.pick(1, 18, 0));
    ASSERT_TRUE(s.save());
    ASSERT_TRUE(s.tap("button_close_off.png"));
    // Closing by hand only shortens the wait: the move to my page follows just as it does when the
    // dialog ends by itself.
    s.h.advance(0.55);
    s.h.frame();
    EXPECT_EQ(s.h.mainLayer()->className(), "MyPageScene");
}

TEST(RecordsSettingScene, BackKeyEndsTheApp) {
    Settings s;
    s.open();
    s.h.back();
    EXPECT_TRUE(engine::Director::shared().isEnded());
}
