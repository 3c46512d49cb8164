#include "share/ss_scene.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <variant>

#include "ads/ad_networks.h"
#include "app/settings.h"
#include "app/store_keys.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/label.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "engine/testing.h"
#include "host/channel.h"
#include "host/host_activity.h"
#include "records/roster_scene.h"
#include "share/sheet_texts.h"
#include "tests/src/records/records_fixture.h"

using share::SSScene;
namespace keys = app::keys;

namespace {
// Adds a private data directory and readers for the sheet's rows to the records fixture. A test
// calls start or startFramed before open, since these set up the clock, the store and the writable
// path that the scene and its capture use.
class ShareSSScene : public RecordsFixture {
  protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        dataDir_ = engine::testing::makeTempDirectory("pomuta-ss");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty path as its data directory.
        ASSERT_FALSE(dataDir_.empty());
    }
    void TearDown() override {
        RecordsFixture::TearDown();
        // With an error_code, remove_all reports a failure there instead of throwing, so leftovers
        // on disk cannot fail a test.
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    // The engine at `localTime`, writing into this test's data directory.
    engine::testing::Harness& start(const std::string& localTime) {
        at(localTime);
        // Set again on each start, because a test may start the engine several times and its
        // captures must still land in dataDir_.
        engine::Files::shared().setWritablePath(dataDir_);
        return h();
    }
    // The same at a frame size of the runner's, as RecordsFixture::at does it at the default.
    engine::testing::Harness& startFramed(const std::string& localTime, engine::Size frame) {
        // Destroys the old harness first. Assigning straight from make_unique would construct the
        // new one while the old one still lived, and the old destructor would then run after the
        // new constructor.
        harness_.reset();
        harness_ = std::make_unique<engine::testing::Harness>(localTime, "Asia/Tokyo", frame);
        app::Settings::shared().set("contentServer", server_.baseUrl());
        store().setInt(keys::kRosterAlart, 1);
        engine::Files::shared().setWritablePath(dataDir_);
        return h();
    }
    SSScene* open(int page, const std::string& text = "今月の残業") {
        return run<SSScene>(SSScene::sceneWithParam(page, text));
    }
    // Past the capture, so the post is pending with the host.
    void captured() { h().advance(0.8); }

    static host::HostActivity& hostActivity() { return host::HostActivity::shared(); }

    std::vector<std::string> rowTexts(SSScene* scene, int index) {
        // Scrolls first so that the row's cell is there to read. If there is still none, the empty
        // list fails the comparison with the expected texts instead of dereferencing null.
        scene->tableView()->scrollToCell(index);
        engine::TableViewCell* cell = scene->tableView()->cellAtIndex(index);
        return cell ? textsUnder(cell) : std::vector<std::string>{};
    }
    // Sprite pictures of a row, left to right.
    std::vector<std::string> rowPictures(SSScene* scene, int index) {
        std::vector<std::string> out;
        engine::TableViewCell* cell = scene->tableView()->cellAtIndex(index);
        if (!cell)
            return out;
        // Keeps the order of children() and sorts nothing by position. Labels are skipped, so
        // index 1 is the second column's picture whatever texts the row carries.
        for (engine::Node* n : cell->children())
            if (auto* s = dynamic_cast<engine::Sprite*>(n))
                out.push_back(s->textureFile());
        return out;
    }
    // The seeded month: a 31-day March with a clock-out, a clock-in and a day off.
    void seedMarch() {
        // Months count from 0 and days from 1, so (2026, 2, 2) is 2 March. The end 1080 is 18:00
        // and the clock-out 1145 is 19:05, which makes the overtime 1145 - 1080 = 65 minutes,
        // shown as 1:05.
        store().setInt(app::keys::kRosterEndHour, 18);
        seed(2026, 2, 2, {.state = 2, .end = 1080, .clockout = 1145, .overtime = 65});
        seed(2026, 2, 30, {.state = 1, .end = 1080});
        seed(2026, 2, 31, {.state = 3, .end = 1080});
    }
    // World boxes of a row's pictures, left to right.
    std::vector<engine::Rect> rowBoxes(SSScene* scene, int index) {
        std::vector<engine::Rect> out;
        engine::TableViewCell* cell = scene->tableView()->cellAtIndex(index);
        if (!cell)
            return out;
        // The same filter as in rowPictures, so box c belongs to picture c. The boxes are in world
        // coordinates and can be compared with the visible origin.
        for (engine::Node* n : cell->children())
            if (dynamic_cast<engine::Sprite*>(n))
                out.push_back(n->worldBoundingBox());
        return out;
    }
    // The sheet's labels that show a text.
    std::vector<engine::Label*> sheetLabels(SSScene* scene) {
        std::vector<engine::Label*> out;
        // Labels with an empty text are left out: a day without a record still has three of them,
        // and they would say nothing about overlaps.
        for (engine::Node* n : engine::testing::nodesInDrawOrder(scene->tableView()))
            if (auto* l = dynamic_cast<engine::Label*>(n); l && !l->string().empty())
                out.push_back(l);
        return out;
    }
    records::RosterScene* backOnRecords() {
        // Runs one frame before reading the main layer, so that a requested scene change can take
        // effect. The result is null while another scene is still showing, which callers assert
        // on.
        h().frame();
        return dynamic_cast<records::RosterScene*>(h().mainLayer());
    }

    std::string dataDir_;
};
}  // namespace

