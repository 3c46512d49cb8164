#pragma once

#include <span>
#include <string>

#include "engine/geometry.h"

namespace collection {

// The fixed buttons of the wardrobe's two boards. A button's value is what the stored setting
// holds when it is chosen: looks 1-5 ("Key_Setting_Chara"), weathers 1 (the live weather) and
// 2-6 (a fixed weather kind 1-5, "Key_Setting_Weather").
struct WardrobeButton {
    int value;
    const char* normal;
    const char* pressed;
    const char* disabled;   // null for the button that is always owned
    engine::Vec2 position;  // fractions of the board's width and height
    const char* message;    // the confirmation question
};

std::span<const WardrobeButton> wardrobeButtons(bool isChara);
// The button of this value, or null.
const WardrobeButton* wardrobeButton(bool isChara, int value);

// The shop's flag that makes the button usable; empty for the first button, which needs none.
std::string wardrobeOwnedKey(bool isChara, int value);

// The question asked before changing to `value`; a value with no button gets a plain one.
std::string wardrobeMessage(bool isChara, int value);

inline constexpr const char* kWardrobeChangedChara = "お着替えしました";
inline constexpr const char* kWardrobeChangedWeather = "変更しました";

// Whether a tap on a button asks the question: only an owned button other than the current
// choice does, and never while a question is already open.
bool wardrobeTapAsks(bool dialogOpen, bool owned, int current, int value);

}  // namespace collection
