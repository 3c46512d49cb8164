/*
 * Drives the attendance part of My Page through its buttons and compares the header, the stored
 * record and the alarm sent to the host. The clock time and the roster decide which work day is
 * meant; that day's record then decides whether the page offers the buttons, a running count or
 * just the end time. The count shows time left or overtime and is decided at the build, at the
 * tick after the end, on a return from the background and on a jump of the wall clock. Tests
 * therefore store roster and record before opening the page and steer wall clock, monotonic clock
 * and frames separately.
 */
#include <gtest/gtest.h>

#include "app/foreground.h"
#include "engine/clock.h"
#include "tests/src/mypage/my_page_fixture.h"

namespace keys = app::keys;
using mypage::MyPageScene;

namespace {
// The page has no count while nobody is clocked in, so its absence comes back as a text that
// matches no expected time.
std::string countText(MyPageFixture& f) {
    auto* page = f.page();
    return page && page->countDisplay() ? page->countDisplay()->string()
                                        : std::string("(no count)");
}

// Follows the tags down from parent to child. A node under a hidden parent counts as hidden, and
// so does one that does not exist.
bool visible(MyPageFixture& f, std::vector<int> tags) {
    engine::Node* n = f.h.nodeByTags(tags);
    return n && n->isVisibleInTree();
}
}  // namespace

TEST(MyPageAttendance, CurrentWorkDayDecidesWhereTheDayOffIsWritten) {
    struct Case {
        const char* now;
        int startHour, endHour;
        const char* key;
        const char* title;
    };
    // A work day lasts until twelve hours after the end of work, that minute included. For
    // 09:00-18:00 this is 06:00, so 06:00 still belongs to 4 March and 06:01 to the 5th. For
    // 22:00-06:00 the change comes after 18:00, so 18:01 is already the 5th while 03:00 is still
    // the night before. Keys count months from 0 and titles from 1: Key_Recored_2026_2_4 is 4
    // March, and the first hours of January fall on Key_Recored_2025_11_31.
    const Case cases[] = {
        {"2026-03-05 05:59", 9, 18, "Key_Recored_2026_2_4", "2026年3月4日の出勤確認"},
        {"2026-03-05 06:00", 9, 18, "Key_Recored_2026_2_4", "2026年3月4日の出勤確認"},
        {"2026-03-05 06:01", 9, 18, "Key_Recored_2026_2_5", "2026年3月5日の出勤確認"},
        {"2026-03-05 18:01", 22, 6, "Key_Recored_2026_2_5", "2026年3月5日の出勤確認"},
        {"2026-03-05 03:00", 22, 6, "Key_Recored_2026_2_4", "2026年3月4日の出勤確認"},
        {"2026-04-01 03:00", 22, 6, "Key_Recored_2026_2_31", "2026年3月31日の出勤確認"},
        {"2026-01-01 05:00", 9, 18, "Key_Recored_2025_11_31", "2025年12月31日の出勤確認"},
    };
    for (const auto& c : cases) {
        // A fixture for each row starts from an empty store, so a record from one row cannot
        // satisfy the next.
        MyPageFixture f(c.now);
        f.laterVisit();
        f.setRoster(c.startHour, 0, c.endHour, 0);
        f.openMyPage();
        ASSERT_TRUE(f.tapAndSettle("button_rest_off.png")) << c.now;
        EXPECT_NE(f.h.findLabel(c.title), nullptr) << c.now;
        EXPECT_NE(f.h.findLabel("本日はお休みです"), nullptr);
        ASSERT_TRUE(f.tap("button_yes_off.png"));
        // A record of 3 means a day off. The fallback of 0 makes a missing record fail.
        EXPECT_EQ(f.store().getInt(c.key, 0), 3) << c.now;
        EXPECT_FALSE(f.store().hasPendingWrites()) << "a day off is flushed at once";
    }
}

TEST(MyPageAttendance, DayOffAfterTheClocksGoForwardIsYesterdayByTheCalendar) {
    // New York, 00:30 on the day after the spring change, a night roster ending 06:00: the work
    // day is yesterday, 8 March, not the 7th that 86,400 seconds back would give.
    MyPageFixture f("2026-03-09 00:30", "America/New_York");
    f.laterVisit();
    f.setRoster(22, 0, 6, 0);
    f.openMyPage();
    ASSERT_TRUE(f.tapAndSettle("button_rest_off.png"));
    EXPECT_NE(f.h.findLabel("2026年3月8日の出勤確認"), nullptr);
    ASSERT_TRUE(f.tap("button_yes_off.png"));
    EXPECT_EQ(f.store().getInt("Key_Recored_2026_2_8", 0), 3);
    // 8 March had only 23 hours there, so a fixed day of seconds back from 00:30 lands at 23:30 on
    // the 7th. The check makes sure that no record went to that day.
    EXPECT_FALSE(f.store().has("Key_Recored_2026_2_7"));
}