TEST(ShareSheetTexts, AnyRecordShowsTheScheduledEndAndOnlyAClockOutTheRest) {
    using share::SheetDayTexts;
    struct Case {
        int state;
        SheetDayTexts expected;
    };
    // Every case passes the same times, 1080, 1145 and 65, so the state alone decides which
    // appear. State 0 shows none of them, and states 1 and 3 hide the clock-out and overtime
    // although both are given.
    const Case cases[] = {
        {0, {"", "", ""}},
        {1, {"18:00", "", ""}},
        {2, {"18:00", "19:05", "1:05"}},
        {3, {"18:00", "", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(share::sheetDayTexts(app::keys::recordStateFromNumber(c.state), 1080, 1145, 65),
                  c.expected)
            << c.state;
    EXPECT_EQ(share::tweetMessage("今日の残業"), "今日の残業 \n #ポムタ #残業 #ぼくのポムタ");
}

// February 2026 has 28 days, and a header and a total row make 30. Row 0 is the header, so row n
// is day n, and row 29 is the total.
TEST_F(ShareSSScene, ATwentyEightDayMonthFitsTheScreenInThirtyRows) {
    start("2026-02-10 20:00");
    store().setInt(keys::kRosterEndHour, 18);
    seed(2026, 1, 1, {.state = 2, .end = 1080, .clockout = 1145, .overtime = 65});
    seed(2026, 1, 2, {.state = 1});
    seed(2026, 1, 3, {.state = 3});
    store().setInt(keys::overtime(2026, 1, 30), 60);  // past the month's end, still summed
    SSScene* scene = open(0);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->monthDay(), 28);
    EXPECT_EQ(scene->tableView()->numberOfCells(), 30);
    const engine::Size visible = engine::Director::shared().visibleSize();
    // The row height is derived from the row count, so the content is exactly as high as the
    // screen and one capture holds the whole month.
    EXPECT_FLOAT_EQ(scene->cellSize().height, visible.height / 30);
    EXPECT_FLOAT_EQ(scene->tableView()->contentHeight(), visible.height);

    EXPECT_EQ(rowPictures(scene, 0),
              (std::vector<std::string>{"graph/graph_bg_date.png", "graph/graph_ordinary.png",
                                        "graph/graph_clockout.png", "graph/graph_overtime.png"}));
    EXPECT_EQ(rowTexts(scene, 1), (std::vector<std::string>{"2月1日", "18:00", "19:05", "1:05"}));
    EXPECT_EQ(rowPictures(scene, 1)[1], "graph/graph_bg2_data.png");
    EXPECT_EQ(rowTexts(scene, 2), (std::vector<std::string>{"2月2日", "18:00", "", ""}));
    EXPECT_EQ(rowPictures(scene, 2)[1], "graph/graph_bg1_data.png");
    EXPECT_EQ(rowTexts(scene, 3), (std::vector<std::string>{"2月3日", "18:00", "", ""}));
    EXPECT_EQ(rowTexts(scene, 4), (std::vector<std::string>{"2月4日", "", "", ""}));
    // The total is 65 minutes from 1 February plus the 60 stored under day 30, 125 minutes in all
    // or 2:05. The sum therefore does not stop at the month's last day.
    EXPECT_EQ(rowTexts(scene, 29), (std::vector<std::string>{"2:05"}));
    EXPECT_EQ(rowPictures(scene, 29)[2], "graph/graph_overtime_total.png");
}

TEST_F(ShareSSScene, PagesCountBackFromTodaysMonth) {
    start("2026-05-20 10:00");
    // Thirteen pages back from May 2026 is a year and a month, so April 2025. The month is 3
    // because it counts from 0.
    SSScene* scene = open(13);
    EXPECT_EQ(scene->thisYear(), 2025);
    EXPECT_EQ(scene->thisMonth(), 3);
    EXPECT_EQ(scene->monthDay(), 30);

    start("2088-02-03 10:00");
    scene = open(0);
    // 2088 is a leap year, so February has 29 days and the sheet 29 + 2 = 31 rows.
    EXPECT_EQ(scene->monthDay(), 29);
    EXPECT_EQ(scene->tableView()->numberOfCells(), 31);
}

TEST_F(ShareSSScene, TheCaptureIsTweetedWithTheTextAndTheLink) {
    start("2026-05-20 21:00");
    SSScene* scene = open(2, "今までの残業時間は 3時間0分 です。");
    EXPECT_EQ(scene->message(),
              "今までの残業時間は 3時間0分 です。 \n #ポムタ #残業 #ぼくのポムタ");
    // The capture falls between this point and the end of captured(), which adds another 0.8 s.
    h().advance(0.6);
    EXPECT_EQ(hostActivity().callCount("tweet"), 0u) << "not before 0.7 s";
    captured();
    const host::Call* tweet = hostActivity().lastCall("tweet");
    ASSERT_NE(tweet, nullptr);
    ASSERT_EQ(tweet->args.size(), 3u);
    EXPECT_EQ(std::get<std::string>(tweet->args[0]), scene->message());
    const std::string path = engine::Files::shared().writablePath() + SSScene::kScreenshotFile;
    EXPECT_EQ(std::get<std::string>(tweet->args[1]), path);
    // The host gets only a path, so the picture must already be on disk when the tweet call is
    // made.
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::get<std::string>(tweet->args[2]), app::Settings::shared().shortStoreLink());
    EXPECT_EQ(ads::AdNetworks::shared().count(ads::AdKind::Registration), 1);
}

TEST_F(ShareSSScene, APostEarnsPointsThenTheAwardTheAdAndTheWayBack) {
    start("2026-05-20 21:00");
    store().setInt(keys::kPointBone, 100);
    open(3);
    captured();
    // Queued before the answer, because the draw is made while the answer is handled. 16 % 10 + 1
    // gives 7, which takes the balance from 100 to 107.
    engine::Random::shared().queue(16);  // 16 % 10 + 1
    ASSERT_TRUE(hostActivity().answerPost(true));
    h().frame();
    EXPECT_EQ(store().getInt(keys::kPointBone, 0), 107);
    // This step ends 4.9 s after the award's frame and the next at 5.1 s, so the two checks
    // bracket the spot ad. The sheet is still the main layer when the ad is counted, and the
    // records scene follows within another half second.
    h().advance(0.5 + 4.4);
    EXPECT_EQ(ads::AdNetworks::shared().count(ads::AdKind::Spot), 0);
    EXPECT_NE(h().findLabel("7"), nullptr) << "the award shows its points";
    h().advance(0.2);
    EXPECT_EQ(ads::AdNetworks::shared().count(ads::AdKind::Spot), 1);
    EXPECT_NE(dynamic_cast<SSScene*>(h().mainLayer()), nullptr);
    h().advance(0.5);
    records::RosterScene* back = backOnRecords();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->page(), 3);
}

