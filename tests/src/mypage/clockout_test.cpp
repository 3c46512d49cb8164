/*
 * Drives a clock-out through My Page: a day is stored as clocked in, the page is opened at a given
 * time, the button and its confirmation are tapped, and the store, labels, ads and host calls are
 * read back. ClockedIn does the setup and writes the store before it opens the page. Answering yes
 * stores the record, the overtime totals and the points before the celebration runs, and the menu
 * bar takes touches again once both the result dialog and the celebration are over. Months in the
 * store keys count from zero, so March is 2.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "actors/weather.h"
#include "engine/audio.h"
#include "engine/random.h"
#include "services/server.h"
#include "tests/src/mypage/my_page_fixture.h"

namespace keys = app::keys;
using mypage::MyPageScene;

namespace {
// A clocked-in day on a roster, My Page opened at `now`.
struct ClockedIn : MyPageFixture {
    ClockedIn(const char* now, int startHour, int endHour, const char* record, int points = 0,
              int settingWeather = 1, bool tick = true)
        : MyPageFixture(now) {
        laterVisit();
        // Zero leaves the key absent instead of storing 0, which lets a test tell "no points
        // written" from "zero points written".
        if (points)
            store().setInt(keys::kPointBone, points);
        // This setting runs one higher than the number given to weatherFromNumber: the typhoon is
        // 5 here and 4 there.
        store().setInt(keys::kSettingWeather, settingWeather);
        setRoster(startHour, 0, endHour, 0);
        store().setInt(record, keys::kRecordClockedIn);
        page = openMyPage();
        // The first tick may already move the dog into an overtime scene, and the clock-out then
        // keeps that state. Pass tick = false to clock out with the dog still in programme 1.
        if (tick)
            h.advance(1.0);  // the count has ticked
    }
    bool confirm() { return tapAndSettle("button_clockout_off.png"); }
    // The && stops at a confirmation that did not open, so "yes" is not looked for in vain.
    bool clockOut() { return confirm() && tapAndSettle("button_yes_off.png"); }
    // Call this before clockOut: the tweet button is offered in the result dialog only when there
    // is a network at that point. The function returns void because ASSERT_TRUE leaves it with a
    // plain return.
    void withNetwork() {
        server = std::make_unique<services::Server>(services::Server::Options{});
        server->setLogSink([](const std::string&) {});
        ASSERT_TRUE(server->start());
        app::Settings::shared().set("contentServer", server->baseUrl());
    }
    // The derived destructor runs before the base fixture is torn down, so the server stops while
    // the harness still exists.
    ~ClockedIn() {
        if (server)
            server->stop();
    }
    int points() const { return store().getInt(keys::kPointBone, -1); }
    // A missing label, or a node of another type, gives "(none)", so a comparison with a number
    // fails with a readable text instead of a null access.
    std::string headerPoints() const {
        auto* l = dynamic_cast<engine::Label*>(
            h.nodeByTags({MyPageScene::kHeaderTag, MyPageScene::kPointLabelTag}));
        return l ? l->string() : "(none)";
    }

    MyPageScene* page = nullptr;
    std::unique_ptr<services::Server> server;
};
}  // namespace

TEST(MyPageClockout, OvertimeAndPointsByBand) {
    struct Case {
        const char* now;
        int startHour, endHour;
        const char* day;
        const char* overtimeLine;
        int overtime, points;
    };
    // The day is the one the shift began on, even when the clock-out falls on the next date: 01:00
    // after an 18:00 end is 7 hours, 420 minutes, booked on the 5th. A 22 to 6 shift left at 07:30
    // has 90 minutes, and at 02:00 it has none because its end is still ahead. The points step
    // down after 0, 30 and 120 minutes: 30, 20, 10, 0.
    const Case cases[] = {
        {"2026-03-05 18:00", 9, 18, "2026_2_5", "本日は残業しませんでした。", 0, 30},
        {"2026-03-05 18:30", 9, 18, "2026_2_5", "本日の残業時間：30分", 30, 20},
        {"2026-03-05 18:31", 9, 18, "2026_2_5", "本日の残業時間：31分", 31, 10},
        {"2026-03-05 18:45", 9, 18, "2026_2_5", "本日の残業時間：45分", 45, 10},
        {"2026-03-05 20:01", 9, 18, "2026_2_5", "本日の残業時間：2時間1分", 121, 0},
        {"2026-03-05 20:05", 9, 18, "2026_2_5", "本日の残業時間：2時間5分", 125, 0},
        {"2026-03-06 01:00", 9, 18, "2026_2_5", "本日の残業時間：7時間0分", 420, 0},
        {"2026-03-05 10:00", 9, 18, "2026_2_5", "本日は残業しませんでした。", 0, 30},
        {"2026-03-06 07:30", 22, 6, "2026_2_5", "本日の残業時間：1時間30分", 90, 10},
        {"2026-03-06 02:00", 22, 6, "2026_2_5", "本日は残業しませんでした。", 0, 30},
    };
    for (const auto& c : cases) {
        ClockedIn f(c.now, c.startHour, c.endHour, (std::string("Key_Recored_") + c.day).c_str(),
                    5);
        // The year starts at 1000 to show that the overtime is added to a stored total; the month
        // and the grand total start absent and count as 0. Setting it after the page has opened
        // works because the total is read at the clock-out.
        f.store().setInt(keys::overtimeYear(2026), 1000);
        ASSERT_TRUE(f.confirm()) << c.now;
        EXPECT_NE(f.h.findLabel(c.overtimeLine), nullptr) << c.now;
        ASSERT_TRUE(f.tapAndSettle("button_yes_off.png"));
        const std::string day = c.day;
        EXPECT_EQ(f.store().getInt("Key_Recored_" + day, 0), 2) << c.now;
        EXPECT_EQ(f.store().getInt("Key_Overtime_" + day, -1), c.overtime) << c.now;
        // The end is stored as minutes of its own day, so the night shift's 6 o'clock is 360, with
        // no extra 1440 for the next date.
        EXPECT_EQ(f.store().getInt("Key_RosterEnd_" + day, -1), c.endHour * 60);
        EXPECT_EQ(f.store().getInt("Key_Overtime_Month_2026_2", -1), c.overtime);
        EXPECT_EQ(f.store().getInt("Key_Overtime_Year_2026", -1), 1000 + c.overtime);
        EXPECT_EQ(f.store().getInt(keys::kOvertimeTotal, -1), c.overtime);
        EXPECT_EQ(f.points(), 5 + c.points) << c.now;
        EXPECT_EQ(f.headerPoints(), std::to_string(5 + c.points));
        EXPECT_FALSE(f.store().hasPendingWrites());
    }
}

TEST(MyPageClockout, PointsComeFromTheStoreWhenConfigured) {
    ClockedIn f("2026-03-05 18:10", 9, 18, "Key_Recored_2026_2_5");
    // Ten minutes of overtime falls in band 2, whose stored value replaces the usual 20 points.
    f.store().setInt(keys::pointAddClockout(2), 55);
    ASSERT_TRUE(f.clockOut());
    EXPECT_EQ(f.points(), 55);
    EXPECT_EQ(f.page->lastAward(), 55);
}

// Stored totals and points are whatever the store holds (a restored backup, a hand-edited
// store, served point values): the sums stop at the largest int instead of wrapping negative.
TEST(MyPageClockout, TotalsAndPointsNearTheLargestIntStopThere) {
    ClockedIn f("2026-03-05 19:00", 9, 18, "Key_Recored_2026_2_5", INT_MAX - 3);
    f.store().setInt(keys::pointAddClockout(3), INT_MAX);
    f.store().setInt(keys::overtimeMonth(2026, 2), INT_MAX - 10);
    f.store().setInt(keys::overtimeYear(2026), INT_MAX);
    // A negative total is added to as usual: INT_MIN + 5 plus the 60 minutes gives INT_MIN + 65.
    // The month, only 10 short of the limit, stops at INT_MAX.
    f.store().setInt(keys::kOvertimeTotal, INT_MIN + 5);
    ASSERT_TRUE(f.clockOut());
    EXPECT_EQ(f.store().getInt("Key_Overtime_2026_2_5", -1), 60);
    EXPECT_EQ(f.store().getInt(keys::overtimeMonth(2026, 2), -1), INT_MAX);
    EXPECT_EQ(f.store().getInt(keys::overtimeYear(2026), -1), INT_MAX);
    EXPECT_EQ(f.store().getInt(keys::kOvertimeTotal, -1), INT_MIN + 65);
    EXPECT_EQ(f.points(), INT_MAX);
    EXPECT_EQ(f.headerPoints(), std::to_string(INT_MAX));
}

TEST(MyPageClockout, NoPointsMeansNoCelebration) {
    ClockedIn f("2026-03-05 21:00", 9, 18, "Key_Recored_2026_2_5");
    ASSERT_TRUE(f.clockOut());
    EXPECT_FALSE(f.store().has(keys::kPointBone));
    // A celebration shows its ad within 4.9 seconds of the answer, so 5 seconds would have
    // revealed one.
    f.h.advance(5.0);
    EXPECT_EQ(ads::AdNetworks::shared().count(ads::AdKind::Spot), 0);
}

TEST(MyPageClockout, CelebrationFollowsThePointsAndEndsWithTheAd) {
    ClockedIn f("2026-03-05 18:00", 9, 18, "Key_Recored_2026_2_5");
    ASSERT_TRUE(f.confirm());
    // A plain tap, without settling, because the times below count from the answer.
    ASSERT_TRUE(f.tap("button_yes_off.png"));
    EXPECT_EQ(f.points(), 30) << "stored before the celebration";
    f.h.advance(0.3 + 0.5 + 0.3 + 0.5 + 0.1);
    EXPECT_EQ(engine::AudioEngine::shared().stateOf("sound/b_114.mp3"),
              engine::AudioState::Playing);
    EXPECT_FALSE(f.page->menuBar()->getTouchFlag());
    // This makes 4.9 seconds since the answer, by which time the ad has been counted.
    f.h.advance(3.2);
    EXPECT_EQ(ads::AdNetworks::shared().count(ads::AdKind::Spot), 1);
    EXPECT_FALSE(f.page->menuBar()->getTouchFlag()) << "the result dialog is still open";
    // Here the dialog is the last thing holding the menu bar back.
    // ResultMessageIconAndTheRebuiltPanel closes it first and waits for the celebration instead,
    // so neither order may release the touches early.
    ASSERT_TRUE(f.tapAndSettle("button_close_off.png"));
    EXPECT_TRUE(f.page->menuBar()->getTouchFlag());
}

TEST(MyPageClockout, MonthOfAnAfterMidnightClockoutFollowsTheWorkDay) {
    ClockedIn f("2026-04-01 01:00", 9, 18, "Key_Recored_2026_2_31");
    ASSERT_TRUE(f.clockOut());
    EXPECT_EQ(f.store().getInt("Key_Recored_2026_2_31", 0), 2);
    // The clock-out is stored as minutes after midnight, so 01:00 is 60, although the key carries
    // 31 March.
    EXPECT_EQ(f.store().getInt("Key_Clockout_2026_2_31", -1), 60);
    EXPECT_EQ(f.store().getInt("Key_Overtime_Month_2026_2", -1), 420);
    EXPECT_FALSE(f.store().has("Key_Overtime_Month_2026_3"));
    EXPECT_FALSE(f.store().has("Key_Recored_2026_3_1"));
}

TEST(MyPageClockout, ResultMessageIconAndTheRebuiltPanel) {
    ClockedIn f("2026-03-05 18:45", 9, 18, "Key_Recored_2026_2_5");
    // Set after the page was built, so the icon has to take the look from the store at the
    // clock-out: 03 is this look and 04 the result's state.
    f.store().setInt(keys::kSettingChara, 3);
    ASSERT_TRUE(f.clockOut());
    const char* message =
        "本日の残業時間は 45分 "
        "です。\nポムタが待ちくたびれてしまいました。\n明日は早く帰りましょう。";
    EXPECT_NE(f.h.findLabel(message), nullptr);
    EXPECT_NE(f.h.findSprite("icon/twitter_icon_03_04.png"), nullptr);
    // resultProgramme keeps the state that worded the message, while the page itself stands at
    // programme 1 once the panel is rebuilt.
    EXPECT_EQ(f.page->resultProgramme(), 4);
    EXPECT_EQ(f.page->programme(), 1);
    EXPECT_EQ(f.page->clockoutTweet(), std::string(message) + " " +
                                           app::Settings::shared().shortStoreLink() +
                                           " #ポムタ #残業 #ぼくのポムタ");
    EXPECT_EQ(f.page->recordState(), 2);
    EXPECT_EQ(f.h.findMenuItem("button_clockout_off.png"), nullptr);
    EXPECT_EQ(f.page->countDisplay(), nullptr) << "the count is gone with the old panel";
    EXPECT_FALSE(f.page->isScheduled("diffCountA"));
    EXPECT_FALSE(f.page->isScheduled("diffCountB"));
    EXPECT_EQ(f.lastHost("alarmSetting"), "alarmSetting 2 62 9 0 18 0 0");

    // Without the network there is no tweet offer; everything else is written.
    EXPECT_EQ(f.h.findMenuItem("button_twitter_off.png"), nullptr);
    EXPECT_EQ(f.h.findLabel("※twitterでつぶやくと骨ポイントがもらえます"), nullptr);

    ASSERT_TRUE(f.tapAndSettle("button_close_off.png"));
    EXPECT_EQ(f.page->getChildByTag(MyPageScene::kResultDialogTag), nullptr);
    EXPECT_EQ(f.page->getChildByTag(MyPageScene::kDialogTag), nullptr);
    EXPECT_FALSE(f.page->dialogOpen());
    EXPECT_FALSE(f.page->menuBar()->getTouchFlag()) << "the 10 points are still celebrated";
    f.h.advance(4.0);
    EXPECT_TRUE(f.page->menuBar()->getTouchFlag());
}

TEST(MyPageClockout, WeatherOfTheBackdropWordsTheResult) {
    // The wardrobe's typhoon: the overtime tick has put the dog in the typhoon scene, which the
    // result words as the state it is.
    ClockedIn f("2026-03-05 19:00", 9, 18, "Key_Recored_2026_2_5", 0, 5);
    // An incoming 7 is kept by clockoutMessage, which selects the typhoon sentence with the full
    // stop. The next test gets 7 from the weather instead, and with it the sentence without one.
    EXPECT_EQ(f.page->programme(), 7);
    ASSERT_TRUE(f.clockOut());
    EXPECT_NE(
        f.h.findLabel("本日の残業時間は 1時間0分 です。\nポムタが台風で飛ばされてそうでした。\n"
                      "明日は早く帰りましょう。"),
        nullptr);
    EXPECT_EQ(f.page->resultProgramme(), 7);
}

TEST(MyPageClockout, DogStillWalkingIsWordedByTheBackdrop) {
    // Clocked out before the first overtime tick: the result picks the state by the weather.
    ClockedIn f("2026-03-05 19:00", 9, 18, "Key_Recored_2026_2_5", 0, 5, false);
    EXPECT_EQ(f.page->programme(), 1);
    // Tapping through the dialogs runs frames. A tick among them would move the dog to 7, and the
    // message would switch to the wording of a kept state.
    f.page->stopCounts();
    ASSERT_TRUE(f.clockOut());
    EXPECT_NE(f.h.findLabel("本日の残業時間は 1時間0分 です。\nポムタが台風で飛ばされてそうでした\n"
                            "明日は早く帰りましょう。"),
              nullptr);
    EXPECT_EQ(f.page->resultProgramme(), 7);
}

TEST(MyPageClockout, SecondTapWhileADialogIsOpenIsRefused) {
    ClockedIn f("2026-03-05 18:30", 9, 18, "Key_Recored_2026_2_5");
    ASSERT_TRUE(f.confirm());
    f.h.logLines();
    // Calling the callback directly bypasses the menu, so the refusal has to come from the page's
    // own check for an open dialog.
    f.page->buttonClockoutCallback(nullptr);
    EXPECT_TRUE(f.h.logged("ダイアログ二重表示"));
    ASSERT_TRUE(f.tapAndSettle("button_no_off.png"));
    EXPECT_FALSE(f.page->dialogOpen());
    EXPECT_EQ(f.store().getInt("Key_Recored_2026_2_5", 0), 1) << "no answers nothing";
    EXPECT_NE(f.h.findMenuItem("button_clockout_off.png"), nullptr);
}

TEST(MyPageClockout, TweetFromTheResultEarnsAndCelebrates) {
    ClockedIn f("2026-03-05 18:30", 9, 18, "Key_Recored_2026_2_5");
    f.withNetwork();
    ASSERT_TRUE(f.clockOut());
    EXPECT_EQ(f.points(), 20);
    EXPECT_NE(f.h.findLabel("※twitterでつぶやくと骨ポイントがもらえます"), nullptr);
    f.h.advance(5.0);  // the clock-out celebration is over

    // A double tap opens one composer.
    ASSERT_TRUE(f.tap("button_twitter_off.png"));
    ASSERT_TRUE(f.tap("button_twitter_off.png"));
    EXPECT_EQ(f.hostActivity().callCount("tweet2"), 1u);
    const host::Call* post = f.hostActivity().lastCall("tweet2");
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(std::get<std::string>(post->args.at(0)), f.page->clockoutTweet());
    // Thirty minutes of overtime: the count already shows the fine weather's scene.
    EXPECT_EQ(std::get<std::string>(post->args.at(1)), "icon/twitter_icon_01_04.png");

    // Queued before the answer that draws it. The award of 42 on top of the 20 clock-out points
    // makes the 62 below.
    engine::Random::shared().queue(41);  // 41 mod 100 + 1
    ASSERT_TRUE(f.hostActivity().answerPost(true));
    f.h.frame();
    EXPECT_TRUE(f.h.logged("MyPageScene:onSuccessTwitter"));
    EXPECT_EQ(f.page->lastAward(), 42);
    EXPECT_EQ(f.points(), 62) << "stored before the celebration";
    EXPECT_FALSE(f.hostActivity().answerPost(true)) << "no second post to pay";
    EXPECT_EQ(f.headerPoints(), "62");
    EXPECT_FALSE(f.store().hasPendingWrites());
    f.h.advance(0.6);
    // A successful post closes the result dialog by itself; after a failed one it stays open, so
    // the tweet can be tried again.
    EXPECT_EQ(f.page->getChildByTag(MyPageScene::kResultDialogTag), nullptr);
    EXPECT_FALSE(f.page->dialogOpen());
    EXPECT_FALSE(f.page->menuBar()->getTouchFlag()) << "off for the celebration";
    // The clock-out celebration has already counted an ad, so the tweet's own is measured as a
    // difference.
    const int spots = ads::AdNetworks::shared().count(ads::AdKind::Spot);
    f.h.advance(4.5);
    EXPECT_EQ(ads::AdNetworks::shared().count(ads::AdKind::Spot), spots + 1);
    EXPECT_TRUE(f.page->menuBar()->getTouchFlag());
}

TEST(MyPageClockout, FailedTweetChangesNothingAndLeavingKeepsAnAward) {
    ClockedIn f("2026-03-05 18:30", 9, 18, "Key_Recored_2026_2_5");
    f.withNetwork();
    ASSERT_TRUE(f.clockOut());
    ASSERT_TRUE(f.tap("button_twitter_off.png"));
    ASSERT_TRUE(f.hostActivity().answerPost(false));
    f.h.frame();
    EXPECT_TRUE(f.h.logged("MyPageScene:onFailTwitter"));
    EXPECT_EQ(f.points(), 20);
    EXPECT_NE(f.page->getChildByTag(MyPageScene::kResultDialogTag), nullptr);

    // A success, then leaving mid-celebration: the points stay.
    ASSERT_TRUE(f.tap("button_twitter_off.png"));
    // 99 is the highest remainder and gives the highest award, 100, on top of the 20 points
    // already held.
    engine::Random::shared().queue(99);
    ASSERT_TRUE(f.hostActivity().answerPost(true));
    f.h.frame();
    // Replacing the scene takes My Page away mid-celebration, so the check below reads the store
    // and not the page.
    engine::Director::shared().replaceScene(app::sceneWith(engine::Layer::create()));
    f.h.advance(1.0);
    EXPECT_EQ(f.points(), 120);
}
