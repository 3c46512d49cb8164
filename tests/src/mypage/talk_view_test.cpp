/*
 * Plays whole talks on a running My Page with the fixture's server behind it. The first tap on the
 * paw button asks for a count and then a script; further taps each show a line as a balloon, and
 * reaching the end clears the balloons, pays points and removes the button. Tests set the server's
 * behaviour and queue random numbers before tapping, then pump the replies and advance the clock
 * past the tap lock. Outcomes are read from the page's nodes, the store, the log, the recorded
 * host calls and the list of served requests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/clock.h"
#include "engine/random.h"
#include "tests/src/mypage/companions_fixture.h"

namespace keys = app::keys;
using mypage::MyPageScene;

namespace {
// Four spoken lines of types 1, 2, 3 and 1, then the end line of type 9. The entry after it exists
// to show that it's never displayed.
const char* kFourLines =
    R"({"talk":[[1,"おはよう",0],[2,"きょうも",0],[3,"がんばろう",0],[1,"ワン！",0],)"
    R"([9,"おしまい",0],[1,"読まれない",0]]})";

// My Page with the services up and the paw button shown; not at work unless `clockedIn`.
struct Talking : CompanionsFixture {
    explicit Talking(bool clockedIn = false, const char* now = "2026-03-05 10:00")
        : CompanionsFixture(now) {
        laterVisit();
        setRoster(9, 0, 18, 0);
        // The key spells 5 March 2026 with the month counted from 0, which is the default date.
        // Passing clockedIn together with another date would mark the wrong day.
        if (clockedIn)
            store().setInt("Key_Recored_2026_2_5", keys::kRecordClockedIn);
    }
    MyPageScene* open() {
        auto* p = openMyPage();
        h.advance(1.0);
        return p;
    }
    // Taps the paw button and lets the script arrive; then the tap lock passes.
    bool tapPaw() {
        // The tap's result is kept and returned last, so a button that can't be tapped fails in
        // the calling test. The 0.6 seconds outlast the half-second lock.
        const bool tapped = tap("button_nikukyu_off.png");
        replies();
        h.advance(0.6);
        return tapped;
    }
    engine::Node* balloon(int i) const {
        return page()->getChildByTag(MyPageScene::kBalloonTagBase + i);
    }
    int points() const { return store().getInt(keys::kPointBone, -1); }
};

float rowY(int row) {
    const float h = engine::Director::shared().visibleSize().height;
    // Row 0 is the highest, at 78% of the height, and each further row is 16% lower: 62%, then
    // 46%.
    return h * (0.78f - 0.16f * static_cast<float>(row));
}
}  // namespace

TEST(MyPageTalkView, FourLinesAndTheEndTakeFiveTapsAndPayThePoints) {
    Talking f;
    ASSERT_TRUE(f.started);
    f.server.switches().setTalkCount(3);
    f.server.switches().setTalkDocument(kFourLines);
    auto* page = f.open();
    ASSERT_NE(page->getChildByTag(MyPageScene::kPawMenuTag), nullptr);

    ASSERT_TRUE(f.tapPaw());
    // Not being at work means the room, so the weather number is 0 and no generic lines are drawn.
    EXPECT_EQ(f.served("GET /pomuta/talk/talk_max.php?chara_type=1&weather_type=0 200"), 1u);
    EXPECT_EQ(f.served("POST /pomuta/talk/talk_file_select.php 200"), 1u);
    EXPECT_FALSE(page->menuBar()->getTouchFlag());
    ASSERT_NE(f.balloon(0), nullptr);
    EXPECT_EQ(page->nextTalkLine(), 1);
    auto* first = dynamic_cast<engine::Scale9Sprite*>(f.balloon(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->textureFile(), "balloon_left.png");
    EXPECT_FLOAT_EQ(first->preferredSize().width, first->originalSize().width * 1.25f);
    EXPECT_FLOAT_EQ(first->preferredSize().height, first->originalSize().height * 1.1f);
    // The line's type sets the side: type 1 stands at 30% of the width, type 2 at 70% and type 3
    // in the middle.
    EXPECT_FLOAT_EQ(first->position().x, 640 * 0.3f);
    EXPECT_FLOAT_EQ(first->position().y, rowY(0));
    EXPECT_FLOAT_EQ(first->scale(), 1.0f) << "popped in";
    EXPECT_NE(f.h.findLabel("おはよう"), nullptr);
    EXPECT_NE(first->getChildByTag(MyPageScene::kTalkIconTag), nullptr);

    ASSERT_TRUE(f.tapPaw());
    EXPECT_EQ(first->getChildByTag(MyPageScene::kTalkIconTag), nullptr) << "icon moves on";
    EXPECT_FLOAT_EQ(f.balloon(1)->position().x, 640 * 0.7f);
    EXPECT_FLOAT_EQ(f.balloon(1)->position().y, rowY(1));
    ASSERT_TRUE(f.tapPaw());
    EXPECT_FLOAT_EQ(f.balloon(2)->position().x, 640 * 0.5f);
    EXPECT_FLOAT_EQ(f.balloon(2)->position().y, rowY(2));

    // The fourth line pushes the first balloon out; three stay.
    ASSERT_TRUE(f.tapPaw());
    EXPECT_EQ(f.balloon(0), nullptr);
    EXPECT_FLOAT_EQ(f.balloon(1)->position().y, rowY(0));
    EXPECT_FLOAT_EQ(f.balloon(2)->position().y, rowY(1));
    EXPECT_FLOAT_EQ(f.balloon(3)->position().y, rowY(2));
    EXPECT_NE(f.h.findLabel("ワン！"), nullptr);

    // Taken before the tap, as the end of the talk stores its own time and the two are compared.
    const double ended = engine::Clock::shared().now();
    f.hostActivity().clearCalls();
    // A plain tap instead of tapPaw, so no time passes and the state is seen right at the end,
    // before the award plays.
    ASSERT_TRUE(f.tap("button_nikukyu_off.png"));
    EXPECT_EQ(page->nextTalkLine(), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f.balloon(i), nullptr) << i;
    EXPECT_EQ(page->getChildByTag(MyPageScene::kPawMenuTag), nullptr);
    EXPECT_NEAR(f.store().getDouble(keys::kRecordTime2, 0), ended, 0.1);
    // No award is configured, so look 1 pays its built-in 20, and the total is already flushed.
    EXPECT_EQ(f.points(), 20);
    EXPECT_FALSE(f.store().hasPendingWrites());
    // The 9 0 18 0 in this call is the roster the fixture set, nine to eighteen o'clock. The calls
    // were cleared before the tap, so this one belongs to the end of the talk.
    EXPECT_EQ(f.lastHost("alarmSetting"), "alarmSetting 0 62 9 0 18 0 1");
    EXPECT_EQ(f.h.findLabel("読まれない"), nullptr);
    EXPECT_TRUE(page->isScheduled("viewButtonNikukyu"));

    f.h.advance(0.6);
    EXPECT_TRUE(f.h.logged("MyPageScene:getPointAnim"));
    EXPECT_FALSE(page->menuBar()->getTouchFlag()) << "off until the award has played";
    f.h.advance(5.0);
    EXPECT_TRUE(page->menuBar()->getTouchFlag());
}

TEST(MyPageTalkView, SecondTapWithinHalfASecondIsIgnored) {
    Talking f;
    f.server.switches().setTalkDocument(kFourLines);
    auto* page = f.open();
    ASSERT_TRUE(f.tapPaw());
    // tapPaw let the first lock expire, so this tap shows line two. The next follows with no time
    // in between and is ignored by the page, though the tap itself lands, hence the true result
    // and an index that stays at 2.
    ASSERT_TRUE(f.tap("button_nikukyu_off.png"));
    ASSERT_TRUE(f.tap("button_nikukyu_off.png"));
    EXPECT_TRUE(f.h.logged("肉球ボタン　連打禁止"));
    EXPECT_EQ(page->nextTalkLine(), 2);
}

TEST(MyPageTalkView, ScriptWithoutAnEndLineEndsAtTheTapAfterItsLast) {
    Talking f;
    f.server.switches().setTalkDocument(R"({"talk":[[1,"ひとつ",0],[2,"ふたつ",0]]})");
    auto* page = f.open();
    ASSERT_TRUE(f.tapPaw());
    ASSERT_TRUE(f.tapPaw());
    EXPECT_EQ(page->nextTalkLine(), 2);
    // The index already equals the number of lines, so this tap finds nothing to show and ends the
    // talk with the same payment as an end line.
    ASSERT_TRUE(f.tapPaw());
    EXPECT_EQ(page->nextTalkLine(), 0);
    EXPECT_EQ(f.points(), 20);
}

TEST(MyPageTalkView, AScriptThatEndsAtItsFirstLineEndsTheTalkAtOnceAndPays) {
    // Both documents parse as valid scripts with nothing to say. The one tap that loads them also
    // finishes the talk, and the packaged fallback must stay out.
    for (const char* doc : {R"({"talk":[[9,"",0]]})", R"({"talk":[]})"}) {
        Talking f;
        f.server.switches().setTalkDocument(doc);
        auto* page = f.open();
        ASSERT_TRUE(f.tapPaw());
        EXPECT_EQ(page->nextTalkLine(), 0) << doc;
        EXPECT_EQ(f.balloon(0), nullptr) << doc;
        EXPECT_FALSE(f.h.logged("talkSelectRecovery")) << doc << ": no packaged talk instead";
        EXPECT_EQ(page->getChildByTag(MyPageScene::kPawMenuTag), nullptr) << doc;
        EXPECT_EQ(f.points(), 20) << doc;
        EXPECT_GT(f.store().getDouble(keys::kRecordTime2, 0), 0) << doc;
        EXPECT_TRUE(page->isScheduled("viewButtonNikukyu")) << doc;
        f.h.advance(5.0);
        EXPECT_TRUE(f.h.logged("MyPageScene:getPointAnim")) << doc;
        EXPECT_TRUE(page->menuBar()->getTouchFlag()) << doc;
    }
}

TEST(MyPageTalkView, GenericLinesOnlyOutsideTheRoom) {
    struct Case {
        bool clockedIn;
        uint32_t random;
        const char* recovery;
    };
    // The numbers in the log line are look and weather. Away from work the room's 0 stands
    // whatever is queued; at work the even 2 turns weather 1 into 99 and the odd 3 leaves it.
    const Case cases[] = {
        {false, 2, "talkSelectRecovery 1 0"},
        {true, 2, "talkSelectRecovery 1 99"},
        {true, 3, "talkSelectRecovery 1 1"},
    };
    for (const Case& c : cases) {
        engine::Random::shared().reset();
        Talking f(c.clockedIn);
        // A failed count request keeps the drawn weather for the fallback, which makes the draw
        // visible in the log.
        f.server.switches().failPath(services::paths::kTalkCount);
        f.open();
        // Queued after the page is open, so nothing drawn while it opens can take the number.
        engine::Random::shared().queue(c.random);
        ASSERT_TRUE(f.tapPaw());
        EXPECT_TRUE(f.h.logged("the talk count request failed"));
        EXPECT_TRUE(f.h.logged(c.recovery)) << c.recovery;
        EXPECT_NE(f.balloon(0), nullptr) << "a packaged script speaks";
    }
}

TEST(MyPageTalkView, FailedOrMalformedScriptFallsBackToTheRealWeather) {
    struct Case {
        const char* what;
        bool fail;
        const char* document;
        const char* log;
    };
    const Case cases[] = {
        {"failed", true, nullptr, "HttpRequest failed (callbackHttpRequestTalk)"},
        {"not a talk", false, R"({"talk":[[1,"半端"]]})", "callbackHttpRequestTalk"},
        {"no object", false, "[1,2,3]", "callbackHttpRequestTalk"},
    };
    for (const Case& c : cases) {
        engine::Random::shared().reset();
        // At work, so the real weather is 1 and can be told apart from the generic 99 in the
        // request and the fallback.
        Talking f(true);
        if (c.fail)
            f.server.switches().failPath(services::paths::kTalkSelect);
        else
            f.server.switches().setTalkDocument(c.document);
        f.open();
        engine::Random::shared().queue(2);  // generic lines for the server
        ASSERT_TRUE(f.tapPaw());
        // The server was asked with 99, yet the fallback logs weather 1. Once the count was
        // usable, a failing script returns to the real weather.
        EXPECT_EQ(f.served("talk_max.php?chara_type=1&weather_type=99"), 1u) << c.what;
        EXPECT_TRUE(f.h.logged(c.log)) << c.what;
        EXPECT_TRUE(f.h.logged("talkSelectRecovery 1 1")) << c.what;
        EXPECT_EQ(f.h.findLabel("半端"), nullptr);
        EXPECT_NE(f.balloon(0), nullptr) << c.what;
    }
}

TEST(MyPageTalkView, UnusableCountFallsBackWithoutAskingForAScript) {
    // Each reply arrives but isn't a whole number of at least 1, so the page goes to a packaged
    // script without sending the second request, as the count of 0 below confirms.
    for (const char* reply : {"abc", "0", "-3"}) {
        Talking f(true);
        f.server.switches().rawPath(services::paths::kTalkCount, reply);
        f.open();
        engine::Random::shared().queue(2);
        ASSERT_TRUE(f.tapPaw());
        EXPECT_TRUE(f.h.logged("the talk count is not a number of at least 1")) << reply;
        EXPECT_TRUE(f.h.logged("talkSelectRecovery 1 1")) << reply;
        EXPECT_EQ(f.served("talk_file_select"), 0u) << reply;
        EXPECT_NE(f.balloon(0), nullptr) << reply;
    }
}

TEST(MyPageTalkView, SecondSourceByStatusAndRatio) {
    Talking f;
    // With status 0 and a ratio of 100 each percentage from 0 to 99 passes, so no random number
    // needs queuing. The file count must be at least 1 for the second source to be usable.
    f.store().setInt(keys::kConfWankoStatus, 0);
    f.store().setInt(keys::kConfWankoRatio, 100);
    f.store().setInt(keys::kConfWankoFileMax, 3);
    f.open();
    ASSERT_TRUE(f.tapPaw());
    EXPECT_EQ(f.served("POST /pomuta/talk/talk_file_select2.php 200"), 1u);
    // The dot keeps this from matching the second source's path, which has a 2 before it.
    EXPECT_EQ(f.served("talk_file_select.php"), 0u);
    EXPECT_NE(f.balloon(0), nullptr);
}

TEST(MyPageTalkView, LinkButtonOpensItsEntryAndAlwaysCounts) {
    Talking f;
    f.server.switches().setTalkDocument(
        R"({"talk":[[1,"公式サイトを見てね",1],[2,"もうひとつ",3],[9,"",0]]})");
    auto* page = f.open();
    // Only one entry is set, while the script names links 1 and 3. Link numbers count from 1, so 1
    // finds the entry and 3 finds none.
    mypage::MyPageSceneTestPeer::setTalkLinks(
        *page, {{"https://ios.example/a", "https://android.example/a"}});
    ASSERT_TRUE(f.tapPaw());
    auto* menu = page->getChildByTag(MyPageScene::kLinkTagBase);
    ASSERT_NE(menu, nullptr);
    auto* item = dynamic_cast<engine::MenuItem*>(menu->children().at(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->tag(), 1);
    EXPECT_EQ(dynamic_cast<engine::MenuItemSprite*>(item)->normalImage()->opacity(), 50);
    ASSERT_TRUE(f.h.tapNode(item));
    EXPECT_EQ(f.lastHost("linkView"), "linkView \"https://android.example/a\"");
    EXPECT_EQ(f.lastHost("sendEvent"), "sendEvent \"MyPageScene\" \"TalkBallon\" \"Link\" 1");

    ASSERT_TRUE(f.tapPaw());
    auto* second = page->getChildByTag(MyPageScene::kLinkTagBase + 1);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(f.h.tapNode(second->children().at(0)));
    EXPECT_EQ(f.hostActivity().callCount("linkView"), 1u) << "entry 3 does not exist";
    EXPECT_EQ(f.hostActivity().callCount("sendEvent"), 2u);
}

// A served line whose link number names no entry is still the server's talk, not a packaged one:
// its balloon carries a link that opens nothing and still counts.
TEST(MyPageTalkView, NegativeLinkNumbersAreServedLinksThatOpenNothing) {
    Talking f;
    // -1 and the lowest int are both accepted as link numbers. Subtracting 1 from the lowest to
    // get an index would overflow, so the lookup has to handle such numbers before any arithmetic.
    f.server.switches().setTalkDocument(
        R"({"talk":[[1,"マイナスのリンク",-1],[2,"いちばん小さい",-2147483648],[9,"",0]]})");
    auto* page = f.open();
    mypage::MyPageSceneTestPeer::setTalkLinks(
        *page, {{"https://ios.example/a", "https://android.example/a"}});
    ASSERT_TRUE(f.tapPaw());
    EXPECT_NE(f.h.findLabel("マイナスのリンク"), nullptr) << "the served talk was refused";
    ASSERT_TRUE(f.tapPaw());
    EXPECT_NE(f.h.findLabel("いちばん小さい"), nullptr);

    for (int line : {0, 1}) {
        auto* menu = page->getChildByTag(MyPageScene::kLinkTagBase + line);
        ASSERT_NE(menu, nullptr) << line;
        ASSERT_TRUE(f.h.tapNode(menu->children().at(0))) << line;
    }
    EXPECT_EQ(f.hostActivity().callCount("linkView"), 0u);
    EXPECT_EQ(f.hostActivity().callCount("sendEvent"), 2u);
    // The final 1 is the same as for link 1 in the test above, although this link is -2147483648,
    // so it isn't the link's number.
    EXPECT_EQ(f.lastHost("sendEvent"), "sendEvent \"MyPageScene\" \"TalkBallon\" \"Link\" 1");
}

TEST(MyPageTalkView, PointsOutsideTheRangeAreTwenty) {
    for (int configured : {150, -1, 100, 0}) {
        Talking f;
        // Starting from 7 shows that the award is added to the balance and doesn't replace it.
        f.store().setInt(keys::kPointBone, 7);
        f.store().setInt(keys::pointAddTalk(1), configured);
        f.server.switches().setTalkDocument(R"({"talk":[[1,"ワン",0],[9,"",0]]})");
        f.open();
        ASSERT_TRUE(f.tapPaw());
        ASSERT_TRUE(f.tapPaw());
        // Repeats the payment rule: 150 and -1 become 20, while 100 and 0 are paid as configured,
        // so a configured 0 adds nothing.
        const int paid = configured < 0 || configured > 100 ? 20 : configured;
        EXPECT_EQ(f.points(), 7 + paid) << configured;
        EXPECT_EQ(f.page()->lastAward(), paid);
    }
}

TEST(MyPageTalkView, ALeftMyPageNeverSeesItsScript) {
    Talking f;
    f.server.switches().setTalkDocument(kFourLines);
    // The delay holds the answers back until the second page has taken over.
    f.server.switches().setDelay(std::chrono::milliseconds(200));
    f.open();
    // A plain tap, because tapPaw would wait for the replies and the first page would already be
    // speaking.
    ASSERT_TRUE(f.tap("button_nikukyu_off.png"));
    auto* next = f.openMyPage();
    f.replies();
    f.h.advance(1.0);
    // Confirms that the script was really served, so the silence of the new page isn't just a
    // request that never went out.
    EXPECT_EQ(f.served("POST /pomuta/talk/talk_file_select.php 200"), 1u) << "the reply came";
    EXPECT_EQ(next->nextTalkLine(), 0);
    EXPECT_EQ(f.h.findLabel("おはよう"), nullptr);
}

TEST(MyPageTalkView, TapWhileTheScriptLoadsAsksAgainAndOnlyTheLatestReplySpeaks) {
    Talking f;
    f.server.switches().setTalkDocument(kFourLines);
    // The answers take longer than the tap lock, so the second tap is accepted while the first
    // request is still open.
    f.server.switches().setDelay(std::chrono::milliseconds(1500));
    auto* page = f.open();
    ASSERT_TRUE(f.tap("button_nikukyu_off.png"));
    f.h.advance(0.6);
    ASSERT_EQ(page->nextTalkLine(), 0) << "still loading";
    ASSERT_TRUE(f.tap("button_nikukyu_off.png"));
    f.replies();
    EXPECT_EQ(f.served("POST /pomuta/talk/talk_file_select.php 200"), 2u);
    EXPECT_TRUE(f.h.logged("reply dropped"));
    // Had both replies been used, a second line would be out by now. One balloon and an index of 1
    // show that the older reply changed nothing.
    EXPECT_EQ(page->nextTalkLine(), 1);
    EXPECT_NE(f.balloon(0), nullptr);
    EXPECT_EQ(f.balloon(1), nullptr);
}