TEST_F(ShareSSScene, TheRewardRangeComesFromTheConfiguration) {
    struct Case {
        int range;
        uint32_t draw;
        int points;
    };
    // For a positive range the award is draw % range + 1, so it runs from 1 to the range: 9 % 10 +
    // 1 = 10, 10 % 10 + 1 = 1 and 5 % 3 + 1 = 3. The rows for 0 and -5 pin results that this
    // formula does not give.
    const Case cases[] = {{10, 9, 10}, {10, 10, 1}, {3, 5, 3}, {0, 0, 0}, {-5, 0, -2}, {1, 77, 1}};
    for (const Case& c : cases) {
        start("2026-05-20 21:00");
        store().setInt(keys::pointRangeTwitter(2), c.range);
        SSScene* scene = open(0);
        engine::Random::shared().queue(c.draw);
        // Called directly, without a capture or a post, so the queued draw is the one this award
        // uses.
        scene->getPointBone();
        EXPECT_EQ(scene->lastAward(), c.points) << c.range;
        // Compares the balance with this award alone, so it relies on each start() leaving no
        // points from the case before.
        EXPECT_EQ(store().getInt(keys::kPointBone, 0), c.points) << c.range;
    }
}

TEST_F(ShareSSScene, AFailedPostGoesBackAfterTwoSecondsWithoutPoints) {
    start("2026-05-20 21:00");
    open(1);
    captured();
    ASSERT_TRUE(hostActivity().answerPost(false));
    // 1.9 s and then 2.1 s after the answer bracket the two-second wait. The page given to open
    // must survive the trip back.
    h().advance(1.9);
    EXPECT_NE(dynamic_cast<SSScene*>(h().mainLayer()), nullptr);
    h().advance(0.2);
    records::RosterScene* back = backOnRecords();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->page(), 1);
    EXPECT_EQ(store().getInt(keys::kPointBone, 0), 0);
}

