#pragma once

namespace actors {

// The dog's looks; the stored wardrobe choice holds their numbers.
enum class CharaType : int {
    Pomuta = 1,
    Gyaru = 2,
    Rapper = 3,
    Mother = 4,
    God = 5,
};

inline constexpr int kCharaTypeCount = 5;

// The look's number: what the store keeps, the shop's item number, the part of asset and key
// names that names the look.
constexpr int charaNumber(CharaType look) {
    return static_cast<int>(look);
}

// A number read back from the store or a table, kept as it is (see `charaLookName`).
constexpr CharaType charaFromNumber(int number) {
    return static_cast<CharaType>(number);
}

// The look's name: its asset folder and the prefix of its animation names. A value outside the
// five looks is shown as the first, as every caller maps it.
const char* charaLookName(CharaType look);

}  // namespace actors