TEST(MyPageAttendance, DayOffRecordsClosesAndLeavesOnlyTheEndTime) {
    MyPageFixture f("2026-03-05 08:30");
    f.laterVisit();
    f.setRoster(9, 0, 18, 0);
    auto* page = f.openMyPage();
    ASSERT_TRUE(f.tapAndSettle("button_rest_off.png"));
    ASSERT_TRUE(f.tap("button_yes_off.png"));
    EXPECT_NE(f.h.findLabel("記録しました"), nullptr);
    EXPECT_EQ(f.h.findMenuItem("button_no_off.png"), nullptr) << "the answers are hidden";
    EXPECT_EQ(f.hostActivity().callCount("alarmSetting"), 1u);
    // The arguments are the record state, the work days, start and end as hour and minute, and a
    // last flag. Work days are bits, one per day: 62 is 2 + 4 + 8 + 16 + 32, the days 1 to 5. The
    // host is told right after the answer, before the dialog closes.
    EXPECT_EQ(f.lastHost("alarmSetting"), "alarmSetting 3 62 9 0 18 0 0");

    // Covers the time the confirmation stays up and then the closing animation. Only after that
    // are the menu bar and the new header in place.
    f.h.advance(1.0 + 0.6);
    EXPECT_FALSE(page->dialogOpen());
    EXPECT_TRUE(page->menuBar()->getTouchFlag());
    EXPECT_EQ(page->recordState(), 3);
    EXPECT_EQ(f.h.findMenuItem("button_rest_off.png"), nullptr);
    EXPECT_EQ(f.h.findMenuItem("button_attend_off.png"), nullptr);
    EXPECT_EQ(f.h.findMenuItem("button_clockout_off.png"), nullptr);
    EXPECT_NE(f.h.findSprite("text_taikin.png"), nullptr);
    EXPECT_NE(f.h.findLabel("18:00"), nullptr);

    // After the 12-hour point the next work day offers the buttons again.
    f.jumpClock(24 * 3600.0);
    f.openMyPage();
    EXPECT_NE(f.h.findMenuItem("button_attend_off.png"), nullptr);
}

TEST(MyPageAttendance, DayOffNoAndCloseWriteNothing) {
    // No and the close button have to behave alike: the dialog goes, the day stays unrecorded and
    // the buttons remain for another try.
    for (const char* answer : {"button_no_off.png", "button_close_off.png"}) {
        MyPageFixture f("2026-03-05 08:30");
        f.laterVisit();
        f.setRoster(9, 0, 18, 0);
        auto* page = f.openMyPage();
        ASSERT_TRUE(f.tapAndSettle("button_rest_off.png"));
        ASSERT_TRUE(f.tapAndSettle(answer));
        EXPECT_FALSE(page->dialogOpen()) << answer;
        // Asks whether the key exists at all, as a stored 0 would also be a write.
        EXPECT_FALSE(f.store().has("Key_Recored_2026_2_5")) << answer;
        EXPECT_NE(f.h.findMenuItem("button_rest_off.png"), nullptr);
    }
}