TEST_F(ShareSSScene, SignInAsksBeforeTweetingAgainWithTheSheetAlone) {
    start("2026-05-20 21:00");
    SSScene* scene = open(0, "今日の残業");
    captured();
    hostActivity().reportAuth(true);
    h().advance(1.0);
    EXPECT_NE(h().findLabel(scene->message()), nullptr);
    ASSERT_NE(scene->getChildByTag(SSScene::kTagDialog), nullptr);
    // Signing in sends nothing by itself: the count stays at the first tweet until the user taps
    // the button.
    EXPECT_EQ(hostActivity().callCount("tweet"), 1u);
    ASSERT_TRUE(h().tapNode(h().findMenuItem("button_twitter_off.png")));
    // The dialog must be gone before the next frame, in which the second tweet goes out, or it
    // would be in the new picture.
    EXPECT_EQ(scene->getChildByTag(SSScene::kTagDialog), nullptr);
    h().frame();
    EXPECT_EQ(hostActivity().callCount("tweet"), 2u);
}

TEST_F(ShareSSScene, OnePostUntilTheHostAnswers) {
    start("2026-05-20 21:00");
    SSScene* scene = open(0);
    captured();
    ASSERT_EQ(hostActivity().callCount("tweet"), 1u);
    // Another capture while the post waits sends nothing.
    scene->screanshot(0);
    h().frame();
    EXPECT_EQ(hostActivity().callCount("tweet"), 1u);
    EXPECT_TRUE(h().logged("SSScene:screanshot: a post is waiting for the host's answer"));

    // 3 % 10 + 1 = 4, so a balance of 4 shows a single award. A second one would have raised it.
    engine::Random::shared().queue(3);
    ASSERT_TRUE(hostActivity().answerPost(true));
    h().frame();
    EXPECT_EQ(store().getInt(keys::kPointBone, 0), 4) << "paid once";
    EXPECT_FALSE(hostActivity().answerPost(true)) << "no second post to answer";
}

TEST_F(ShareSSScene, AFailedSignInOffersOnlyTheWayBack) {
    start("2026-05-20 21:00");
    open(2);
    captured();
    hostActivity().reportAuth(false);
    h().advance(1.0);
    EXPECT_NE(h().findLabel("Twitter認証に失敗しました。"), nullptr);
    EXPECT_TRUE(h().logged("SSScene:onFailAuth"));
    // Unlike after a successful sign-in, there is no tweet button here, so closing is what leads
    // back.
    EXPECT_EQ(h().findMenuItem("button_twitter_off.png"), nullptr);
    ASSERT_TRUE(h().tapNode(h().findMenuItem("button_close_off.png")));
    records::RosterScene* back = backOnRecords();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->page(), 2);
}

TEST_F(ShareSSScene, TheBackKeyAndTheSeventhTapLeadBack) {
    start("2026-05-20 21:00");
    open(4);
    h().back();
    records::RosterScene* back = backOnRecords();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->page(), 4);

    SSScene* scene = open(4);
    const engine::Size visible = engine::Director::shared().visibleSize();
    // Six taps are counted without leaving. The seventh, below, is the one that changes the scene,
    // so the layer is checked on both sides of that limit.
    for (int i = 0; i < 6; ++i) h().tap({visible.width / 2, visible.height / 2});
    EXPECT_EQ(scene->tapCount(), 6);
    EXPECT_EQ(dynamic_cast<SSScene*>(h().mainLayer()), scene);
    h().tap({visible.width / 2, visible.height / 2});
    back = backOnRecords();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->page(), 4);
}

