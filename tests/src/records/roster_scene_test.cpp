/*
 * Drives the roster scene as a user would: a test picks the local time, seeds the store, opens a
 * page, taps buttons and then reads labels, menu items and stored values. at() makes a new engine
 * and so comes before the seeding, and the seeding comes before the page that shows it. Random
 * values are queued ahead of the tap that draws them. Page 0 is the current month and higher pages
 * lie further back; months count from 0 in the keys but from 1 in the Japanese texts.
 */
#include "records/roster_scene.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ads/ad_networks.h"
#include "app/store_keys.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/menu.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "share/ss_scene.h"
#include "tests/src/records/records_fixture.h"

using records::RosterScene;
namespace keys = app::keys;

namespace {
// Only the beginning of the reminder; reminderShown compares it as a prefix, so the text after it
// is left open.
constexpr const char* kAlartStart = "出退勤表は\n修正することができませんので";

// Adds what is particular to the roster scene to the shared fixture: opening a page, reading a
// table row, opening the what-if dialog and looking for the reminder.
class RecordsRosterScene : public RecordsFixture {
  protected:
    // May be called again within a test. It then replaces the running scene, so the caller has to
    // go on with the returned pointer and not the earlier one.
    RosterScene* open(int page) { return run<RosterScene>(RosterScene::sceneWithParam(page)); }

    // Date, start, clock-out and overtime texts of a table row, through the table view itself.
    std::vector<std::string> row(RosterScene* scene, int index) {
        engine::TableView* table = scene->tableView();
        // Scrolled to first, so that the table has the row in view when its cell is asked for. A
        // null cell becomes an empty list, which fails the comparison in the test without a crash.
        table->scrollToCell(index);
        engine::TableViewCell* cell = table->cellAtIndex(index);
        return cell ? textsUnder(cell) : std::vector<std::string>{};
    }

    // Opens the what-if dialog and lets it grow.
    void openIf() {
        // A fatal assertion needs a void function and leaves only this helper, so the calling test
        // carries on after a failure here.
        ASSERT_TRUE(h().tapNode(h().findMenuItem("button_if_off.png")));
        h().advance(1.0);
    }

    bool reminderShown() {
        const auto labels = h().labels();
        // rfind with position 0 matches only at the very start of the text, which makes it a
        // prefix test.
        return std::any_of(labels.begin(), labels.end(),
                           [](engine::Label* l) { return l->string().rfind(kAlartStart, 0) == 0; });
    }
};
}  // namespace

TEST_F(RecordsRosterScene, AThirtyDayMonthHasThirtyRowsAndSumsAllThirtyOneKeys) {
    at("2026-04-15 10:00");
    seed(2026, 3, 1, {.state = 2, .start = 540, .clockout = 1145, .overtime = 125});
    // Never written by the app for April, yet read and added as the other 30 days are.
    store().setInt(keys::overtime(2026, 3, 31), 50);
    seed(2026, 4, 1, {.state = 2, .overtime = 999});  // May: another page
    RosterScene* scene = open(0);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->thisYear(), 2026);
    EXPECT_EQ(scene->thisMonth(), 3);
    EXPECT_EQ(scene->tableView()->numberOfCells(), 30);
    ASSERT_NE(scene->footerLabel(), nullptr);
    // 125 + 50 is 175 minutes, or 2:55. May's 999 would show here if the page read beyond its own
    // month.
    EXPECT_EQ(scene->footerLabel()->string(), "2:55");
    auto* footerCell = dynamic_cast<engine::Sprite*>(scene->footerLabel()->parent());
    ASSERT_NE(footerCell, nullptr);
    EXPECT_EQ(footerCell->textureFile(), "graph/graph_bg1_data.png") << "30 rows: even";
    // Index 29 is the 30th day. It has no record, so only the date is filled in.
    EXPECT_EQ(row(scene, 29), (std::vector<std::string>{"4月30日", "", "", ""}));
}

TEST_F(RecordsRosterScene, FebruaryHasTheDaysOfItsYear) {
    struct Case {
        const char* now;
        int rows;
        const char* footer;
    };
    // 2020 and 2088 are leap years: 29 rows, an odd number, put the bg2 image behind the footer,
    // while 28 rows put bg1 there.
    const Case cases[] = {
        {"2020-02-10 10:00", 29, "graph/graph_bg2_data.png"},
        {"2088-02-10 10:00", 29, "graph/graph_bg2_data.png"},
        {"2019-02-10 10:00", 28, "graph/graph_bg1_data.png"},
    };
    for (const Case& c : cases) {
        at(c.now);
        RosterScene* scene = open(0);
        ASSERT_NE(scene, nullptr) << c.now;
        EXPECT_EQ(scene->monthDay(), c.rows) << c.now;
        EXPECT_EQ(scene->tableView()->numberOfCells(), c.rows) << c.now;
        auto* footerCell = dynamic_cast<engine::Sprite*>(scene->footerLabel()->parent());
        EXPECT_EQ(footerCell->textureFile(), c.footer) << c.now;
    }
}