// Clocking in stores the roster together with the record, as minutes of the day: 9 x 60 = 540 and
// 18 x 60 = 1080. All three are flushed before the confirmation has gone.
TEST(MyPageAttendance, ClockInWritesTheRosterInForceAndStartsTheCount) {
    MyPageFixture f("2026-03-05 08:30");
    f.laterVisit();
    f.setRoster(9, 0, 18, 0);
    f.openMyPage();
    ASSERT_TRUE(f.tapAndSettle("button_attend_off.png"));
    EXPECT_NE(f.h.findLabel("2026年3月5日の定時確認"), nullptr);
    EXPECT_NE(f.h.findLabel("本日の出勤定時：09:00"), nullptr);
    EXPECT_NE(f.h.findLabel("本日の退勤定時：18:00"), nullptr);
    ASSERT_TRUE(f.tap("button_yes_off.png"));
    EXPECT_EQ(f.store().getInt("Key_Recored_2026_2_5", 0), 1);
    EXPECT_EQ(f.store().getInt("Key_RosterStart_2026_2_5", 0), 540);
    EXPECT_EQ(f.store().getInt("Key_RosterEnd_2026_2_5", 0), 1080);
    EXPECT_FALSE(f.store().hasPendingWrites());
    EXPECT_NE(f.h.findLabel("記録しました"), nullptr);

    f.h.advance(1.0);
    // The same call as for a day off, with record state 1 in front.
    EXPECT_EQ(f.lastHost("alarmSetting"), "alarmSetting 1 62 9 0 18 0 0");
    EXPECT_NE(f.h.findMenuItem("button_clockout_off.png"), nullptr);
    EXPECT_EQ(f.h.findMenuItem("button_attend_off.png"), nullptr);
    f.h.advance(1.0);
    // From 08:30 to 18:00 is 09:30. The count works in whole minutes, so the two seconds that have
    // passed do not turn it into 09:29.
    EXPECT_EQ(countText(f), "09:30");
    EXPECT_TRUE(visible(f, {MyPageScene::kHeaderTag, MyPageScene::kTimeLeftCaptionTag}));
    EXPECT_FALSE(visible(f, {MyPageScene::kHeaderTag, MyPageScene::kOvertimeCaptionTag}));
    // Yellow digits belong to the time left and red ones to the overtime, so the font tells the
    // tests which mode the count is in.
    EXPECT_EQ(f.page()->countDisplay()->fntFile(), "number_yellow3.fnt");
}

// Follows one count across the end of work. Only the minute of the clock matters: 17:59:01 reads
// 00:01 and 18:00:02 reads 00:00, still as time left. The change to overtime comes with the tick
// after that minute, at 18:01, and from there the count goes up.
TEST(MyPageAttendance, CountRunsDownThenSwitchesToOvertimeAtTheEnd) {
    MyPageFixture f("2026-03-05 17:00");
    f.laterVisit();
    f.setRoster(9, 0, 18, 0);
    f.store().setInt("Key_Recored_2026_2_5", 1);
    auto* page = f.openMyPage();
    f.h.advance(1.0);
    EXPECT_EQ(countText(f), "01:00");
    f.jumpClock(59 * 60.0);  // 17:59:01
    f.h.advance(1.0);
    EXPECT_EQ(countText(f), "00:01");
    f.h.advance(60.0);  // 18:00:02
    EXPECT_EQ(countText(f), "00:00");
    EXPECT_EQ(page->countDisplay()->fntFile(), "number_yellow3.fnt");
    f.h.advance(60.0);  // 18:01:02: the time-left tick finds the end passed
    EXPECT_EQ(page->countDisplay()->fntFile(), "number_red3.fnt");
    EXPECT_FALSE(visible(f, {MyPageScene::kHeaderTag, MyPageScene::kTimeLeftCaptionTag}));
    EXPECT_TRUE(visible(f, {MyPageScene::kHeaderTag, MyPageScene::kOvertimeCaptionTag}));
    // The tick that changes the mode does not fill in the new count; the overtime's own tick does
    // so a second later.
    f.h.advance(1.0);
    EXPECT_EQ(countText(f), "00:01");
    // 149 minutes on from 18:01:03 is 20:30:03, two and a half hours after the end.
    f.jumpClock(149 * 60.0);  // 20:30:03
    f.h.advance(1.0);
    EXPECT_EQ(countText(f), "02:30");
}

// Opening the page after the end must go straight to overtime without passing through 00:00. The
// records lie on the 5th even where the clock says the 6th, because twelve hours after the end
// have not passed yet.
TEST(MyPageAttendance, OpeningDuringOvertimeCountsTheOvertimeAtOnce) {
    struct Case {
        const char* now;
        int startHour, endHour;
        const char* record;
        const char* count;
    };
    const Case cases[] = {
        {"2026-03-05 20:30", 9, 18, "Key_Recored_2026_2_5", "02:30"},
        // 23:30 end, now 00:10: 40 minutes across midnight
        {"2026-03-06 00:10", 15, 23, "Key_Recored_2026_2_5", "00:40"},
        {"2026-03-06 07:30", 22, 6, "Key_Recored_2026_2_5", "01:30"},
    };
    for (const auto& c : cases) {
        MyPageFixture f(c.now);
        f.laterVisit();
        // The row ending at hour 23 ends at 23:30 and the others on the hour.
        f.setRoster(c.startHour, 0, c.endHour, c.endHour == 23 ? 30 : 0);
        f.store().setInt(c.record, 1);
        auto* page = f.openMyPage();
        ASSERT_NE(page->countDisplay(), nullptr) << c.now;
        // The mode is checked before any time passes, the number only after the first tick.
        EXPECT_EQ(page->countDisplay()->fntFile(), "number_red3.fnt") << c.now;
        f.h.advance(1.0);
        EXPECT_EQ(countText(f), c.count) << c.now;
    }
}

