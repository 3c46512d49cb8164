/*
 * Drives a running My Page on a virtual clock and checks the dog on it: its look, its answer to a
 * touch, the overtime scenes, the day's rare draw, and the paw button that returns some time after
 * a talk. Each test puts the roster, look or last talk into the shared store, opens the page,
 * moves time on, then looks the actor up again by its tag, because a change of scene may replace
 * it. `advance` runs timers, while `jumpClock` moves only the wall clock. Values meant for the
 * build of the page must be stored before `openMyPage`; those for the first overtime tick may
 * follow it.
 */
#include <gtest/gtest.h>

#include "app/foreground.h"
#include "engine/audio.h"
#include "engine/random.h"
#include "tests/src/mypage/companions_fixture.h"

namespace keys = app::keys;
using mypage::MyPageScene;

namespace {
// Clocked in on a 09:00 to `endHour`:`endMinute` roster, My Page opened at `now` (before the
// services, which only the paw button needs).
struct Clocked : MyPageFixture {
    // The page is opened last so that its build already sees the roster, the clock-in record, the
    // look and the weather. The month in the record key counts from zero: `Key_Recored_2026_2_5`
    // belongs to 5 March.
    Clocked(const char* now, int endHour, int endMinute = 0,
            const char* record = "Key_Recored_2026_2_5", int look = 1, int settingWeather = 1)
        : MyPageFixture(now) {
        laterVisit();
        setRoster(9, 0, endHour, endMinute);
        store().setInt(record, keys::kRecordClockedIn);
        store().setInt(keys::kSettingChara, look);
        store().setInt(keys::kSettingWeather, settingWeather);
        openMyPage();
    }
    actors::Chara* chara() const {
        return page()->getChildByTag<actors::Chara>(MyPageScene::kCharaTag);
    }
    // Gives -1 when no actor carries the tag, so a missing dog fails the comparison instead of
    // crashing the test.
    int anim() const { return chara() ? chara()->getAnimType() : -1; }
    // Moves the wall clock and lets the next overtime tick run.
    void minutesLater(int minutes) {
        // The jump fires no timer, so the second that follows is what lets the page notice the new
        // time. Each call therefore adds a second beyond its minutes, which the tests near a limit
        // have room for.
        jumpClock(minutes * 60.0);
        h.advance(1.0);
    }
};

engine::Node* touchArea(const MyPageFixture& f) {
    return f.page()->getChildByTag(MyPageScene::kCharaTouchAreaTag);
}
}  // namespace

TEST(MyPageCharaLife, LookComesFromTheWardrobeAndOddValuesShowTheFirst) {
    struct Case {
        int stored, shown;
    };
    // Looks run from 1 to 5. Zero, a negative number and the first number past the end fall back
    // to look 1.
    for (const Case c : {Case{3, 3}, Case{5, 5}, Case{0, 1}, Case{6, 1}, Case{-2, 1}}) {
        MyPageFixture f;
        f.laterVisit();
        f.store().setInt(keys::kSettingChara, c.stored);
        auto* page = f.openMyPage();
        auto* chara = page->getChildByTag<actors::Chara>(MyPageScene::kCharaTag);
        ASSERT_NE(chara, nullptr);
        EXPECT_EQ(actors::charaNumber(chara->getCharaType()), c.shown) << c.stored;
        EXPECT_EQ(chara->getAnimType(), 1);
        EXPECT_EQ(chara->getPos().x, 320);
        EXPECT_EQ(chara->getPos().y, 455) << "0.4 of the visible height, truncated";
    }
}

