/*
 * Opens My Page through the fixture and checks what the scene leaves behind in the store, the log,
 * the recorded host calls and the ad requests. Each test builds its own fixture and presets the
 * stored flags or base month before openMyPage, because the scene acts on them while it opens.
 * After that the tests work the page by showDialog and by taps on button pictures, advancing the
 * clock so that dialogs can grow in or close. Passing -1 or true as the fallback of a store read
 * makes a key that was not written fail the check.
 */
#include "mypage/my_page_scene.h"

#include <gtest/gtest.h>

#include "engine/message_box.h"
#include "services/server.h"
#include "tests/src/mypage/my_page_fixture.h"

namespace keys = app::keys;

namespace {
// March 2026 is month index (2026 - 1900) * 12 + 2.
constexpr int kMarch2026 = 126 * 12 + 2;
}  // namespace

// Work is split over two visits: the first clears kInitAppFlag and writes the base month, and the
// second clears kInitStartUpFlag, writes the past months and sets the alarm. Moving a step to the
// other visit breaks the checks between the two openMyPage calls.
TEST(MyPageScene, FirstRunStoresTheBaseMonthAndTheNextVisitDoesTheLaunchWork) {
    MyPageFixture f("2026-03-05 08:30");
    f.setRoster(9, 0, 18, 0);
    f.openMyPage();
    EXPECT_TRUE(f.h.logged("initAppFlag"));
    EXPECT_FALSE(f.store().getBool(keys::kInitAppFlag, true));
    EXPECT_EQ(f.store().getInt(keys::kBaseMonth, -1), kMarch2026);
    EXPECT_FALSE(f.store().hasPendingWrites()) << "the first run is over for good";
    EXPECT_FALSE(f.store().has(keys::kPastMonth));
    EXPECT_EQ(f.hostActivity().callCount("alarmSetting"), 0u) << "no alarm on the first My Page";

    // The first run leaves the start-up flag set: the next My Page of this launch does that work.
    f.openMyPage();
    // Base and current month are both 1514 here, so the stored difference is 0, which the fallback
    // of -1 tells apart from a missing key.
    EXPECT_TRUE(f.h.logged("initStartUpFlag"));
    EXPECT_FALSE(f.store().getBool(keys::kInitStartUpFlag, true));
    EXPECT_EQ(f.store().getInt(keys::kPastMonth, -1), 0);
    EXPECT_EQ(f.hostActivity().callCount("alarmSetting"), 1u);
    EXPECT_FALSE(f.store().hasPendingWrites());

    // Coming back again repeats nothing.
    f.h.advance(1);
    // kInitStartUpFlag is now stored as false, so a third visit must leave the alarm count at 1.
    f.openMyPage();
    EXPECT_EQ(f.hostActivity().callCount("alarmSetting"), 1u);
}

TEST(MyPageScene, PastMonthsCountFromTheBaseAndNeverGoBelowZero) {
    struct Case {
        int base;
        int past;
    };
    // March 2026 has index 1514. A base of 1500 gives 14 past months, while a base of 1517 would
    // give -3 and is stored as 0, as can happen when the device clock was ahead on the first run.
    for (const Case c : {Case{kMarch2026 - 14, 14}, Case{kMarch2026, 0}, Case{kMarch2026 + 3, 0}}) {
        MyPageFixture f("2026-03-05 08:30");
        f.store().setBool(keys::kInitAppFlag, false);
        f.store().setInt(keys::kBaseMonth, c.base);
        f.openMyPage();
        EXPECT_EQ(f.store().getInt(keys::kPastMonth, -1), c.past) << c.base;
    }
}

TEST(MyPageScene, RegistersTheFullScreenSpotOnEveryVisit) {
    MyPageFixture f;
    f.laterVisit();
    f.openMyPage();
    f.openMyPage();
    // The second visit adds a second registration even though the launch work is already done, so
    // this must not move behind the start-up flag.
    EXPECT_EQ(ads::AdNetworks::shared().count(ads::AdKind::Registration), 2);
    const ads::AdRequest* r = ads::AdNetworks::shared().last(ads::AdKind::Registration);
    ASSERT_NE(r, nullptr);
    const auto& s = app::Settings::shared();
    EXPECT_EQ(r->ids, (std::vector<std::string>{s.imobilePublisherId(), s.imobileMediaId(),
                                                s.imobileSpotId()}));
    EXPECT_TRUE(r->wellFormed);
}

TEST(MyPageScene, HeaderShowsThePointsAndEnteringReportsTheScreen) {
    MyPageFixture f;
    f.laterVisit();
    f.store().setInt(keys::kPointBone, 1234);
    f.openMyPage();
    // The label is found by a path of tags, header first and then the points inside it, so
    // changing either tag or the nesting breaks the lookup.
    auto* points =
        f.h.nodeByTags({mypage::MyPageScene::kHeaderTag, mypage::MyPageScene::kPointLabelTag});
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(dynamic_cast<engine::Label*>(points)->string(), "1234");
    EXPECT_TRUE(f.h.logged("MyPageScene:onEnter"));
    EXPECT_EQ(f.lastHost("sendScreen"), "sendScreen \"MyPageScene\"");
}