TEST(MyPageAttendance, NightCountRunsAcrossMidnight) {
    // 22:00-06:00 clocked in at 23:00: the end lies after midnight.
    MyPageFixture f("2026-03-05 23:00");
    f.laterVisit();
    f.setRoster(22, 0, 6, 0);
    f.store().setInt("Key_Recored_2026_2_5", 1);
    f.openMyPage();
    f.h.advance(1.0);
    // The end at 06:00 is earlier in the day than 23:00, so a day has to be added: 30 - 23 = 7
    // hours. Without it the page would take the end as long passed and show overtime.
    EXPECT_EQ(countText(f), "07:00");
    EXPECT_EQ(f.page()->countDisplay()->fntFile(), "number_yellow3.fnt");
}

TEST(MyPageAttendance, UnsetRosterShowsTheSetupNoticeAndNoButtons) {
    struct Case {
        int startHour, startMinute, endHour, endMinute;
    };
    // One missing part is enough to make the roster unset. The rows mix a key that is absent with
    // a stored -1, and both have to count as not set.
    for (const Case c : {Case{-1, -1, -1, -1}, Case{9, 0, 18, -1}, Case{-1, 0, 18, 0}}) {
        MyPageFixture f;
        f.laterVisit();
        // Start hour and end minute are left out of the store when they are -1, whereas start
        // minute and end hour are written as -1.
        if (c.startHour != -1)
            f.store().setInt(keys::kRosterStartHour, c.startHour);
        f.store().setInt(keys::kRosterStartMinute, c.startMinute);
        f.store().setInt(keys::kRosterEndHour, c.endHour);
        if (c.endMinute != -1)
            f.store().setInt(keys::kRosterEndMinute, c.endMinute);
        auto* page = f.openMyPage();
        EXPECT_NE(f.h.findLabel("出退勤設定画面 で\n\n出勤定時 と 退勤定時 を\n\n設定しましょう。"),
                  nullptr);
        EXPECT_TRUE(f.hasSprite("finger.png"));
        EXPECT_EQ(f.h.findMenuItem("button_attend_off.png"), nullptr);
        EXPECT_EQ(f.h.findMenuItem("button_rest_off.png"), nullptr);
        EXPECT_FALSE(page->dialogOpen()) << "the notice is no dialog";
        EXPECT_TRUE(page->menuBar()->getTouchFlag());
    }
}

TEST(MyPageAttendance, SetupNoticeAndChangeTimesLeaveForTheSettings) {
    MyPageFixture f;
    f.laterVisit();
    f.openMyPage();
    // The notice leads to the settings directly, with no dialog in between.
    ASSERT_TRUE(f.tap("button_timed_off.png"));
    f.h.frame();
    EXPECT_EQ(f.h.mainLayer()->className(), "SettingScene");

    // The second way to the settings, from the clock-in dialog. Leaving through it must not count
    // as clocking in, so no record may be there afterwards.
    MyPageFixture g;
    g.laterVisit();
    g.setRoster(9, 0, 18, 0);
    g.openMyPage();
    ASSERT_TRUE(g.tapAndSettle("button_attend_off.png"));
    ASSERT_TRUE(g.tap("button_timed_off.png"));
    g.h.frame();
    EXPECT_EQ(g.h.mainLayer()->className(), "SettingScene");
    EXPECT_FALSE(g.store().has("Key_Recored_2026_2_5"));
}

