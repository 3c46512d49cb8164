/*
 * Pins down the overtime logic from the pure lookups up to the full tick: minutes select a band,
 * band and weather and rarity select an animation number, and the tick combines both with a rare
 * draw kept per day. The draw takes its ratio and saved result from the shared store, its number
 * from the shared random queue, and reports through the shared log. Cases therefore fill store and
 * queue first, run the draw or the tick, then read store and log back. The fixture's engine object
 * gives each test its own clean set of these shared objects.
 */
#include "mypage/overtime_scene.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/store_keys.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/store.h"
#include "engine/testing.h"

namespace keys = app::keys;
using mypage::OvertimeBand;
using mypage::RareDraw;

namespace {

constexpr auto Rain = actors::WeatherType::Rain;
constexpr auto Rapper = actors::CharaType::Rapper;
constexpr auto Mother = actors::CharaType::Mother;

class MyPageOvertimeSceneTest : public ::testing::Test {
  protected:
    engine::testing::FreshEngine engine_;

    static int stored(const std::string& key, int fallback) {
        return engine::Store::shared().getInt(key, fallback);
    }
    static const std::vector<std::string>& logLines() { return engine::Log::shared().lines(); }
};

}  // namespace

TEST_F(MyPageOvertimeSceneTest, ThirtyAndOneHundredTwentyMinutesStartTheNextBand) {
    // The values sit on both sides of each limit, so a lower bound belongs to its band: 29 is
    // still First, 30 is Middle. 1439 is the last minute of a 24-hour day.
    const std::vector<std::pair<int, OvertimeBand>> cases = {
        {0, OvertimeBand::First},    {29, OvertimeBand::First}, {30, OvertimeBand::Middle},
        {119, OvertimeBand::Middle}, {120, OvertimeBand::Late}, {1439, OvertimeBand::Late}};
    for (const auto& [minutes, band] : cases)
        EXPECT_EQ(mypage::overtimeBand(minutes), band) << minutes;
}

TEST_F(MyPageOvertimeSceneTest, EachBandHasItsProgrammesByWeather) {
    struct Case {
        OvertimeBand band;
        int weather;
        bool rare;
        int animType;
    };
    // The rows fit simple sums. Middle is 3 plus the weather number (1 gives 4, and 5 gives 8 even
    // when rare), Late is 8 plus weather (5 gives 13), and rare Late is 13 plus weather (5 gives
    // 18). First gives 3, and weather 0 gives 1 in the two later bands.
    const std::vector<Case> cases = {
        {OvertimeBand::First, 0, false, 3},  {OvertimeBand::First, 4, true, 3},
        {OvertimeBand::Middle, 0, false, 1}, {OvertimeBand::Middle, 1, false, 4},
        {OvertimeBand::Middle, 5, true, 8},  {OvertimeBand::Late, 0, true, 1},
        {OvertimeBand::Late, 1, false, 9},   {OvertimeBand::Late, 5, false, 13},
        {OvertimeBand::Late, 1, true, 14},   {OvertimeBand::Late, 5, true, 18},
    };
    for (const auto& c : cases) {
        const int animType =
            mypage::bandAnimType(c.band, actors::weatherFromNumber(c.weather), c.rare);
        EXPECT_EQ(animType, c.animType) << c.weather << " rare " << c.rare;
        // Number 1 is shared by Middle and Late for weather 0, so it identifies no band and the
        // membership check can't hold for it.
        if (animType != 1) {
            EXPECT_TRUE(mypage::animTypeInBand(animType, c.band));
        }
    }
    // Each number lies just outside the band asked about: 9 is where Late begins, 8 is where
    // Middle stops, and 19 is one past Late's highest, 18.
    EXPECT_FALSE(mypage::animTypeInBand(1, OvertimeBand::First));
    EXPECT_FALSE(mypage::animTypeInBand(9, OvertimeBand::Middle));
    EXPECT_FALSE(mypage::animTypeInBand(8, OvertimeBand::Late));
    EXPECT_FALSE(mypage::animTypeInBand(19, OvertimeBand::Late));
}

