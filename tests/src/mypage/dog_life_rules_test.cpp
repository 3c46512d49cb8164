/*
 * Checks the rules behind the dog and the paw button directly, with plain numbers and no scene.
 * Most rules are functions of their arguments and are tested with tables around their limits; the
 * last test covers the form of `pawButtonWait` that takes its values from the shared store and
 * clock. An empty optional means there is nothing to count down.
 */
#include "mypage/dog_life_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

#include "app/store_keys.h"
#include "engine/clock.h"
#include "engine/store.h"
#include "engine/testing.h"

namespace keys = app::keys;

TEST(MyPageDogLifeRulesTest, StoredLooksOutsideTheFiveShowTheFirst) {
    const std::vector<std::pair<int, actors::CharaType>> cases = {
        {1, actors::CharaType::Pomuta}, {3, actors::CharaType::Rapper},
        {5, actors::CharaType::God},    {0, actors::CharaType::Pomuta},
        {6, actors::CharaType::Pomuta}, {-4, actors::CharaType::Pomuta}};
    for (const auto& [stored, shown] : cases) EXPECT_EQ(mypage::shownLook(stored), shown) << stored;
}

TEST(MyPageDogLifeRulesTest, CountdownAndOvertimeAcrossMidnight) {
    struct Case {
        int now;
        int end;
        std::optional<int> left;
        int overtime;
    };
    // Both results can hold a value at once: an hour before the end, 60 minutes are left and
    // overtime reads 23 hours. The overtime figure alone therefore doesn't tell whether work is
    // over.
    const std::vector<Case> cases = {
        {17 * 60, 18 * 60, 60, 23 * 60},
        {18 * 60, 18 * 60, 0, 0},
        {18 * 60 + 1, 18 * 60, std::nullopt, 1},
        {23 * 60, 60, 120, 22 * 60},              // end 01:00 after midnight: 02:00 left
        {10, 23 * 60 + 30, 23 * 60 + 20, 40},     // end 23:30, now 00:10: overtime 40
        {13 * 60, 60, std::nullopt, 12 * 60},     // 12 hours past the end is not tomorrow's end
        {13 * 60 + 1, 60, 60 + 1440 - 781, 721},  // beyond 12 hours it is
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mypage::minutesUntilEnd(c.now, c.end), c.left) << c.now << " " << c.end;
        EXPECT_EQ(mypage::overtimeMinutesSince(c.now, c.end), c.overtime) << c.now << " " << c.end;
    }
    EXPECT_EQ(mypage::countText(120), "02:00");
    EXPECT_EQ(mypage::countText(40), "00:40");
    EXPECT_EQ(mypage::countText(1439), "23:59");
}

TEST(MyPageDogLifeRulesTest, TheReactionStandsBesideTheDogOnTheSideItFaces) {
    // 100.7 + 38 = 138.7 becomes 138, and 500.9 - 40 = 460.9 becomes 460. Zero belongs to the left
    // side.
    EXPECT_EQ(mypage::reactionPosition(100.7f, 500.9f, 1), engine::Vec2(138, 460));
    EXPECT_EQ(mypage::reactionPosition(100.7f, 500.9f, 2), engine::Vec2(138, 460));
    EXPECT_EQ(mypage::reactionPosition(100.7f, 500.9f, 0), engine::Vec2(62, 460));
    EXPECT_EQ(mypage::reactionPosition(100.7f, 500.9f, -1), engine::Vec2(62, 460));
}

TEST(MyPageDogLifeRulesTest, ThePawButtonWaitsForTheIntervalLessItsGrace) {
    const double end = 1'772'000'000.5;
    struct Case {
        double now;
        int interval;
        std::optional<long long> wait;
    };
    // No wait remains once the elapsed time is within 5 s of the interval, so the shortest wait is
    // 6 s. Above that the full remainder is returned: 3600 - 3594 = 6.
    const std::vector<Case> cases = {
        {end + 3596, 3600, std::nullopt},
        {end + 3595, 3600, std::nullopt},
        {end + 3594, 3600, 6},
        {end + 10, 3600, 3590},
        {end, 3600, 3600},
        {end - 1, 3600, std::nullopt},  // stored time in the future
        {end + 1, 0, std::nullopt},
        {end, 5, std::nullopt},
        {end, 6, 6},
        // Served intervals at the ends of int: the grace never overflows.
        {end, INT_MIN, std::nullopt},
        {end + 10, INT_MIN + 3, std::nullopt},
        {end, INT_MAX, INT_MAX},
        {end + 10, INT_MAX, INT_MAX - 10LL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mypage::pawButtonWait(c.now, end, c.interval), c.wait)
            << c.now - end << " of " << c.interval;
    // A stored time far beyond any integer range counts as one in the future and must not lock the
    // button.
    EXPECT_EQ(mypage::pawButtonWait(end, 1e300, 3600), std::nullopt);
}

TEST(MyPageDogLifeRulesTest, ThePawButtonReadsTheStoreAndTheClock) {
    engine::testing::FreshEngine engine;
    engine::Clock::shared().useVirtualTime(1'772'000'000);
    EXPECT_EQ(mypage::pawButtonWait(), std::nullopt);  // never talked
    auto& store = engine::Store::shared();
    store.setDouble(keys::kRecordTime2, 1'772'000'000 - 100);
    // Without a stored interval 3600 s apply, so 3500 remain after 100. The stored 60 below has
    // already passed.
    EXPECT_EQ(mypage::pawButtonWait(), 3500);
    store.setInt(keys::kTalkIntervalTime, 60);
    EXPECT_EQ(mypage::pawButtonWait(), std::nullopt);
}
