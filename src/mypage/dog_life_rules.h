#pragma once

#include <optional>
#include <string>

#include "actors/chara_type.h"
#include "engine/geometry.h"

// The dog's life on My Page as plain rules: which look and programme it shows, the count to the
// end of work and past it, where a touched dog reacts, and when the paw button is due.
namespace mypage {

// The stored wardrobe look as shown: anything outside the five looks is the first.
actors::CharaType shownLook(int storedLook);

// Minutes left until the end of work, an end after midnight included (an end more than 12 hours
// behind the clock is taken as tomorrow's); nullopt once the end has passed.
std::optional<int> minutesUntilEnd(int nowMinutes, int endMinutes);
// Minutes of overtime since the end of work, across midnight, 0 to 1439.
int overtimeMinutesSince(int nowMinutes, int endMinutes);
// The header count "%02d:%02d" of hours and minutes.
std::string countText(int minutes);

// Where the dog plays its touch reaction: beside the spot it stood on, on the side it faces.
engine::Vec2 reactionPosition(float posX, float posY, int direction);
inline constexpr float kReactionSeconds = 2.35f;

// Whole seconds the paw button has still to wait after the last talk, or nullopt when it is due
// now: 5 seconds early counts as due, and a talk time in the future (the clock went back) or one
// that cannot be read never locks the button.
std::optional<long long> pawButtonWait(double now, double lastTalkEnd, int interval);
inline constexpr int kPawButtonGraceSeconds = 5;
// The same from the store's last talk time and interval and the engine's clock.
std::optional<long long> pawButtonWait();

}  // namespace mypage
