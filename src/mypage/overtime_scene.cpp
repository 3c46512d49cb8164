/*
 * Picks the dog's programme for the minutes of overtime. overtimeStep turns the minutes into a
 * band, leaves a programme that already fits alone, and otherwise takes a new one from
 * bandAnimType, asking RareDraw first when the band is late. RareDraw holds the flag in memory and
 * mirrors it to the store under keys of one date, so another instance for that date carries on
 * from the saved result. unlockScene records seen album cells apart from all this.
 */
#include "mypage/overtime_scene.h"

#include "app/store_keys.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/store.h"

namespace mypage {

namespace keys = app::keys;

namespace {
constexpr int kMiddleFrom = 30;
constexpr int kLateFrom = 120;
constexpr int kWalking = 1;
constexpr int kWaiting = 3;
}  // namespace

OvertimeBand overtimeBand(int overtimeMinutes) {
    if (overtimeMinutes < kMiddleFrom)
        return OvertimeBand::First;
    return overtimeMinutes < kLateFrom ? OvertimeBand::Middle : OvertimeBand::Late;
}

// Weather plays no part here, so a change of weather inside a band does not count as a misfit.
bool animTypeInBand(int animType, OvertimeBand band) {
    switch (band) {
        case OvertimeBand::First:
            return animType == kWaiting;
        case OvertimeBand::Middle:
            return animType >= 4 && animType <= 8;
        case OvertimeBand::Late:
            return animType >= 9 && animType <= 18;
    }
    return false;
}

int bandAnimType(OvertimeBand band, actors::WeatherType weatherKind, bool rare) {
    if (band == OvertimeBand::First)
        return kWaiting;
    if (weatherKind == actors::WeatherType::Room)
        return kWalking;
    // The programmes of a band follow the weather kinds' order.
    const int weather = actors::weatherNumber(weatherKind);
    // With weather number 2 the middle band gives 5, the late band 10, or 15 when rare.
    if (band == OvertimeBand::Middle)
        return 3 + weather;
    return (rare ? 13 : 8) + weather;
}

RareDraw::RareDraw(int year, int month0, int day)
    : flagKey_(keys::rareFlag(year, month0, day)),
      charaKey_(keys::rareChara(year, month0, day)),
      weatherKey_(keys::rareWeather(year, month0, day)) {
    // Read in the body because flag_ is declared before flagKey_: in the initialiser list it would
    // use a key not yet constructed.
    flag_ = static_cast<RareFlag>(
        engine::Store::shared().getInt(flagKey_, rareFlagNumber(RareFlag::NotDrawn)));
}

RareDraw RareDraw::today() {
    const auto local = engine::Clock::shared().localTime();
    return RareDraw(local.year, local.month, local.day);
}

void RareDraw::store(RareFlag flag, int look, int weatherKind) {
    flag_ = flag;
    auto& s = engine::Store::shared();
    s.setInt(flagKey_, rareFlagNumber(flag));
    s.setInt(charaKey_, look);
    s.setInt(weatherKey_, weatherKind);
    s.flush();
}

bool RareDraw::draw(actors::CharaType look, actors::WeatherType weatherKind) {
    // The day's keys hold the numbers.
    const int lookNumber = actors::charaNumber(look);
    const int weather = actors::weatherNumber(weatherKind);
    if (flag_ == RareFlag::NotDrawn) {
        const int ratio =
            engine::Store::shared().getInt(keys::kConfRareRatio, keys::defaults::kConfRareRatio);
        // The remainder is at most 99, so a ratio of 100 always wins; with a ratio of 30, 29 wins
        // and 30 loses.
        const int r = static_cast<int>(engine::Random::shared().next() % 100);
        if (r < ratio) {
            engine::log("rare_flag 1A");
            store(RareFlag::Rare, lookNumber, weather);
            return true;
        }
        engine::log("rare_flag 2A");
        store(RareFlag::Normal, 0, keys::defaults::kRareWeatherMissed);
        return false;
    }
    if (flag_ == RareFlag::Rare) {
        const auto& s = engine::Store::shared();
        if (s.getInt(charaKey_, 0) == lookNumber &&
            s.getInt(weatherKey_, keys::defaults::kRareWeatherMissed) == weather)
            return true;
        engine::log("rare_flag 2B");
        // A mismatch ends the rare day for good: the flag is now Normal, so going back to the
        // drawn look and weather does not revive it.
        store(RareFlag::Normal, 0, keys::defaults::kRareWeatherMissed);
        return false;
    }
    // A day already normal, or a flag no version of the app writes: no rare scene today.
    return false;
}

OvertimeStep overtimeStep(int overtimeMinutes, int animType, actors::WeatherType weatherKind,
                          actors::CharaType look, RareDraw& rare) {
    const OvertimeBand band = overtimeBand(overtimeMinutes);
    OvertimeStep step;
    step.animType = animType;
    if (animTypeInBand(animType, band))
        return step;
    // draw writes the store and can end a rare day, so the return above and the && keep it from
    // running when the programme stays or the band is earlier.
    const bool isRare = band == OvertimeBand::Late && rare.draw(look, weatherKind);
    step.rebuild = true;
    step.animType = bandAnimType(band, weatherKind, isRare);
    step.unlock = band != OvertimeBand::First;
    return step;
}

bool unlockScene(actors::CharaType look, actors::WeatherType weatherKind, int animType) {
    auto& store = engine::Store::shared();
    const std::string key =
        keys::scene(actors::charaNumber(look), actors::weatherNumber(weatherKind), animType);
    if (store.getBool(key, false))
        return false;
    store.setBool(key, true);
    store.flush();
    return true;
}

}  // namespace mypage