TEST(MyPageCharaLife, TouchAreaFollowsTheWalkingDog) {
    MyPageFixture f;
    f.laterVisit();
    auto* page = f.openMyPage();
    // The area is a sprite with zero opacity: it can't be seen but still takes taps, and it is a
    // separate node from the actor it covers.
    auto* area = dynamic_cast<engine::Sprite*>(touchArea(f));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->textureFile(), "chara.png");
    EXPECT_EQ(area->opacity(), 0);
    EXPECT_EQ(area->localZOrder(), 3);
    f.h.advance(6.0);  // the dog has walked off
    auto* chara = page->getChildByTag<actors::Chara>(MyPageScene::kCharaTag);
    // An area left where the page was built would fail here, as taps would then miss a dog that
    // has walked away.
    EXPECT_EQ(area->position().x, chara->getPos().x);
    EXPECT_EQ(area->position().y, chara->getPos().y);
}

TEST(MyPageCharaLife, TouchBarksReactsAndWalksOnFromTheSpot) {
    MyPageFixture f;
    f.laterVisit();
    auto* page = f.openMyPage();
    auto* walking = page->getChildByTag<actors::Chara>(MyPageScene::kCharaTag);
    // Position and direction are copied before the tap, because the tap swaps the walking actor
    // for another one. Afterwards `walking` serves only for comparing addresses.
    const engine::Vec2 stood = walking->getPos();
    const int direction = walking->getDirection();
    ASSERT_TRUE(f.h.tapNode(touchArea(f)));
    EXPECT_TRUE(f.h.logged("タグは9です"));
    auto* reaction = page->getChildByTag<actors::Chara>(MyPageScene::kCharaTag);
    ASSERT_NE(reaction, walking);
    EXPECT_EQ(reaction->getAnimType(), 2);
    EXPECT_EQ(reaction->getDirection(), direction);
    // The reaction stands 38 to the side the dog faces and 40 lower, with fractions cut off. A
    // direction of 1 or more counts as right, anything else as left.
    const float dx = direction >= 1 ? 38.0f : -38.0f;
    EXPECT_EQ(reaction->getPosX(), std::trunc(stood.x + dx));
    EXPECT_EQ(reaction->getPosY(), std::trunc(stood.y - 40));
    auto& audio = engine::AudioEngine::shared();
    EXPECT_EQ(audio.stateOf("sound/dog_cry_01.mp3"), engine::AudioState::Playing);

    // A touch during the reaction does nothing.
    ASSERT_TRUE(f.h.tapNode(touchArea(f)));
    // The same address shows that the second tap did not start another reaction, which would also
    // restart its timing.
    EXPECT_EQ(page->getChildByTag<actors::Chara>(MyPageScene::kCharaTag), reaction);

    f.h.advance(0.8);  // the first bark ends, the second follows
    EXPECT_EQ(audio.stateOf("sound/dog_cry_01.mp3"), engine::AudioState::None);
    EXPECT_EQ(audio.stateOf("sound/dog_cry_03.mp3"), engine::AudioState::Playing);
    f.h.advance(1.6);
    auto* after = page->getChildByTag<actors::Chara>(MyPageScene::kCharaTag);
    ASSERT_NE(after, reaction);
    EXPECT_EQ(after->getAnimType(), 1);
    // The dog resumes from the place where it was touched, not from the shifted place of the
    // reaction.
    EXPECT_EQ(after->getPosX(), std::trunc(stood.x));
    EXPECT_EQ(after->getPosY(), std::trunc(stood.y));
    f.h.frame();
    // Children are counted by type because a lookup by tag returns one node and would not reveal a
    // leftover actor.
    size_t actors = 0;
    for (engine::Node* child : page->children())
        actors += dynamic_cast<actors::Chara*>(child) != nullptr;
    EXPECT_EQ(actors, 1u) << "the reaction actor is gone";
    EXPECT_EQ(page->programme(), 1);
}

TEST(MyPageCharaLife, SoundOffStillReactsSilently) {
    MyPageFixture f;
    f.laterVisit();
    f.store().setBool(keys::kSeFlag, false);
    auto* page = f.openMyPage();
    ASSERT_TRUE(f.h.tapNode(touchArea(f)));
    EXPECT_EQ(page->getChildByTag<actors::Chara>(MyPageScene::kCharaTag)->getAnimType(), 2);
    f.h.advance(1.0);
    // An empty clip list means that neither bark was started, while the reaction itself ran as
    // usual.
    EXPECT_TRUE(engine::AudioEngine::shared().clips().empty());
}