TEST(MyPageScene, OneDialogAtATimeWithTheMenuBarOff) {
    MyPageFixture f;
    f.laterVisit();
    f.setRoster(9, 0, 18, 0);
    auto* page = f.openMyPage();
    page->showDialog(mypage::DialogMode::Message, "お知らせ");
    f.h.advance(1);
    EXPECT_TRUE(page->dialogOpen());
    EXPECT_FALSE(page->menuBar()->getTouchFlag());
    ASSERT_NE(f.h.findLabel("お知らせ"), nullptr);

    // Everything else that would open a dialog is refused and logged.
    page->showDialog(mypage::DialogMode::NetworkNotice, "二つ目");
    EXPECT_TRUE(f.h.logged("ダイアログ二重表示"));
    // These taps have to succeed: the buttons stay live under an open dialog and the refusal comes
    // when they try to open their own. The missing labels below would prove nothing if the buttons
    // could not be tapped.
    ASSERT_TRUE(f.tap("button_attend_off.png"));
    ASSERT_TRUE(f.tap("button_rest_off.png"));
    f.h.advance(1);
    EXPECT_EQ(f.h.findLabel("二つ目"), nullptr);
    EXPECT_EQ(f.h.findLabel("本日はお休みです"), nullptr);
    ASSERT_TRUE(f.tap("button_menu/button_menu_05_off.png"));
    f.h.frame();
    EXPECT_EQ(f.h.mainLayer()->className(), "MyPageScene") << "the menu bar ignores taps";

    // Closing takes time, so the second that tapAndSettle advances is needed before the dialog
    // node is gone and the menu bar takes touches again.
    ASSERT_TRUE(f.tapAndSettle("button_close_off.png"));
    EXPECT_FALSE(page->dialogOpen());
    EXPECT_TRUE(page->menuBar()->getTouchFlag());
    EXPECT_EQ(f.h.findLabel("お知らせ"), nullptr);
    EXPECT_EQ(page->getChildByTag(mypage::MyPageScene::kDialogTag), nullptr);
}

TEST(MyPageScene, LocationNoticeCheckBoxSilencesLaterNoticesOfThisLaunch) {
    MyPageFixture f;
    f.laterVisit();
    auto* page = f.openMyPage();
    page->showDialog(mypage::DialogMode::LocationNotice, "位置情報をONにして下さい");
    f.h.advance(1);
    ASSERT_TRUE(f.tap("button_check_off.png"));
    // Ticking the box takes effect at once: the flag is cleared in memory and flushed to the store
    // while the dialog is still open, so it does not depend on how the dialog is closed.
    EXPECT_FALSE(page->locationNoticeAllowed());
    EXPECT_FALSE(f.store().getBool(keys::kInitLocationFlag, true));
    EXPECT_FALSE(f.store().hasPendingWrites());
    ASSERT_NE(f.h.findMenuItem("button_check_on.png"), nullptr);
    ASSERT_TRUE(f.tapAndSettle("button_close_off.png"));

    // The refusal goes by mode. The location notice is dropped with a log line, while a plain
    // message on the same page still opens.
    page->showDialog(mypage::DialogMode::LocationNotice, "もう一度");
    EXPECT_TRUE(f.h.logged("ダイアログ非表示"));
    EXPECT_FALSE(page->dialogOpen());
    page->showDialog(mypage::DialogMode::Message, "普通のお知らせ");
    f.h.advance(1);
    EXPECT_NE(f.h.findLabel("普通のお知らせ"), nullptr);
    EXPECT_EQ(f.h.findMenuItem("button_check_off.png"), nullptr) << "only mode 1 has the box";
}

TEST(MyPageScene, HowToPlayNeedsTheNetwork) {
    MyPageFixture f;
    f.laterVisit();
    f.openMyPage();  // no roster: the setup notice offers the button
    ASSERT_TRUE(f.tap("button_howtoplay_off.png"));
    ASSERT_EQ(engine::MessageBox::shared().shown().size(), 1u);
    EXPECT_EQ(engine::MessageBox::shared().shown()[0].text, "ネットワークを有効にして下さい");
    EXPECT_EQ(f.hostActivity().callCount("webView"), 0u);

    services::Server server{services::Server::Options{}};
    server.setLogSink([](const std::string&) {});
    ASSERT_TRUE(server.start());
    // The page stays open while the address changes, and the next tap succeeds, so the content
    // server setting has to be read at the tap and not kept from when the page opened.
    app::Settings::shared().set("contentServer", server.baseUrl());
    ASSERT_TRUE(f.tap("button_howtoplay_off.png"));
    EXPECT_EQ(f.lastHost("webView"), "webView \"" + app::Settings::shared().howToPlay() + "\"");
    EXPECT_EQ(f.lastHost("sendEvent"), "sendEvent \"MyPageScene\" \"Button\" \"HowToPlay\" 1");
    server.stop();
}

TEST(MyPageScene, BackKeyEndsTheApp) {
    MyPageFixture f;
    f.laterVisit();
    f.openMyPage();
    f.h.back();
    EXPECT_TRUE(engine::Director::shared().isEnded());
}