TEST_F(RecordsRosterScene, RowsShowEachRecordStateInTheirColumns) {
    at("2026-04-15 10:00");
    // Only the hour is stored. The missing minute comes out as 00 in the row of day 5.
    store().setInt(keys::kRosterEndHour, 18);
    seed(2026, 3, 1, {.state = 3});
    seed(2026, 3, 2, {.state = 1, .start = 540});
    // The roster end 1080 is 18:00, but the second column shows the clock-out, 1145 or 19:05.
    seed(2026, 3, 3, {.state = 2, .start = 540, .end = 1080, .clockout = 1145, .overtime = 125});
    // Clocked in with no start stored: the saved roster end stands in for it.
    seed(2026, 3, 5, {.state = 1});
    RosterScene* scene = open(0);
    ASSERT_NE(scene, nullptr);
    const std::vector<std::vector<std::string>> expected = {
        {"4月1日", "休み", "休み", "-----"},   {"4月2日", "09:00", "-----", "-----"},
        {"4月3日", "09:00", "19:05", "2:05"},  {"4月4日", "", "", ""},
        {"4月5日", "18:00", "-----", "-----"},
    };
    for (int i = 0; i < 5; ++i) EXPECT_EQ(row(scene, i), expected[i]) << "day " << i + 1;

    // Called for its scrolling only: the loop above left the table at index 4, and the cell at
    // index 2 is needed next.
    row(scene, 2);
    engine::TableViewCell* cell = scene->tableView()->cellAtIndex(2);
    ASSERT_NE(cell, nullptr);
    bool startTagged = false, clockoutTagged = false;
    for (engine::Node* n : engine::testing::nodesInDrawOrder(cell)) {
        // A label's tag is a base number plus the row index, so the third day carries base + 2.
        // The flags gather over all nodes of the cell, as the two tags sit on different labels.
        startTagged |= n->tag() == RosterScene::kTagStartLabel + 2;
        clockoutTagged |= n->tag() == RosterScene::kTagClockoutLabel + 2;
    }
    EXPECT_TRUE(startTagged);
    EXPECT_TRUE(clockoutTagged);
    ASSERT_NE(scene->overtimeLabel(2), nullptr);
    EXPECT_EQ(scene->overtimeLabel(2)->string(), "2:05");
    // Day 3 is the only one with overtime, so the month's sum equals its row.
    EXPECT_EQ(scene->footerLabel()->string(), "2:05");
}

TEST_F(RecordsRosterScene, PagerArrowsStopAtTheFirstMonthAndToday) {
    struct Case {
        int pastMonth, page;
        bool left, right;
    };
    // The past month count is the furthest page back. The left arrow is there while the page is
    // below it, the right one while the page is above 0: with 3 past months, page 2 has both, and
    // page 15 of 15 has only the right one.
    const Case cases[] = {
        {0, 0, false, false},
        {3, 0, true, false},
        {3, 2, true, true},
        {15, 15, false, true},
    };
    for (const Case& c : cases) {
        at("2026-04-15 10:00");
        store().setInt(keys::kPastMonth, c.pastMonth);
        open(c.page);
        EXPECT_EQ(h().findMenuItem("button_pager_left.png") != nullptr, c.left)
            << c.pastMonth << "/" << c.page;
        EXPECT_EQ(h().findMenuItem("button_pager_right.png") != nullptr, c.right)
            << c.pastMonth << "/" << c.page;
    }
}