TEST(MyPageCharaLife, TouchBesideTheDogPassesOn) {
    MyPageFixture f;
    f.laterVisit();
    f.setRoster(9, 0, 18, 0);
    auto* page = f.openMyPage();
    auto* walking = page->getChildByTag<actors::Chara>(MyPageScene::kCharaTag);
    // The tap lands 30 to the right of the area's edge at half its height, so only the horizontal
    // distance makes it miss. The log line would appear if the area had taken it.
    const engine::Rect box = touchArea(f)->boundingBox();
    f.h.tap({box.origin.x + box.size.width + 30, box.origin.y + box.size.height / 2});
    EXPECT_FALSE(f.h.logged("タグは"));
    EXPECT_EQ(page->getChildByTag<actors::Chara>(MyPageScene::kCharaTag), walking);
}

TEST(MyPageCharaLife, OvertimeProgrammesSwitchAtThirtyAndOneHundredTwentyMinutes) {
    Clocked f("2026-03-05 18:00", 18);
    // A ratio of 0 rules out a rare scene at 20:00, which makes the last step predictable. It is
    // stored after the page opened but before the first overtime tick.
    f.store().setInt(keys::kConfRareRatio, 0);
    f.h.advance(61.0);  // 18:01: the end has passed, the overtime tick runs
    EXPECT_EQ(f.anim(), 3);
    // Below 30 minutes the programme is 3, from 30 to 119 it follows the weather, and from 120 it
    // is the long overtime scene. Each limit is tested one minute before and exactly on it.
    f.minutesLater(28);  // 18:29
    EXPECT_EQ(f.anim(), 3);
    f.minutesLater(1);  // 18:30
    EXPECT_EQ(f.anim(), 4) << "fine weather's scene";
    EXPECT_TRUE(f.store().getBool("Key_Scene_01_01_04", false));
    f.minutesLater(89);  // 19:59
    EXPECT_EQ(f.anim(), 4);
    f.minutesLater(1);  // 20:00
    EXPECT_EQ(f.anim(), 9);
    EXPECT_TRUE(f.store().getBool("Key_Scene_01_01_09", false));
    EXPECT_TRUE(f.h.logged("rare_flag 2A"));
    // Flag 2 marks a day settled as normal and 1 a rare one. A normal day stores 999 in place of a
    // weather.
    EXPECT_EQ(f.store().getInt("Key_Rare_Flag_2026_2_5", -1), 2);
    EXPECT_EQ(f.store().getInt("Key_Rare_Weather_2026_2_5", -1), 999);
}

TEST(MyPageCharaLife, OpeningInOvertimeHidesTheDogUntilTheFirstTickBringsTheScene) {
    // The wardrobe's rain: the scene of thirty minutes in the rain.
    Clocked f("2026-03-05 19:00", 18, 0, "Key_Recored_2026_2_5", 2, 3);
    ASSERT_NE(f.chara(), nullptr);
    // The actor exists from the start but stays hidden, so the walking dog doesn't flash up before
    // the overtime scene replaces it.
    EXPECT_FALSE(f.chara()->isVisible());
    f.h.advance(1.0);
    EXPECT_TRUE(f.chara()->isVisible());
    EXPECT_EQ(f.anim(), 5);
    EXPECT_EQ(f.chara()->getCharaType(), actors::CharaType::Gyaru);
    // The key ends in the programme number, 5. The stored weather setting, 3, does not appear in
    // it as such.
    EXPECT_TRUE(f.store().getBool("Key_Scene_02_02_05", false));
    EXPECT_EQ(f.page()->programme(), 5);
}

