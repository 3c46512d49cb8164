#pragma once

namespace actors {

// The dog's looks; the stored wardrobe choice holds these values.
enum CharaType : int {
    CharaPomuta = 1,
    CharaGyaru = 2,
    CharaRapper = 3,
    CharaMother = 4,
    CharaGod = 5,
};

inline constexpr int kCharaTypeCount = 5;

// The look's name: its asset folder and the prefix of its animation names. A value outside the
// five looks is shown as the first, as every caller maps it.
const char* charaLookName(CharaType look);

}  // namespace actors