TEST_F(ShareSSScene, AFailedCaptureTweetsNothingAndTheSheetStays) {
    start("2026-05-20 21:00");
    // A writable directory that cannot be written: a regular file stands where it should be.
    const std::string blocked = dataDir_ + "/blocked";
    // The temporary stream closes at the end of this statement, so the file exists before the path
    // below it is used. No directory can be made beneath a regular file, so the capture cannot be
    // written.
    std::ofstream(blocked) << "x";
    engine::Files::shared().setWritablePath(blocked + "/inside");
    SSScene* scene = open(0);
    captured();
    EXPECT_TRUE(h().logged("&captureScreen is fail"));
    EXPECT_EQ(hostActivity().callCount("tweet"), 0u);
    // Well past the two seconds after which a failed post goes back: a failed capture starts no
    // such return.
    h().advance(5);
    EXPECT_EQ(dynamic_cast<SSScene*>(h().mainLayer()), scene);
}

namespace {
// Frame sizes the runner takes: the default, the same shape larger, shorter and taller screens,
// and a width that puts the column edges between pixels.
const engine::Size kFrames[] = {{720, 1280}, {1080, 1920}, {640, 960}, {1440, 3200}, {1001, 1600}};

std::string frameName(engine::Size f) {
    return std::to_string(static_cast<int>(f.width)) + "x" +
           std::to_string(static_cast<int>(f.height));
}

}  // namespace

TEST_F(ShareSSScene, EveryRowsFourColumnsShareTheVisibleWidthAndTheRowsHeight) {
    for (const engine::Size frame : kFrames) {
        SCOPED_TRACE(frameName(frame));
        startFramed("2026-03-31 21:00", frame);
        seedMarch();
        SSScene* scene = open(0);
        ASSERT_NE(scene, nullptr);
        const engine::Size visible = engine::Director::shared().visibleSize();
        const engine::Vec2 origin = engine::Director::shared().visibleOrigin();
        // 31 days, the header and the total make 33 rows.
        const float rowHeight = visible.height / 33;
        const float column = visible.width / 4;
        // The header, a day with a clock-out, a day without a record, the last day, the total.
        for (int index : {0, 2, 4, 31, 32}) {
            SCOPED_TRACE(index);
            const std::vector<engine::Rect> boxes = rowBoxes(scene, index);
            // Fatal, because boxes.back() below needs at least one box and the column checks need
            // exactly four.
            ASSERT_EQ(boxes.size(), 4u);
            // Summing the widths catches small errors that each column's own tolerance would let
            // through. At a visible width of 1001 a column would be 250.25, so the edges need not
            // fall on whole pixels.
            float widths = 0;
            for (size_t c = 0; c < boxes.size(); ++c) {
                EXPECT_NEAR(boxes[c].minX(), origin.x + column * static_cast<float>(c), 0.01f);
                EXPECT_NEAR(boxes[c].size.width, column, 0.01f);
                EXPECT_NEAR(boxes[c].size.height, rowHeight, 0.01f);
                EXPECT_LE(boxes[c].maxX(), origin.x + visible.width + 0.01f)
                    << "no column beyond the visible width";
                widths += boxes[c].size.width;
            }
            EXPECT_NEAR(widths, visible.width, 0.01f);
            EXPECT_NEAR(boxes.back().maxX(), origin.x + visible.width, 0.01f);
        }
        // Rows, texts and their order are those of the month.
        EXPECT_EQ(rowTexts(scene, 2),
                  (std::vector<std::string>{"3月2日", "18:00", "19:05", "1:05"}));
        EXPECT_EQ(rowTexts(scene, 30), (std::vector<std::string>{"3月30日", "18:00", "", ""}));
        EXPECT_EQ(rowTexts(scene, 31), (std::vector<std::string>{"3月31日", "18:00", "", ""}));
        EXPECT_EQ(rowTexts(scene, 32), (std::vector<std::string>{"1:05"}));
    }
}