TEST(MyPageCharaLife, OvertimeAcrossMidnightChoosesTheMiddleScene) {
    // End of work 23:30, now 00:10: forty minutes.
    Clocked f("2026-03-06 00:10", 23, 30);
    f.h.advance(1.0);
    EXPECT_EQ(f.page()->countDisplay()->string(), "00:40");
    EXPECT_EQ(f.anim(), 4);
}

TEST(MyPageCharaLife, RareRatioDecidesTheFirstDrawOfTheDay) {
    struct Case {
        int ratio;
        uint32_t random;
        int anim, flag;
        const char* log;
    };
    // The scene is rare when the drawn number is below the ratio: with 25, a draw of 24 is rare
    // and 25 is not.
    const Case cases[] = {
        {0, 0, 9, 2, "rare_flag 2A"},
        {100, 99, 14, 1, "rare_flag 1A"},
        {25, 24, 14, 1, "rare_flag 1A"},
        {25, 25, 9, 2, "rare_flag 2A"},
    };
    for (const Case& c : cases) {
        // The generator is shared by the whole process, so a number left from the previous case
        // must not reach this one.
        engine::Random::shared().reset();
        Clocked f("2026-03-05 20:30", 18);
        f.store().setInt(keys::kConfRareRatio, c.ratio);
        // Queued after the page has opened, so nothing drawn during the build can use it up before
        // the tick at 150 minutes of overtime.
        engine::Random::shared().queue(c.random);
        f.h.advance(1.0);
        EXPECT_EQ(f.anim(), c.anim) << c.ratio << " " << c.random;
        EXPECT_TRUE(f.h.logged(c.log));
        EXPECT_EQ(f.store().getInt("Key_Rare_Flag_2026_2_5", -1), c.flag);
        if (c.flag == 1) {
            // A rare day also keeps the look and weather it was drawn in, which lets a later visit
            // tell whether it still matches.
            EXPECT_EQ(f.store().getInt("Key_Rare_Chara_2026_2_5", -1), 1);
            EXPECT_EQ(f.store().getInt("Key_Rare_Weather_2026_2_5", -1), 1);
            EXPECT_TRUE(f.store().getBool("Key_Scene_01_01_14", false));
        }
    }
}

TEST(MyPageCharaLife, ARareDayTurnsNormalInAnotherLook) {
    Clocked f("2026-03-05 20:30", 18, 0, "Key_Recored_2026_2_5", 3);
    // The day's rare scene was drawn earlier in look 1; this visit shows look 3.
    f.store().setInt("Key_Rare_Flag_2026_2_5", 1);
    f.store().setInt("Key_Rare_Chara_2026_2_5", 1);
    f.store().setInt("Key_Rare_Weather_2026_2_5", 1);
    // `Clocked` opened its page before the rare values were stored, so the page is built again
    // with them in place.
    auto* page = f.openMyPage();
    f.h.advance(1.0);
    // 2A is logged for a fresh draw, 2B for a rare day turned normal. The weather still matches
    // here; look 3 against the stored 1 makes the difference.
    EXPECT_TRUE(f.h.logged("rare_flag 2B"));
    EXPECT_EQ(f.anim(), 9);
    EXPECT_EQ(f.store().getInt("Key_Rare_Flag_2026_2_5", -1), 2);
    EXPECT_EQ(f.store().getInt("Key_Rare_Chara_2026_2_5", -1), 0);
    EXPECT_EQ(f.store().getInt("Key_Rare_Weather_2026_2_5", -1), 999);
    EXPECT_EQ(page->programme(), 9);
}