TEST_F(MyPageOvertimeSceneTest, TheTickChangesTheDogOnlyWhenTheBandChanges) {
    // Months count from 0 here, so 2 is March.
    RareDraw rare(2026, 2, 5);
    struct Case {
        int minutes;
        int animType;
        int weather;
        bool rebuild;
        int next;
        bool unlock;
    };
    // A step rebuilds when the current number doesn't belong to the band of the minutes. At 29
    // number 3 still fits First; at 30 it doesn't fit Middle, so weather 2 gives 3 + 2 = 5. The
    // last row rebuilds although its number stays 1, because 1 belongs to no band.
    const std::vector<Case> cases = {
        {0, 1, 1, true, 3, false},    {29, 3, 1, false, 3, false}, {30, 3, 2, true, 5, true},
        {119, 5, 2, false, 5, false}, {40, 2, 3, true, 6, true},   {60, 1, 0, true, 1, true},
    };
    for (const auto& c : cases) {
        const auto step =
            mypage::overtimeStep(c.minutes, c.animType, actors::weatherFromNumber(c.weather),
                                 actors::CharaType::Pomuta, rare);
        EXPECT_EQ(step.rebuild, c.rebuild) << c.minutes;
        EXPECT_EQ(step.animType, c.next) << c.minutes;
        EXPECT_EQ(step.unlock, c.unlock) << c.minutes;
    }
    EXPECT_EQ(rare.flag(), mypage::RareFlag::NotDrawn);  // no draw before two hours
    EXPECT_TRUE(logLines().empty());
}

TEST_F(MyPageOvertimeSceneTest, TheTwoHourMarkDrawsOnceAndKeepsTheScene) {
    // 99 is below the ratio of 100, so the draw is rare, and Rain (number 2) gives 13 + 2 = 15.
    engine::Store::shared().setInt(keys::kConfRareRatio, 100);
    engine::Random::shared().queue(99);
    RareDraw rare(2026, 2, 5);
    auto step = mypage::overtimeStep(120, 5, Rain, Mother, rare);
    EXPECT_TRUE(step.rebuild);
    EXPECT_EQ(step.animType, 15);
    EXPECT_TRUE(step.unlock);
    // The number returned by the first step is fed back in. As 15 lies in Late, nothing is
    // rebuilt, and the single log line below shows that no second draw took place.
    step = mypage::overtimeStep(121, 15, Rain, Mother, rare);
    EXPECT_FALSE(step.rebuild);
    EXPECT_EQ(engine::Random::shared().queued(), 0u);
    EXPECT_EQ(logLines(), std::vector<std::string>{"rare_flag 1A"});
}

TEST_F(MyPageOvertimeSceneTest, RatioZeroIsNeverRareAndOneHundredAlwaysOnTheFirstDraw) {
    struct Case {
        int ratio;
        uint32_t random;
        bool rare;
        const char* line;
    };
    // The random number is reduced modulo 100 and must be below the ratio: with 25, 124 becomes 24
    // and is rare, while 125 becomes 25 and isn't.
    const std::vector<Case> cases = {
        {0, 0, false, "rare_flag 2A"},   {0, 99, false, "rare_flag 2A"},
        {100, 99, true, "rare_flag 1A"}, {100, 0, true, "rare_flag 1A"},
        {25, 124, true, "rare_flag 1A"}, {25, 125, false, "rare_flag 2A"},
    };
    for (const auto& c : cases) {
        // All rows use the same day, so without a new engine the flag saved by the first row would
        // decide the rest.
        engine::testing::FreshEngine engine;
        engine::Store::shared().setInt(keys::kConfRareRatio, c.ratio);
        engine::Random::shared().queue(c.random);
        RareDraw rare(2026, 2, 5);
        EXPECT_EQ(rare.draw(Rapper, Rain), c.rare) << c.ratio << " " << c.random;
        EXPECT_EQ(logLines(), std::vector<std::string>{c.line});
        // The draw flushes its own result; the caller doesn't have to.
        EXPECT_FALSE(engine::Store::shared().hasPendingWrites());
        EXPECT_EQ(stored(keys::rareFlag(2026, 2, 5), -1), c.rare ? 1 : 2);
        // Look and weather are kept for a rare day only (Rapper is 3, Rain is 2). A normal day
        // stores the fillers 0 and 999.
        EXPECT_EQ(stored(keys::rareChara(2026, 2, 5), -1), c.rare ? 3 : 0);
        EXPECT_EQ(stored(keys::rareWeather(2026, 2, 5), -1), c.rare ? 2 : 999);
    }
}

