/*
 * Runs short scripts through the desktop script runner and checks the exit code, the printed
 * report and the state left behind in the engine's shared objects. Two kinds of failure are told
 * apart: an expectation that does not hold is reported and the script carries on, while an action
 * that cannot be done ends it. Both give exit code 1. Script lines are counted from 1 in the
 * reports, so adding or removing a line in a script shifts the numbers the assertions look for.
 * State outlasts a run, and some tests call the app directly between two scripts because of that.
 */
#include <chrono>

#include "app/network_check.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/store.h"
#include "runner_fixture.h"

namespace {

using DesktopScriptRunner = RunnerFixture;

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". An empty fragment still terminates, giving the text's length plus one.
size_t countOf(const std::string& text, const std::string& fragment) {
    size_t n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++n;
    return n;
}

// The advance of 1.2s has to outlast the cross-fade started by the tap, because until it ends the
// scene reported is still LoadingScene.
TEST_F(DesktopScriptRunner, ExitsZeroWhenEveryExpectationHolds) {
    const auto r =
        run("now 2026-03-05 08:30\n"
            "launch\n"
            "expect-scene LoadingScene\n"
            "expect-image bg_loading.jpg\n"
            "expect-store Key_Init_StartUp_Flag bool true\n"
            "expect-audio sound/tw029.mp3 playing\n"
            "expect-host-count setup 1\n"
            "expect-ad-count interstitial 1\n"
            "expect-no-messagebox\n"
            "expect-log \"LoadingScene:onEnter\"\n"
            "tap-image bg_loading.jpg\n"
            "advance 1.2s\n"
            "expect-scene MyPageScene\n");
    EXPECT_EQ(r.code, 0) << r.out;
    // A script whose expectations all hold prints nothing at all, so the output is compared whole
    // and not searched.
    EXPECT_EQ(r.out, "");
}

TEST_F(DesktopScriptRunner, AFailedExpectationIsReportedAndTheScriptGoesOn) {
    const auto r =
        run("launch\n"
            "expect-scene MyPageScene\n"
            "expect-store Key_BGM_Flag int 1\n"
            "expect-store-missing Key_SE_Flag\n"
            "expect-text \"no such text\"\n"
            "set Key_Marker int 7\n"
            "expect-store Key_Marker int 8\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("FAIL line 2: scene MyPageScene, found LoadingScene"), std::string::npos)
        << r.out;
    // Never written, so the failure says so.
    EXPECT_NE(r.out.find("FAIL line 3: Key_BGM_Flag int 1, found no value"), std::string::npos)
        << r.out;
    // For a key that should be missing, the report gives the type found, not the value.
    EXPECT_NE(r.out.find("FAIL line 4: no value under Key_SE_Flag, found a bool value"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("FAIL line 5:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("FAIL line 7: Key_Marker int 8, found 7"), std::string::npos) << r.out;
    // The searches above would not notice a surplus failure; the exact count does.
    EXPECT_EQ(countOf(r.out, "FAIL"), 5u) << r.out;
}

TEST_F(DesktopScriptRunner, StoreTypesAreComparedAsWritten) {
    const auto r =
        run("set K_i int 5\nset K_d double 0.1\nset K_s string \"a b\"\nset K_f float 1.25\n"
            "expect-store K_i int 5\n"
            "expect-store K_d double 0.10000000000000001\n"
            "expect-store K_s string \"a b\"\n"
            "expect-store K_f float 1.25\n"
            "expect-store K_i string 5\n"
            "dump store\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("FAIL line 9: K_i string 5, found an int 5"), std::string::npos) << r.out;
    EXPECT_EQ(countOf(r.out, "FAIL"), 1u) << r.out;
    // The dump is sorted by key, not by order of writing: the keys were set as K_i, K_d, K_s, K_f.
    // Doubles are printed with 17 significant digits, enough to read the same value back.
    EXPECT_NE(r.out.find("K_d double 0.10000000000000001\nK_f float 1.25\nK_i int 5\n"
                         "K_s string \"a b\"\n"),
              std::string::npos)
        << r.out;
}

TEST_F(DesktopScriptRunner, AnActionThatCannotBeDoneStopsTheScript) {
    struct Case {
        std::string action;
        // Part of the expected report, which names what the action needed and, in most cases, what
        // was there instead.
        std::string fragment;
    };
    const std::vector<Case> cases = {
        {"tap-image no_such_button.png", "menu item showing no_such_button.png, found none"},
        {"tap-image bg_loading.jpg 2", "number 2, found only 1"},
        {"tap-tag 99", "tag path 99, found no such node"},
        {"tap-cell 0", "a visible table view, found none"},
        {"host picker 19 15", "a pending time picker, found none"},
        {"host tweet ok", "a pending post, found none"},
        {"host location cancel", "a pending location request, found none"},
        {"foreground", "an app in the background"},
    };
    for (const auto& c : cases) {
        const auto r = run("launch\n" + c.action + "\nexpect-scene NotReached\n");
        EXPECT_EQ(r.code, 1) << c.action;
        EXPECT_NE(r.out.find("FAIL line 2: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.fragment), std::string::npos) << r.out;
        // The expectation after it never ran.
        EXPECT_EQ(r.out.find("line 3"), std::string::npos) << r.out;
    }
}

TEST_F(DesktopScriptRunner, TheBackKeyEndsTheAppAndOnlyExpectationsFollow) {
    const auto r =
        run("launch\n"
            "key back\n"
            "expect-ended\n"
            "dump host\n"
            "tap 10 10\n"
            "expect-ended\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("FAIL line 5: an app that runs, found the app has ended"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("setup"), std::string::npos) << "dump host ran: " << r.out;
    EXPECT_EQ(r.out.find("line 6"), std::string::npos) << r.out;
}

// The counts of 1 after the restart show that the host and ad records start afresh; carried over,
// the second launch would make them 2. The log is emptied as well, since MyPageScene was reached
// before the restart.
TEST_F(DesktopScriptRunner, RestartKeepsTheStoreAndTheRunnersStateAndResetsTheLaunch) {
    auto r =
        run("now 2026-03-05 08:30\n"
            "launch\n"
            "set Key_Marker int 42\n"
            "tap-image bg_loading.jpg\n"
            "advance 2s\n"
            "expect-scene MyPageScene\n"
            "host auto density off\n"
            "random 11 12\n"
            "background\n"
            "restart\n"
            "expect-scene LoadingScene\n"
            "expect-store Key_Marker int 42\n"
            "expect-host-count setup 1\n"
            "expect-host-count sendScreen 1\n"
            "expect-ad-count interstitial 1\n"
            "expect-audio sound/tw029.mp3 playing\n"
            "expect-no-log \"MyPageScene\"\n");
    EXPECT_EQ(r.code, 0) << r.out;
    // The runner's own state carried on.
    EXPECT_EQ(engine::Random::shared().queued(), 2u);
    EXPECT_FALSE(host::HostActivity::shared().autoDensity().has_value());
    const auto t = engine::Clock::shared().localTime();
    EXPECT_EQ(t.hour, 8);
    EXPECT_EQ(t.minute, 30);
    // The 2 seconds come from the advance before the restart: 08:30:00 plus 2s, so the set clock
    // is not wound back.
    EXPECT_EQ(t.second, 2);
    // A restart is like a new process: the store's file holds every write.
    EXPECT_FALSE(engine::Store::shared().hasPendingWrites());
    // The script went to the background just before restarting, and that state must not carry
    // over.
    EXPECT_FALSE(session().inBackground());
}

TEST_F(DesktopScriptRunner, BackgroundStopsFramesButTheClockMoves) {
    const auto r =
        run("now 2026-03-05 08:30\n"
            "launch\n"
            "background\n"
            "expect-audio sound/tw029.mp3 paused\n"
            "advance 10m\n"
            "foreground\n"
            "expect-audio sound/tw029.mp3 playing\n");
    EXPECT_EQ(r.code, 0) << r.out;
    const auto t = engine::Clock::shared().localTime();
    EXPECT_EQ(t.hour, 8);
    EXPECT_EQ(t.minute, 40);
    // Only the frame after `foreground` ticked: the one after `background` and the ten
    // minutes found the frame loop stopped.
    EXPECT_EQ(engine::Director::shared().frameCount(), 1u);
}

TEST_F(DesktopScriptRunner, ExpectHostComparesNumbersAndQuotedStrings) {
    const auto r =
        run("launch\n"
            "expect-host sendScreen LoadingScene\n"
            "expect-host sendScreen \"LoadingScene\"\n"
            "expect-host sendScreen \"Other\"\n"
            "host clear\n"
            "expect-host-count sendScreen 0\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("FAIL line 4: last call sendScreen \"Other\", found sendScreen "
                         "\"LoadingScene\""),
              std::string::npos)
        << r.out;
    EXPECT_EQ(countOf(r.out, "FAIL"), 1u) << r.out;
}

TEST_F(DesktopScriptRunner, NetworkDownMakesTheReachabilityCheckFailAtOnce) {
    ASSERT_EQ(run("launch\nnetwork down\n").code, 0);
    ASSERT_NE(session().services(), nullptr);
    // A steady clock measures real elapsed time, whatever time a script has set for the app.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(app::checkNetwork(true, "つながりません"));
    const auto took = std::chrono::steady_clock::now() - start;
    // The check's own limit is 3 seconds; a refused connection answers long before it.
    EXPECT_LT(took, std::chrono::milliseconds(2500));
    EXPECT_TRUE(engine::Log::shared().contains("ネットワークチェック：無効"));

    // This second script does not launch again: it looks for the message box raised by the direct
    // call above.
    const auto r =
        run("expect-messagebox \"ネットワーク未接続\" \"つながりません\"\n"
            "network up\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(app::checkNetwork(false, ""));
}

TEST_F(DesktopScriptRunner, ServicesAnswerWhatTheScriptSet) {
    ASSERT_EQ(run("service raw /pomuta/date.php \"\"\n").code, 0);
    // An empty date page counts as no network.
    EXPECT_FALSE(app::checkNetwork(false, ""));
    // The later setting for the same path replaces the empty answer.
    ASSERT_EQ(run("service ok /pomuta/date.php\n").code, 0);
    EXPECT_TRUE(app::checkNetwork(false, ""));
}

TEST_F(DesktopScriptRunner, ExpectSceneCountsTheIncomingSceneOnceTheCrossFadeEnds) {
    const auto r =
        run("launch\n"
            "tap-image bg_loading.jpg\n"
            "expect-scene MyPageScene\n"
            "expect-scene LoadingScene\n"
            "advance 1s\n"
            "expect-scene MyPageScene\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("FAIL line 3: scene MyPageScene, found LoadingScene"), std::string::npos)
        << r.out;
    EXPECT_EQ(countOf(r.out, "FAIL"), 1u) << r.out;
}

TEST_F(DesktopScriptRunner, DumpTreeShowsClassTagVisibilityAndPicture) {
    const auto r = run("launch\ndump tree\n");
    EXPECT_EQ(r.code, 0);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test: nothing may be printed before the root of the tree.
    EXPECT_EQ(r.out.rfind("Scene tag=-1 z=0 visible=yes pos=(0.0,0.0)\n  LoadingScene", 0), 0u)
        << r.out;
    EXPECT_NE(r.out.find("MenuItemImage tag=-1 z=0 visible=yes pos=(320.0,568.9) "
                         "image=bg_loading.jpg"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("image=tap.png"), std::string::npos) << r.out;
}

// The check works on a parsed script without running it, and reports the line of the problem it
// finds.
TEST_F(DesktopScriptRunner, CheckFindsUnknownZonesAndSkippedLocalTimes) {
    struct Case {
        std::string script;
        int line;
        std::string fragment;
    };
    const std::vector<Case> cases = {
        {"tz Mars/Olympus\n", 1, "unknown time zone"},
        // Clocks in New York went from 02:00 to 03:00 on 8 March 2026.
        {"tz America/New_York\nnow 2026-03-08 02:30\n", 2, "does not exist in America/New_York"},
        // The zone in force is the one before the line: Tokyo has no such gap.
        {"now 2026-03-08 02:30\ntz America/New_York\nnow 2026-03-08 02:30\n", 3, "does not"},
    };
    for (const auto& c : cases) {
        auto parsed = desktop::parseScript(c.script);
        // Taking the script out of the variant on the next line would throw if parsing had failed.
        ASSERT_TRUE(std::holds_alternative<desktop::Script>(parsed));
        const auto problem = desktop::ScriptRunner::check(std::get<desktop::Script>(parsed));
        ASSERT_TRUE(problem.has_value()) << c.script;
        EXPECT_EQ(problem->line, c.line);
        EXPECT_NE(problem->message.find(c.fragment), std::string::npos) << problem->message;
    }
    // In Berlin 02:30 happens twice on that night, as clocks go back from 03:00 to 02:00. A
    // repeated local time is accepted; only a skipped one is a problem.
    auto fine = desktop::parseScript("tz Europe/Berlin\nnow 2026-10-25 02:30\n");
    EXPECT_FALSE(desktop::ScriptRunner::check(std::get<desktop::Script>(fine)).has_value());
}

}  // namespace