TEST_F(RecordsRosterScene, PagingCrossesTheYearBothWays) {
    at("2017-01-20 10:00");
    store().setInt(keys::kPastMonth, 20);
    open(0);
    ASSERT_TRUE(h().tapNode(h().findMenuItem("button_pager_left.png")));
    h().frame();
    // Paging puts a new scene in place of the old one, so the pointer is fetched again after the
    // frame.
    auto* scene = dynamic_cast<RosterScene*>(h().mainLayer());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->page(), 1);
    // One month before January 2017 is month 11 of 2016: the month wraps round and takes the year
    // with it.
    EXPECT_EQ(scene->thisYear(), 2016);
    EXPECT_EQ(scene->thisMonth(), 11);

    ASSERT_TRUE(h().tapNode(h().findMenuItem("button_pager_right.png")));
    h().frame();
    scene = dynamic_cast<RosterScene*>(h().mainLayer());
    EXPECT_EQ(scene->page(), 0);
    EXPECT_EQ(scene->thisYear(), 2017);
    EXPECT_EQ(scene->thisMonth(), 0);

    // Twelve pages back is the same month, so only the year changes.
    scene = open(12);
    EXPECT_EQ(scene->thisYear(), 2016);
    EXPECT_EQ(scene->thisMonth(), 0);
}

TEST_F(RecordsRosterScene, ReminderOnTheFirstAndEveryTenthBuild) {
    // With true the fixture leaves the reminder counter unwritten; otherwise it would store 1 and
    // the first visit could not be seen.
    at("2026-04-15 10:00", true);
    RosterScene* scene = open(0);
    EXPECT_TRUE(reminderShown()) << "absent counter: first visit";
    // Showing the reminder sets the counter to 1, from where the next visits count up.
    EXPECT_EQ(store().getInt(keys::kRosterAlart, 0), 1);
    // The main menu takes no touches while a dialog is open and gets them back once it has closed.
    EXPECT_FALSE(scene->menuLayer()->getTouchFlag());
    h().advance(1.0);
    ASSERT_TRUE(h().tapNode(h().findMenuItem("button_close_off.png")));
    h().advance(1.0);
    EXPECT_FALSE(reminderShown());
    EXPECT_TRUE(scene->menuLayer()->getTouchFlag());
    EXPECT_EQ(scene->getChildByTag(RosterScene::kTagUpperDialog), nullptr);

    // A build that finds 9 only raises the counter to 10. The next build finds 10, shows the
    // reminder and starts again at 1.
    store().setInt(keys::kRosterAlart, 9);
    open(0);
    EXPECT_FALSE(reminderShown());
    EXPECT_EQ(store().getInt(keys::kRosterAlart, 0), 10);
    open(0);
    EXPECT_TRUE(reminderShown());
    EXPECT_EQ(store().getInt(keys::kRosterAlart, 0), 1);
}

TEST_F(RecordsRosterScene, StatisticsTabShowsAveragesBesideThePageFigures) {
    at("2017-02-10 10:00");
    // Three past months take in January, December and November. December has no entry and reads as
    // 0, so it is left out of the average.
    store().setInt(keys::kPastMonth, 3);
    store().setInt(keys::overtimeMonth(2017, 0), 400);
    store().setInt(keys::overtimeMonth(2016, 10), 600);
    store().setInt(keys::overtimeYear(2015), 3000);
    store().setInt(keys::overtimeYear(2016), 5000);
    store().setInt(keys::overtimeYear(2017), 605);
    store().setInt(keys::kOvertimeTotal, 8605);
    // The month's own figure comes from the day entries: no month total is stored for February,
    // yet the board shows these 125 minutes.
    seed(2017, 1, 3, {.state = 2, .overtime = 125});
    RosterScene* scene = open(0);
    ASSERT_NE(scene, nullptr);

    ASSERT_TRUE(h().tapNode(h().findMenuItem("button_tag_overtime_off.png")));
    EXPECT_FALSE(scene->tableShown());
    auto* board = dynamic_cast<engine::Sprite*>(scene->getChildByTag(RosterScene::kTagBoard));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->textureFile(), "board_roster_overtime.png");
    // Averages and figures alternate. The months give (400 + 600) / 2 = 500 minutes, 8:20, beside
    // this month's 2:05; the years give (3000 + 5000) / 2 = 4000, 66:40, beside 605, 10:05. The
    // total has no average, hence the dashes, and 8605 minutes are 143:25.
    EXPECT_EQ(textsUnder(board),
              (std::vector<std::string>{"8:20", "2:05", "66:40", "10:05", "-----", "143:25"}));
    EXPECT_NE(h().findMenuItem("button_tag_overtime_on.png"), nullptr);

    // The table board's pagers went with it; the dialogs still switch the page's menus.
    openIf();
    ASSERT_TRUE(h().tapNode(h().findMenuItem("button_close_off.png")));
    h().advance(1.0);
    EXPECT_NE(h().findMenuItem("button_if_off.png"), nullptr);

    ASSERT_TRUE(h().tapNode(h().findMenuItem("button_tag_default_off.png")));
    // Looked up by its tag again after the tab change, so the check does not rest on the earlier
    // pointer.
    board = dynamic_cast<engine::Sprite*>(scene->getChildByTag(RosterScene::kTagBoard));
    EXPECT_EQ(board->textureFile(), "board_roster_default.png");
    EXPECT_TRUE(scene->tableShown());
    EXPECT_EQ(scene->footerLabel()->string(), "2:05");
}