TEST_F(MyPageOvertimeSceneTest, ARareDayStaysRareOnlyInItsLookAndWeather) {
    engine::Store::shared().setInt(keys::kConfRareRatio, 100);
    engine::Random::shared().queue(0);
    {
        // The scope ends this object, so later ones can learn the result only from the store.
        RareDraw first(2026, 2, 5);
        ASSERT_TRUE(first.draw(Rapper, Rain));
    }
    RareDraw sameVisit(2026, 2, 5);  // a later My Page the same day
    EXPECT_EQ(sameVisit.flag(), mypage::RareFlag::Rare);
    EXPECT_TRUE(sameVisit.draw(Rapper, Rain));
    EXPECT_EQ(engine::Log::shared().lines().size(), 1u);

    RareDraw otherLook(2026, 2, 5);
    // Asking with another look does more than answer false: it overwrites the saved day as normal,
    // which the three stored values below confirm.
    EXPECT_FALSE(otherLook.draw(Mother, Rain));
    EXPECT_EQ(logLines().back(), "rare_flag 2B");
    EXPECT_EQ(stored(keys::rareFlag(2026, 2, 5), -1), 2);
    EXPECT_EQ(stored(keys::rareChara(2026, 2, 5), -1), 0);
    EXPECT_EQ(stored(keys::rareWeather(2026, 2, 5), -1), 999);

    RareDraw back(2026, 2, 5);  // back in the first look: the day is normal for good
    EXPECT_FALSE(back.draw(Rapper, Rain));
    EXPECT_EQ(logLines().size(), 2u);

    RareDraw nextDay(2026, 2, 6);
    EXPECT_EQ(nextDay.flag(), mypage::RareFlag::NotDrawn);
}

TEST_F(MyPageOvertimeSceneTest, ADifferentWeatherAlsoEndsTheRareDay) {
    auto& store = engine::Store::shared();
    // Writes a rare day straight into the store, so no random number is needed. The saved weather
    // is 1 while the step runs with Snow, number 3, which gives the normal Late number 8 + 3 = 11
    // instead of the rare 16.
    store.setInt(keys::rareFlag(2026, 0, 31), 1);
    store.setInt(keys::rareChara(2026, 0, 31), 2);
    store.setInt(keys::rareWeather(2026, 0, 31), 1);
    RareDraw rare(2026, 0, 31);
    const auto step =
        mypage::overtimeStep(130, 4, actors::WeatherType::Snow, actors::CharaType::Gyaru, rare);
    EXPECT_EQ(step.animType, 11);
    EXPECT_EQ(logLines().back(), "rare_flag 2B");
}

TEST_F(MyPageOvertimeSceneTest, TodaysKeysComeFromTheClocksLocalDate) {
    engine::testing::Harness harness("2026-01-31 23:50");
    engine::Store::shared().setInt(keys::rareFlag(2026, 0, 31), 2);
    EXPECT_EQ(RareDraw::today().flag(), mypage::RareFlag::Normal);
}

TEST_F(MyPageOvertimeSceneTest, UnlockingMarksTheCellOnce) {
    auto& store = engine::Store::shared();
    // The key is built from look, weather and animation number in two digits each: God 05, Snow
    // 03, then 16. The result says whether the cell was newly marked, so the repeat returns false.
    EXPECT_TRUE(mypage::unlockScene(actors::CharaType::God, actors::WeatherType::Snow, 16));
    EXPECT_FALSE(store.hasPendingWrites());
    EXPECT_TRUE(store.getBool("Key_Scene_05_03_16", false));
    EXPECT_FALSE(mypage::unlockScene(actors::CharaType::God, actors::WeatherType::Snow, 16));
}
