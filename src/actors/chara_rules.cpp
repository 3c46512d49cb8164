/*
 * Builds names and asset paths for a look, and turns plain numbers into screen fractions and
 * velocities. The names start from charaLookName, so one fallback rule covers animation names,
 * folders and files alike. Nothing here keeps state or draws random numbers; the caller supplies
 * them, and equal input gives equal output.
 */
#include "actors/chara_rules.h"

#include <array>

#include "engine/log.h"

namespace actors {

namespace {

constexpr const char* kLookNames[kCharaTypeCount] = {"pomuta", "gyaru", "rapper", "mother", "god"};

constexpr std::array<float, 7> kWalkX{0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
constexpr std::array<float, 6> kWalkY{0.35f, 0.37f, 0.39f, 0.41f, 0.43f, 0.45f};
constexpr std::array<float, 10> kFlightY{0.35f, 0.40f, 0.45f, 0.50f, 0.55f,
                                         0.60f, 0.65f, 0.70f, 0.75f, 0.80f};
constexpr std::array<float, 20> kPathX{0.45f, 0.40f, 0.35f, 0.30f, 0.25f, 0.30f, 0.35f,
                                       0.40f, 0.45f, 0.50f, 0.55f, 0.60f, 0.65f, 0.70f,
                                       0.75f, 0.70f, 0.65f, 0.60f, 0.55f, 0.50f};
constexpr std::array<float, 16> kPathY{0.38f, 0.36f, 0.34f, 0.32f, 0.34f, 0.36f, 0.38f, 0.40f,
                                       0.42f, 0.44f, 0.46f, 0.48f, 0.46f, 0.44f, 0.42f, 0.40f};

// The remainder keeps any 32-bit value inside the table: 23 with 7 entries reads index 2.
template <size_t N>
float pick(const std::array<float, N>& table, uint32_t random) {
    return table[random % N];
}

}  // namespace

// Looks count from 1 and the table from 0, so God (5) reads index 4. Values such as 0 or 6 would
// read outside the array and get "pomuta".
const char* charaLookName(CharaType look) {
    const int value = static_cast<int>(look);
    return value >= 1 && value <= kCharaTypeCount ? kLookNames[value - 1] : kLookNames[0];
}

std::string charaAnimName(CharaType look, int animType) {
    return std::string(charaLookName(look)) + std::to_string(animType);
}

std::string charaSecondAnimName(const std::string& animName) {
    return animName + "_2";
}

// God with "god17" gives "chara/god/god17/god17.json".
std::string charaJsonPath(CharaType look, const std::string& animName) {
    const char* name = charaLookName(look);
    return engine::stringFormat("chara/%s/%s/%s.json", name, animName.c_str(), animName.c_str());
}

std::string charaAtlasPath(CharaType look, const std::string& animName) {
    const char* name = charaLookName(look);
    return engine::stringFormat("chara/%s/%s/%s.atlas", name, animName.c_str(), animName.c_str());
}

float walkTableX(uint32_t random) {
    return pick(kWalkX, random);
}

float walkTableY(uint32_t random) {
    return pick(kWalkY, random);
}

float flightTableY(uint32_t random) {
    return pick(kFlightY, random);
}

engine::Vec2 loopPathPoint(int runs) {
    // Negative counts become 0 before the unsigned conversion. The tables wrap separately at 20
    // and 16: run 21 reads x index 1 and y index 5, giving (0.40, 0.36).
    const auto n = static_cast<uint32_t>(runs < 0 ? 0 : runs);
    return {pick(kPathX, n), pick(kPathY, n)};
}

engine::Vec2 aimVelocity(engine::Vec2 from, engine::Vec2 to, float stepTime) {
    // Guards the divisions below against a zero step.
    if (stepTime <= 0)
        return {};
    return {(to.x - from.x) / stepTime, (to.y - from.y) / stepTime};
}

}  // namespace actors