TEST(MyPageCharaLife, ClockOutBringsBackTheWalkingDogInTheRoom) {
    Clocked f("2026-03-05 18:45", 18);
    f.h.advance(1.0);
    ASSERT_EQ(f.anim(), 4);
    ASSERT_TRUE(f.tapAndSettle("button_clockout_off.png"));
    ASSERT_TRUE(f.tapAndSettle("button_yes_off.png"));
    EXPECT_EQ(f.anim(), 1);
    // The result keeps the programme that was showing at clock-out, 4 for 45 minutes, although the
    // dog itself is back to 1.
    EXPECT_EQ(f.page()->resultProgramme(), 4);
    EXPECT_EQ(f.page()->getChildByTag<actors::Weather>(MyPageScene::kBackdropTag)->getWeatherType(),
              actors::WeatherType::Room);
    EXPECT_NE(f.h.findLabel("本日の残業時間は 45分 です。\nポムタが待ちくたびれてしまいました。\n"
                            "明日は早く帰りましょう。"),
              nullptr);
}

TEST(MyPageCharaLife, PawButtonWaitsForTheTalkInterval) {
    struct Case {
        double ago;
        bool now;
    };
    // 3596 s is within the 5 s grace; a talk "in the future" never locks the button.
    for (const Case c : {Case{3596, true}, Case{3594, false}, Case{-600, true}, Case{7200, true}}) {
        CompanionsFixture f;
        f.laterVisit();
        f.store().setDouble(keys::kRecordTime2, engine::Clock::shared().now() - c.ago);
        auto* page = f.openMyPage();
        EXPECT_EQ(page->getChildByTag(MyPageScene::kPawMenuTag), nullptr) << "one second later";
        f.h.advance(1.0);
        EXPECT_EQ(page->getChildByTag(MyPageScene::kPawMenuTag) != nullptr, c.now) << c.ago;
    }
}

TEST(MyPageCharaLife, PawButtonComesBackWhenTheIntervalIsOver) {
    CompanionsFixture f;
    f.laterVisit();
    f.store().setInt(keys::kTalkIntervalTime, 60);
    f.store().setDouble(keys::kRecordTime2, engine::Clock::shared().now() - 30);
    auto* page = f.openMyPage();
    // The talk was 30 s ago, so 30 s remain. The 5 s grace decides only whether to wait at all; it
    // does not shorten the wait.
    f.h.advance(29.0);
    EXPECT_EQ(page->getChildByTag(MyPageScene::kPawMenuTag), nullptr);
    f.h.advance(1.5);  // due at the interval's end, then shown a second later
    EXPECT_EQ(page->getChildByTag(MyPageScene::kPawMenuTag), nullptr);
    f.h.advance(1.0);
    auto* menu = page->getChildByTag(MyPageScene::kPawMenuTag);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->localZOrder(), 5);
    auto* item = f.h.findMenuItem("button_nikukyu_off.png");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->position().x, 320);
    EXPECT_EQ(item->position().y, 289);
    EXPECT_FLOAT_EQ(item->scale(), 0.8f);
    EXPECT_TRUE(page->pawButtonReady());
}

TEST(MyPageCharaLife, BackFromTheBackgroundThePawButtonReckonsFromTheLastTalk) {
    CompanionsFixture f;
    f.laterVisit();
    f.store().setInt(keys::kTalkIntervalTime, 3600);
    f.store().setDouble(keys::kRecordTime2, engine::Clock::shared().now() - 600);
    auto* page = f.openMyPage();
    EXPECT_TRUE(page->isScheduled("viewButtonNikukyu"));
    const auto pawMenus = [&] {
        int n = 0;
        for (engine::Node* child : page->children())
            n += child->tag() == MyPageScene::kPawMenuTag ? 1 : 0;
        return n;
    };

    // Half an hour away: 1,200 s to go, counted from the talk, not from the stopped timer.
    f.jumpClock(1800);
    app::Foreground::announce();
    f.h.advance(1198);
    EXPECT_EQ(pawMenus(), 0);
    f.h.advance(2.0 + 1.1);
    EXPECT_EQ(pawMenus(), 1);

    // With the button up, coming back again adds none.
    f.jumpClock(7200);
    app::Foreground::announce();
    f.h.advance(1.1);
    EXPECT_EQ(pawMenus(), 1);
}

