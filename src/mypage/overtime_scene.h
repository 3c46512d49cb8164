#pragma once

#include <string>

#include "actors/chara_type.h"
#include "actors/weather_type.h"

// Which overtime scene the dog plays, the album cells that unlocks, and the once-a-day rare draw.
namespace mypage {

// The three stretches of overtime, each with its own programmes.
enum class OvertimeBand {
    First,   // under 30 minutes: the dog waits (programme 3)
    Middle,  // 30 to 119 minutes: the weather's scene (4 to 8)
    Late,    // 120 minutes and more: the weather's late scene, normal (9 to 13) or rare (14 to 18)
};
OvertimeBand overtimeBand(int overtimeMinutes);
// Whether a programme already belongs to the band, so the tick leaves the dog as it is.
bool animTypeInBand(int animType, OvertimeBand band);
// The band's programme in a weather kind; the room shows the walking dog (1).
int bandAnimType(OvertimeBand band, actors::WeatherType weatherKind, bool rare);

// Where today's rare draw stands. The number is what the day's flag key stores; a number no
// version of the app writes is kept as it is and gives no rare scene.
enum class RareFlag : int {
    NotDrawn = 0,
    Rare = 1,
    Normal = 2,
};

constexpr int rareFlagNumber(RareFlag flag) {
    return static_cast<int>(flag);
}

// Today's rare draw: drawn once a day at the two-hour mark and kept in the three day keys, so
// the rare scene returns that day only in the look and weather it was drawn in.
class RareDraw {
  public:
    // Keys of today's calendar date (month 0-11); the flag is read from the store.
    RareDraw(int year, int month0, int day);
    // The keys of the engine clock's local date.
    static RareDraw today();

    // Whether the late scene for this look and weather is the rare one; writes, flushes and logs
    // as the day's state changes.
    bool draw(actors::CharaType look, actors::WeatherType weatherKind);
    RareFlag flag() const { return flag_; }

  private:
    // The day's three keys; look and weather as they are stored (0 and 999 for a normal day).
    void store(RareFlag flag, int look, int weatherKind);

    RareFlag flag_ = RareFlag::NotDrawn;
    std::string flagKey_;
    std::string charaKey_;
    std::string weatherKey_;
};

// What one overtime tick does to the dog.
struct OvertimeStep {
    bool rebuild = false;  // replace the actor with one of `animType`
    int animType = 1;
    bool unlock = false;  // mark the album cell of (look, weather, animType)
};
// Decides the tick from the minutes of overtime, the programme on screen, the front layer's
// weather and the look; the rare draw is made only when the late band changes the programme.
OvertimeStep overtimeStep(int overtimeMinutes, int animType, actors::WeatherType weatherKind,
                          actors::CharaType look, RareDraw& rare);

// Marks an album cell as seen, flushing only when it was new; true then.
bool unlockScene(actors::CharaType look, actors::WeatherType weatherKind, int animType);

}  // namespace mypage