TEST_F(RecordsRosterScene, StatisticsOfTheFirstMonthShowNoAverages) {
    at("2017-02-10 10:00");
    RosterScene* scene = open(0);
    ASSERT_TRUE(h().tapNode(h().findMenuItem("button_tag_overtime_off.png")));
    // Nothing is stored, so all averages are dashes, while the figures beside them are real zeros
    // and read 0:00.
    EXPECT_EQ(textsUnder(scene->board()),
              (std::vector<std::string>{"-----", "0:00", "-----", "0:00", "-----", "0:00"}));
}

TEST_F(RecordsRosterScene, TodayButtonIsInertUntilTodayIsClockedOut) {
    at("2026-04-15 10:00");
    // State 1 is clocked in but not yet out, so today has no final overtime to compare.
    seed(2026, 3, 15, {.state = 1});
    RosterScene* scene = open(0);
    openIf();
    EXPECT_NE(scene->getChildByTag(RosterScene::kTagIfDialog), nullptr);
    EXPECT_FALSE(scene->menuLayer()->getTouchFlag());
    // The inert button is recognised by its image: it uses the "on" picture, and no item with the
    // "off" picture exists.
    engine::MenuItem* today = h().findMenuItem("button_if_today_on.png");
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(h().findMenuItem("button_if_today_off.png"), nullptr);
    h().tapNode(today);
    h().advance(1.0);
    // The tap has had a second to open a result dialog, and none has come.
    EXPECT_EQ(scene->getChildByTag(RosterScene::kTagUpperDialog), nullptr);
    EXPECT_EQ(store().getInt(keys::kTagIf, 0), 0) << "nothing written";
    EXPECT_TRUE(scene->tweetText().empty());
}

TEST_F(RecordsRosterScene, TodaysComparisonOnceClockedOut) {
    at("2026-04-15 21:00");
    seed(2026, 3, 15, {.state = 2, .start = 540, .clockout = 1260, .overtime = 180});
    RosterScene* scene = open(0);
    openIf();
    // The draws are used in this order: the first picks the kind of comparison, the second the
    // entry in that kind's table.
    engine::Random::shared().queue(1);   // the wage type
    engine::Random::shared().queue(12);  // 東京都
    ASSERT_TRUE(h().tapNode(h().findMenuItem("button_if_today_off.png")));
    h().advance(1.0);
    // 180 minutes are 3 hours, and 3 * 1226 yen is 3,678.
    const std::string expected =
        "今日の残業時間は 3時間0分 です。\n\n「東京都」の最低賃金（1226円）に\n換算すると 3,678円 "
        "稼げたでしょう";
    EXPECT_EQ(scene->tweetText(), expected);
    EXPECT_NE(h().findLabel(expected), nullptr);
    // The stored number tells which comparison was last made: 1 for today, 2 for the page's month,
    // 3 for the total.
    EXPECT_EQ(store().getInt(keys::kTagIf, 0), 1);
}

