#pragma once

#include <functional>

#include "app/menu_layer.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace app {

// The celebration of earned bone points: a bone skeleton with the number of points that pops up
// on a board, two sounds (only while "Key_SE_Flag" is on), then the full-screen ad spot. My Page,
// the screenshot scene and the album play it with these differences:
//
//   scene         z  label tag  menu bar
//   My Page       9  20         off for the whole celebration
//   album         5  3          off for the whole celebration
//   screenshot    4  none       not touched; `finished` returns to the previous scene
struct BoneAwardStyle {
    int z = 9;
    int labelTag = engine::kNoTag;
    // Switched off at the start and on again when the ad is shown; null leaves the bar alone.
    MenuLayer* menuLayer = nullptr;
    // Runs right after the ad spot is shown.
    std::function<void()> finished;
};

// Plays the celebration of `points` on `scene` and returns its container, which stays at scale 0
// after the 4.5 s. Fire and forget: a second award during one starts a second container on top.
// The award itself must be stored before: leaving the scene ends the celebration.
engine::Sprite* playBoneAward(engine::Node* scene, int points, const BoneAwardStyle& style);

// Seconds from the call to the ad spot.
inline constexpr float kBoneAwardSeconds = 4.5f;

// The points of a tweet: 1 to `range` with equal chance from the platform's random source, or
// `range` / 2 (toward zero) with no draw when `range` is below 1.
int tweetReward(int range);

}  // namespace app