TEST(MyPageCharaLife, BackFromTheBackgroundLongAfterTheTalkShowsThePawButtonOnce) {
    CompanionsFixture f;
    f.laterVisit();
    f.store().setDouble(keys::kRecordTime2, engine::Clock::shared().now() - 60);
    auto* page = f.openMyPage();
    f.jumpClock(2 * 3600);
    // Twice within the button's one-second delay: still one button.
    app::Foreground::announce();
    app::Foreground::announce();
    // The interval is over, so the return also drops the timer that was waiting for it; left
    // running, it could bring a second button.
    EXPECT_FALSE(page->isScheduled("viewButtonNikukyu"));
    f.h.advance(1.1);
    int menus = 0;
    for (engine::Node* child : page->children())
        menus += child->tag() == MyPageScene::kPawMenuTag ? 1 : 0;
    EXPECT_EQ(menus, 1);
    EXPECT_TRUE(page->pawButtonReady());
}

TEST(MyPageCharaLife, PawButtonStaysHiddenWithoutTheContentServer) {
    MyPageFixture f;
    f.laterVisit();
    auto* page = f.openMyPage();
    // No talk is stored, so there is no interval to wait for and only the refusing server keeps
    // the button away.
    f.h.advance(3.0);
    EXPECT_EQ(page->getChildByTag(MyPageScene::kPawMenuTag), nullptr);
    EXPECT_TRUE(f.h.logged("ネットワークチェック：無効"));
}

// Once My Page found the content server unreachable, a return from the background does not bring
// the paw button back, even with the server reachable by then; the next build of My Page does.
TEST(MyPageCharaLife, PawButtonOfAnUnreachableServerWaitsForTheNextBuildNotTheForeground) {
    CompanionsFixture f;
    ASSERT_TRUE(f.started);
    f.laterVisit();
    app::Settings::shared().set("contentServer", "http://127.0.0.1:9");
    auto* page = f.openMyPage();
    f.h.advance(3.0);
    ASSERT_EQ(page->getChildByTag(MyPageScene::kPawMenuTag), nullptr);

    app::Settings::shared().set("contentServer", f.server.baseUrl());
    f.jumpClock(2 * 3600);
    app::Foreground::announce();
    f.h.advance(3.0);
    EXPECT_EQ(page->getChildByTag(MyPageScene::kPawMenuTag), nullptr);
    EXPECT_FALSE(page->isScheduled("viewButtonNikukyu"));

    // Opening replaces the scene, so the pointer is taken anew; the old page must not be used
    // after this.
    page = f.openMyPage();
    f.h.advance(1.1);
    EXPECT_NE(page->getChildByTag(MyPageScene::kPawMenuTag), nullptr);
}

// A wait that ends while the app is away still reckons from the last talk, and a server that
// cannot be reached at that moment keeps the button hidden at the returns after it.
TEST(MyPageCharaLife, PawButtonAfterTheWaitChecksTheServerOnceAndThenWaitsForABuild) {
    CompanionsFixture f;
    ASSERT_TRUE(f.started);
    f.laterVisit();
    f.store().setInt(keys::kTalkIntervalTime, 3600);
    f.store().setDouble(keys::kRecordTime2, engine::Clock::shared().now() - 600);
    auto* page = f.openMyPage();
    EXPECT_TRUE(page->isScheduled("viewButtonNikukyu"));

    // The server goes away only after the build, which found it reachable and started the wait of
    // 3000 s. The check at the end of that wait is the one that fails.
    app::Settings::shared().set("contentServer", "http://127.0.0.1:9");
    f.jumpClock(3600);
    app::Foreground::announce();
    f.h.advance(2.0);
    EXPECT_EQ(page->getChildByTag(MyPageScene::kPawMenuTag), nullptr);

    app::Settings::shared().set("contentServer", f.server.baseUrl());
    f.jumpClock(600);
    app::Foreground::announce();
    f.h.advance(2.0);
    EXPECT_EQ(page->getChildByTag(MyPageScene::kPawMenuTag), nullptr);
}
