#pragma once

#include <cstdint>
#include <string>

#include "actors/chara_type.h"
#include "engine/geometry.h"

// The actor's rules as plain functions: names and paths, the random tables, the looping path and
// the aiming, so that each can be checked apart from the scheduler.
namespace actors {

inline constexpr int kFirstAnimType = 1;
inline constexpr int kLastAnimType = 18;

// "pomuta1", "god17": the look's name followed by the anim type.
std::string charaAnimName(CharaType look, int animType);
// The second animation of a programme: the first one's name followed by "_2".
std::string charaSecondAnimName(const std::string& animName);
std::string charaJsonPath(CharaType look, const std::string& animName);
std::string charaAtlasPath(CharaType look, const std::string& animName);

// Fractions of the visible width and height picked by a 32-bit random value.
float walkTableX(uint32_t random);
float walkTableY(uint32_t random);
float flightTableY(uint32_t random);

// The looping path's target after `runs` runs, as fractions of the visible width and height; it
// repeats every 80 runs.
engine::Vec2 loopPathPoint(int runs);

// The velocity that takes a skeleton from `from` to `to` in `stepTime` seconds.
engine::Vec2 aimVelocity(engine::Vec2 from, engine::Vec2 to, float stepTime);

}  // namespace actors