TEST(MyPageAttendance, AlarmIsSentOnlyForACompleteRosterWithWorkDays) {
    struct Case {
        const char* what;
        std::function<void(engine::Store&)> arrange;
        const char* expected;
    };
    // Each row starts from a complete roster and changes one thing. All seven days give 127 in
    // place of 62. A null expectation means the host must hear nothing: the alarm switch counts as
    // off when it was never stored, and a roster without an end or without work days has nothing
    // to ring for.
    const Case cases[] = {
        {"complete", [](engine::Store&) {}, "alarmSetting 0 62 9 0 18 0 1"},
        {"every day",
         [](engine::Store& s) {
             for (int d = 0; d < 7; ++d) s.setBool(keys::rosterDay(d), true);
         },
         "alarmSetting 0 127 9 0 18 0 1"},
        {"alarm off", [](engine::Store& s) { s.setBool(keys::kRosterAlarm, false); }, nullptr},
        {"alarm never stored", [](engine::Store& s) { s.remove(keys::kRosterAlarm); }, nullptr},
        {"no end", [](engine::Store& s) { s.remove(keys::kRosterEndMinute); }, nullptr},
        {"no work day",
         [](engine::Store& s) {
             for (int d = 0; d < 7; ++d) s.setBool(keys::rosterDay(d), false);
         },
         nullptr},
    };
    for (const auto& c : cases) {
        MyPageFixture f("2026-03-05 08:30");
        f.laterVisit();
        f.setRoster(9, 0, 18, 0);
        c.arrange(f.store());
        auto* page = f.openMyPage();
        // Opening the page may already have called the host, so those calls are dropped and only
        // the direct one below is judged.
        f.hostActivity().clearCalls();
        // The argument comes back as the last number of the call, 1 here and 0 after an answer in
        // a dialog.
        page->alarmSetting(true);
        if (c.expected)
            EXPECT_EQ(f.lastHost("alarmSetting"), c.expected) << c.what;
        else
            EXPECT_EQ(f.hostActivity().callCount("alarmSetting"), 0u) << c.what;
        // An incomplete roster leads to silence, not to a cancelled alarm.
        EXPECT_EQ(f.hostActivity().callCount("alarmCanceling"), 0u) << c.what;
    }
}

namespace {
// Clocked in on a 09:00-18:00 roster, My Page opened at `now` and its count shown.
struct AtWork : MyPageFixture {
    // Roster and record have to be stored before the page opens, since the header is decided while
    // it is built. The second afterwards lets the count tick once, so these tests run one second
    // past the minute they name.
    explicit AtWork(const char* now) : MyPageFixture(now) {
        laterVisit();
        setRoster(9, 0, 18, 0);
        store().setInt("Key_Recored_2026_2_5", keys::kRecordClockedIn);
        openMyPage();
        h.advance(1.0);
    }
    // Time passing with no frames, the wall and monotonic clocks together: the app in the
    // background, or a window that sleeps.
    static void away(double seconds) { engine::Clock::shared().advance(seconds); }
    std::string font() const {
        return page()->countDisplay() ? page()->countDisplay()->fntFile() : "(no count)";
    }
    // The overtime line of the clock-out dialog, which reckons from the clock.
    bool clockoutSays(const char* overtimeLine) {
        if (!tapAndSettle("button_clockout_off.png"))
            return false;
        return h.findLabel(overtimeLine) != nullptr;
    }
};
}  // namespace

TEST(MyPageAttendance, BackFromTheBackgroundPastTheEndTheHeaderCountsTheOvertime) {
    AtWork f("2026-03-05 17:00");
    ASSERT_EQ(countText(f), "01:00");
    // Brings the clock from 17:00:01 to 01:30:01, seven and a half hours after the end.
    AtWork::away(8.5 * 3600);  // a laptop closed until 01:30
    app::Foreground::announce();
    // No frame has run since the announcement, so the header has to be right by the time announce
    // returns.
    EXPECT_EQ(f.font(), "number_red3.fnt");
    EXPECT_EQ(countText(f), "07:30");
    EXPECT_FALSE(visible(f, {MyPageScene::kHeaderTag, MyPageScene::kTimeLeftCaptionTag}));
    EXPECT_TRUE(visible(f, {MyPageScene::kHeaderTag, MyPageScene::kOvertimeCaptionTag}));
    // The sixty-first second carries the clock safely into the next minute, 01:31, and shows that
    // the count goes on ticking after the change.
    f.h.advance(61.0);
    EXPECT_EQ(countText(f), "07:31");
    EXPECT_EQ(f.font(), "number_red3.fnt");
    // The dialog works out its overtime apart from the header, so the two must agree.
    EXPECT_TRUE(f.clockoutSays("本日の残業時間：7時間31分"));
}