TEST_F(RecordsRosterScene, MonthComparisonOfAnEarlierPageNamesItsMonth) {
    at("2017-03-10 10:00");
    store().setInt(keys::kPastMonth, 5);
    seed(2016, 11, 5, {.state = 2, .overtime = 60});
    seed(2016, 11, 6, {.state = 2, .overtime = 30});
    // Three pages back from March 2017 is month 11 of 2016, which the text writes as 2016年12月. On
    // page 0 it would say 今月 instead.
    RosterScene* scene = open(3);
    openIf();
    engine::Random::shared().queue(0);
    engine::Random::shared().queue(1);  // カップラーメン, 3 minutes
    ASSERT_TRUE(h().tapNode(h().findMenuItem("button_if_month_off.png")));
    h().advance(1.0);
    // 60 + 30 is 90 minutes, written as 1時間30分, and 90 / 3 makes 30 cups.
    EXPECT_EQ(scene->tweetText(),
              "2016年12月の残業時間は 1時間30分 です。\n\nカップラーメンが30個作れます");
    EXPECT_EQ(store().getInt(keys::kTagIf, 0), 2);

    // The result closes back onto the what-if choice, which can then be closed.
    ASSERT_TRUE(h().tapNode(h().findMenuItem("button_close_off.png")));
    // Only the upper dialog has gone; the what-if dialog underneath is still open and keeps the
    // main menu off.
    EXPECT_EQ(scene->getChildByTag(RosterScene::kTagUpperDialog), nullptr);
    EXPECT_NE(h().findMenuItem("button_if_total_off.png"), nullptr) << "the choice is enabled";
    EXPECT_EQ(h().findMenuItem("button_if_off.png"), nullptr) << "main menu still off";
    engine::Random::shared().queue(0);
    ASSERT_TRUE(h().tapNode(h().findMenuItem("button_if_total_off.png")));
    h().advance(1.0);
    // No total is stored, so it counts as 0 and the text has no conversion.
    EXPECT_EQ(scene->tweetText(),
              "今までの残業時間はありませんでした。\n twitterで自慢しましょう。");
    EXPECT_EQ(store().getInt(keys::kTagIf, 0), 3);
    // The dialogs close from the top down: the first tap ends the result, the second the choice
    // beneath it. The main menu comes back only after both.
    ASSERT_TRUE(h().tapNode(h().findMenuItem("button_close_off.png")));
    ASSERT_TRUE(h().tapNode(h().findMenuItem("button_close_off.png")));
    h().advance(1.0);
    EXPECT_EQ(scene->getChildByTag(RosterScene::kTagIfDialog), nullptr);
    EXPECT_TRUE(scene->menuLayer()->getTouchFlag());
    EXPECT_NE(h().findMenuItem("button_if_off.png"), nullptr);
}

TEST_F(RecordsRosterScene, OfflineOffersNoTweet) {
    // Switched before the scene is built, so that its reachability check already meets the failing
    // page.
    online(false);
    at("2026-04-15 10:00");
    seed(2026, 3, 1, {.state = 2, .overtime = 45});
    open(0);
    EXPECT_EQ(h().findMenuItem("button_twitter_off.png"), nullptr);
    openIf();
    ASSERT_TRUE(h().tapNode(h().findMenuItem("button_if_month_off.png")));
    h().advance(1.0);
    // This notice takes the place of the tweet button in the result.
    EXPECT_NE(h().findLabel("※ネットワークを有効にするとtwitter投稿できます。\n  "
                            "twitter投稿すると骨ポイントがもらえます"),
              nullptr);
    EXPECT_EQ(h().findMenuItem("button_twitter_off.png"), nullptr);
}

TEST_F(RecordsRosterScene, OnlineTheResultTweetsThroughTheScreenshotScene) {
    at("2026-04-15 10:00");
    store().setInt(keys::kPastMonth, 2);
    seed(2026, 2, 1, {.state = 2, .overtime = 45});
    open(1);
    openIf();
    engine::Random::shared().queue(0);
    engine::Random::shared().queue(2);  // 歯みがき, 3 minutes
    ASSERT_TRUE(h().tapNode(h().findMenuItem("button_if_month_off.png")));
    h().advance(1.0);
    EXPECT_NE(h().findLabel("※twitterでつぶやくと骨ポイントがもらえます"), nullptr);
    // Two taps before the next frame make one screenshot scene (each registers the ad spot).
    const int spots = ads::AdNetworks::shared().count(ads::AdKind::Registration);
    engine::MenuItem* tweet = h().findMenuItem("button_twitter_off.png");
    ASSERT_NE(tweet, nullptr);
    // The point is taken before the first tap, so the second does not depend on what the first did
    // to the item.
    const engine::Vec2 at = tweet->worldBoundingBox().center();
    engine::Director::shared().tap(at);
    engine::Director::shared().tap(at);
    // Compared with the count taken before the taps, as the ad registry is shared and may already
    // hold entries.
    EXPECT_EQ(ads::AdNetworks::shared().count(ads::AdKind::Registration), spots + 1);
    h().frame();
    auto* shot = dynamic_cast<share::SSScene*>(h().mainLayer());
    ASSERT_NE(shot, nullptr);
    // The screenshot scene is handed the roster page it came from, not page 0.
    EXPECT_EQ(shot->page(), 1);
    // The tweet is the result text with the hashtags added at its end; 45 minutes / 3 gives the 15
    // times.
    EXPECT_EQ(shot->message(),
              "2026年3月の残業時間は 0時間45分 です。\n\n歯みがきが15回できます \n #ポムタ #残業 "
              "#ぼくのポムタ");
}