TEST_F(ShareSSScene, TheCapturedSheetHasNoBlackBandAtAnyFrameSize) {
    for (const engine::Size frame : kFrames) {
        SCOPED_TRACE(frameName(frame));
        startFramed("2026-03-31 21:00", frame);
        seedMarch();
        open(0);
        captured();
        const std::string path = engine::Files::shared().writablePath() + SSScene::kScreenshotFile;
        cairo_surface_t* shot = cairo_image_surface_create_from_png(path.c_str());
        // Cairo returns a surface even when the file is missing or unreadable and puts the error
        // in its status, so a null check would not notice.
        ASSERT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS) << path;
        const int w = cairo_image_surface_get_width(shot);
        // From here on h is the picture's height and hides the fixture's h(), so the clock has to
        // be moved before this line.
        const int h = cairo_image_surface_get_height(shot);
        EXPECT_EQ(w, static_cast<int>(frame.width));
        EXPECT_EQ(h, static_cast<int>(frame.height));
        const unsigned char* data = cairo_image_surface_get_data(shot);
        const int stride = cairo_image_surface_get_stride(shot);
        const auto black = [&](int x, int y) {
            // The stride is in bytes and may exceed the width times four, so the row is found on
            // the byte pointer before the cast. x then counts whole 32-bit pixels, with red, green
            // and blue from bit 16 downwards. Alpha is ignored, and near-black below 24 in each
            // channel counts as black.
            const uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
            return ((p >> 16) & 0xff) < 24 && ((p >> 8) & 0xff) < 24 && (p & 0xff) < 24;
        };
        // Down the right edge and along the bottom, where the uncovered screen would show.
        int blackRight = 0, blackBottom = 0;
        // Each black pixel adds 1, as the bool converts to int, so a failure reports how much of
        // the edge is uncovered.
        for (int y = 0; y < h; ++y) blackRight += black(w - 1, y);
        for (int x = 0; x < w; ++x) blackBottom += black(x, h - 1);
        EXPECT_EQ(blackRight, 0) << "of " << h << " pixels down the right edge";
        EXPECT_EQ(blackBottom, 0) << "of " << w << " pixels along the bottom";
        cairo_surface_destroy(shot);
    }
}

TEST_F(ShareSSScene, TextsStayInsideTheirRowsWhenTheRowsAreLowerThanALine) {
    struct Case {
        const char* now;
        engine::Size frame;
        bool shrinks;
    };
    const Case cases[] = {
        {"2026-02-10 21:00", {720, 1280}, false},  // 30 rows, each higher than a line
        {"2026-03-31 21:00", {720, 1280}, true},   // 33 rows, each a little lower
        {"2026-03-31 21:00", {640, 960}, true},    // a short screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.now) + " " + frameName(c.frame));
        startFramed(c.now, c.frame);
        seedMarch();
        // February gets a clock-out too, so its case has a full row to measure. Each case opens
        // page 0 and shows just the month of its own date.
        seed(2026, 1, 2, {.state = 2, .end = 1080, .clockout = 1145, .overtime = 65});
        SSScene* scene = open(0);
        const float rowHeight = scene->cellSize().height;
        const std::vector<engine::Label*> labels = sheetLabels(scene);
        // Guards against passing on an empty or half-built sheet. February has the fewest texts,
        // 28 dates, three for the 2nd and the total, which is 32.
        ASSERT_GT(labels.size(), 30u);
        for (engine::Label* l : labels) {
            EXPECT_LE(l->worldBoundingBox().size.height, rowHeight + 0.01f) << l->string();
            // Holds for every label, so the texts shrink together or not at all, and rows that are
            // high enough keep the full size.
            EXPECT_EQ(l->scale() < 1, c.shrinks) << l->string();
        }
        // What the layout check of the scripts calls an overlap: more than half a unit each way.
        for (size_t a = 0; a < labels.size(); ++a)
            for (size_t b = a + 1; b < labels.size(); ++b) {
                const engine::Rect p = labels[a]->worldBoundingBox();
                const engine::Rect q = labels[b]->worldBoundingBox();
                // The shared length along one axis, zero or negative when the boxes are apart.
                // Spans 0 to 100 and 90 to 190 give 100 - 90 = 10. Neighbouring rows that merely
                // touch give 0 downwards and pass, since both lengths must exceed half a unit.
                const float across = std::min(p.maxX(), q.maxX()) - std::max(p.minX(), q.minX());
                const float down = std::min(p.maxY(), q.maxY()) - std::max(p.minY(), q.minY());
                EXPECT_FALSE(across > 0.5f && down > 0.5f)
                    << labels[a]->string() << " overlaps " << labels[b]->string();
            }
    }
}