// The wall clock running ahead of the frames by more than a minute is a suspend or a change of
// the device clock: the header is decided again as at the build, in whichever direction that
// goes, with no return from the background.
TEST(MyPageAttendance, AJumpOfTheWallClockDecidesTheHeaderAgain) {
    // The opening time and the seconds the wall clock then jumps, followed by the font, count and
    // caption expected afterwards.
    struct Case {
        const char* opened;
        double jump;
        const char* font;
        const char* count;
        bool timeLeftCaption;
    };
    // The counts run to or from 18:00: 17:00 plus 8.5 hours is 01:30, or 07:30 of overtime, and
    // 19:00 plus 12 hours is 07:00, with 11:00 left until the next end. The last two rows stand on
    // either side of the limit: a jump of 3600 seconds ends at 18:00:01 and still counts as time
    // left, while 3660 ends at 18:01:01 and is overtime.
    const Case cases[] = {
        {"2026-03-05 17:00", 8.5 * 3600, "number_red3.fnt", "07:30", false},
        // Overtime at 19:00, woken at 07:00 the next morning: the build's time left again.
        {"2026-03-05 19:00", 12 * 3600, "number_yellow3.fnt", "11:00", true},
        // Within the same mode the running count just catches up.
        {"2026-03-05 10:00", 5 * 3600, "number_yellow3.fnt", "03:00", true},
        {"2026-03-05 18:10", 2 * 3600, "number_red3.fnt", "02:10", false},
        // Onto the end minute: the time left reads 00:00 and hands over a minute later.
        {"2026-03-05 17:00", 3600, "number_yellow3.fnt", "00:00", true},
        // Just past it: the overtime at once, not a second later.
        {"2026-03-05 17:00", 3660, "number_red3.fnt", "00:01", false},
    };
    for (const auto& c : cases) {
        AtWork f(c.opened);
        // Moves the wall clock alone, which is what makes it a jump; away moves the monotonic
        // clock with it.
        f.jumpClock(c.jump);
        f.h.frame();
        // The mode on the frame that sees the jump; the count of an unchanged mode by its tick.
        EXPECT_EQ(f.font(), c.font) << c.opened << " +" << c.jump;
        EXPECT_EQ(visible(f, {MyPageScene::kHeaderTag, MyPageScene::kTimeLeftCaptionTag}),
                  c.timeLeftCaption)
            << c.opened << " +" << c.jump;
        EXPECT_EQ(visible(f, {MyPageScene::kHeaderTag, MyPageScene::kOvertimeCaptionTag}),
                  !c.timeLeftCaption)
            << c.opened << " +" << c.jump;
        f.h.advance(1.0);
        EXPECT_EQ(f.font(), c.font) << c.opened << " +" << c.jump;
        EXPECT_EQ(countText(f), c.count) << c.opened << " +" << c.jump;
        EXPECT_TRUE(f.h.logged("the wall clock jumped")) << c.opened << " +" << c.jump;
        // The dog of the mode: walking before the end of work, in an overtime scene after it.
        auto* chara = f.page()->getChildByTag(MyPageScene::kCharaTag);
        ASSERT_NE(chara, nullptr) << c.opened;
        EXPECT_TRUE(chara->isVisible()) << c.opened;
        // Both sides are truth values, so programme 1 is required with time left and forbidden in
        // overtime.
        EXPECT_EQ(f.page()->programme() == 1, c.timeLeftCaption) << c.opened;
    }
}

TEST(MyPageAttendance, ALongIdleMovesBothClocksAndIsNoJump) {
    {
        AtWork f("2026-03-05 17:00");
        AtWork::away(8.5 * 3600);
        // Both clocks moved by the same amount, so these frames find no gap between them, although
        // the end of work has long passed. Without an announcement the header stays as it was
        // built.
        f.h.advance(2.0);
        EXPECT_FALSE(f.h.logged("the wall clock jumped"));
        EXPECT_FALSE(f.h.logged("decideCountAgain"));
        EXPECT_EQ(f.font(), "number_yellow3.fnt") << "the count of the build goes on";
    }
    // Nor is a minute's drift: only more than a minute beyond the frames counts.
    AtWork f("2026-03-05 17:00");
    // 59 seconds stays under the limit of one minute, so a small correction of the device clock
    // does not make the header decide again.
    f.jumpClock(59.0);
    f.h.frame();
    EXPECT_FALSE(f.h.logged("the wall clock jumped"));
}
