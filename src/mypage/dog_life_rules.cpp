/*
 * Works out what My Page shows of the dog and the working day from plain numbers. Times of day are
 * minutes since midnight, and the two overtime counts handle a shift that ends on the other side
 * of it. Only the pawButtonWait() without arguments reads the store and clock, handing the values
 * to the other one.
 */
#include "mypage/dog_life_rules.h"

#include <cmath>

#include "app/store_keys.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/store.h"
#include "mypage/elapsed_seconds.h"

namespace mypage {

namespace keys = app::keys;

namespace {
constexpr int kDayMinutes = 1440;
constexpr int kHalfDayMinutes = 720;
constexpr float kReactionOffsetX = 38;
constexpr float kReactionOffsetY = 40;
}  // namespace

actors::CharaType shownLook(int storedLook) {
    // Checked before the conversion, so charaFromNumber() gets only numbers within the range of
    // looks.
    if (storedLook < actors::charaNumber(actors::CharaType::Pomuta) ||
        storedLook > actors::charaNumber(actors::CharaType::God))
        return actors::CharaType::Pomuta;
    return actors::charaFromNumber(storedLook);
}

std::optional<int> minutesUntilEnd(int nowMinutes, int endMinutes) {
    if (endMinutes >= nowMinutes)
        return endMinutes - nowMinutes;
    // At 23:30 (1410) an end of 01:00 (60) gives 60 + 1440 - 1410 = 90 minutes. At 19:00 an end of
    // 18:00 is only an hour behind, so it counts as passed.
    if (endMinutes + kHalfDayMinutes < nowMinutes)
        return endMinutes + kDayMinutes - nowMinutes;
    return std::nullopt;
}

// Both arguments must lie within one day, as a single day is added at most: 00:30 after an end of
// 18:00 is 30 - 1080 + 1440 = 390.
int overtimeMinutesSince(int nowMinutes, int endMinutes) {
    const int minutes = nowMinutes - endMinutes;
    return minutes < 0 ? minutes + kDayMinutes : minutes;
}

std::string countText(int minutes) {
    return engine::stringFormat("%02d:%02d", minutes / 60, minutes % 60);
}

engine::Vec2 reactionPosition(float posX, float posY, int direction) {
    const float x = direction >= 1 ? posX + kReactionOffsetX : posX - kReactionOffsetX;
    return {std::trunc(x), std::trunc(posY - kReactionOffsetY)};
}

std::optional<long long> pawButtonWait(double now, double lastTalkEnd, int interval) {
    const auto elapsed = elapsedWholeSeconds(lastTalkEnd, now);
    // The interval is served: reckoned in long long, so that no int value can overflow.
    const long long wait = interval;
    // With an interval of 60, 54 elapsed seconds return a wait of 6, and 55 already count as due.
    if (!elapsed || *elapsed < 0 || *elapsed >= wait - kPawButtonGraceSeconds)
        return std::nullopt;
    return wait - *elapsed;
}

std::optional<long long> pawButtonWait() {
    const auto& store = engine::Store::shared();
    return pawButtonWait(engine::Clock::shared().now(), store.getDouble(keys::kRecordTime2, 0),
                         store.getInt(keys::kTalkIntervalTime, keys::defaults::kTalkIntervalTime));
}

}  // namespace mypage