TEST_F(RecordsRosterScene, HeaderTwitterButtonGoesStraightToTodayOrTheMonth) {
    at("2026-04-15 21:00");
    seed(2026, 3, 1, {.state = 2, .overtime = 45});
    RosterScene* scene = open(0);
    // Both draws are 0: the time comparison and its first entry, a one-minute speech, so the
    // number of speeches equals the minutes.
    engine::Random::shared().queue(0);
    engine::Random::shared().queue(0);
    // The header button skips the what-if choice. Today, the 15th, has no record yet, so it falls
    // back on the month.
    ASSERT_TRUE(h().tapNode(h().findMenuItem("button_twitter_off.png")));
    h().advance(1.0);
    EXPECT_EQ(scene->tweetText(),
              "今月の残業時間は 0時間45分 です。\n\n1分間スピーチを45回できます");
    EXPECT_EQ(store().getInt(keys::kTagIf, 0), 2);

    // Once today is clocked out it goes first. The month now holds 45 + 30 = 75 minutes, so the 30
    // in the text can only be today's.
    seed(2026, 3, 15, {.state = 2, .overtime = 30});
    scene = open(0);
    engine::Random::shared().queue(0);
    engine::Random::shared().queue(0);
    ASSERT_TRUE(h().tapNode(h().findMenuItem("button_twitter_off.png")));
    h().advance(1.0);
    EXPECT_EQ(scene->tweetText(),
              "今日の残業時間は 0時間30分 です。\n\n1分間スピーチを30回できます");
    EXPECT_EQ(store().getInt(keys::kTagIf, 0), 1);
}

TEST_F(RecordsRosterScene, OneDialogAtATime) {
    at("2026-04-15 10:00", true);
    RosterScene* scene = open(0);
    ASSERT_TRUE(reminderShown());
    h().advance(1.0);
    // The reminder holds the touch: the button beneath it is not even asked.
    ASSERT_TRUE(h().tapNode(h().findMenuItem("button_if_off.png")));
    EXPECT_FALSE(h().logged("ダイアログ二重表示"));
    EXPECT_EQ(scene->getChildByTag(RosterScene::kTagIfDialog), nullptr);
    // A call made by the scene itself is still refused.
    scene->buttonIfCallback(nullptr);
    // The message comes from the callback's own guard, which refuses a second dialog even when the
    // touch handling is bypassed.
    EXPECT_TRUE(h().logged("ダイアログ二重表示"));
    EXPECT_EQ(scene->getChildByTag(RosterScene::kTagIfDialog), nullptr);
}

TEST_F(RecordsRosterScene, WithoutItsTablesTheSceneStillComparesPlainly) {
    at("2026-04-15 10:00");
    const auto empty = std::filesystem::temp_directory_path() / "pomuta-records-no-tables";
    std::filesystem::create_directories(empty);
    auto paths = engine::Files::shared().searchPaths();
    // Without the asset folders the scene cannot find time.json and wage.json. The paths have to
    // change before open(), because the tables are read while the scene is being set up.
    std::erase_if(paths,
                  [](const std::string& p) { return p.find("/assets") != std::string::npos; });
    paths.insert(paths.begin(), empty.string() + "/");
    engine::Files::shared().setSearchPaths(paths);

    seed(2026, 3, 1, {.state = 2, .overtime = 200});
    RosterScene* scene = open(0);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->timeConfigs().empty());
    EXPECT_TRUE(h().logged("RosterScene:initWithParam time.json: not found"));
    EXPECT_TRUE(h().logged("RosterScene:initWithParam wage.json: not found"));
    openIf();
    // Picks the wage kind, whose table is empty here, so the result gives the hours (200 minutes,
    // 3時間20分) and a plain sentence in place of a conversion.
    engine::Random::shared().queue(1);
    ASSERT_TRUE(h().tapNode(h().findMenuItem("button_if_month_off.png")));
    h().advance(1.0);
    EXPECT_EQ(scene->tweetText(),
              "今月の残業時間は 3時間20分 "
              "です。\n\n換算に使えるデータがないため\n比較できませんでした。");
    std::filesystem::remove_all(empty);
}

TEST_F(RecordsRosterScene, TheBackKeyEndsTheApp) {
    at("2026-04-15 10:00");
    open(0);
    h().back();
    h().frame();
    EXPECT_TRUE(engine::Director::shared().isEnded());
}
