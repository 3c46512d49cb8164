/*
 * Two constant tables describe the wardrobe's buttons, and small lookups answer questions about
 * them by setting value. wardrobeButton is the common search; the key and message functions build
 * on it and each has its own answer for a value with no button. wardrobeTapAsks stands apart and
 * needs only the state its caller passes in.
 */
#include "collection/wardrobe_items.h"

#include "app/store_keys.h"

namespace collection {
namespace {

// A null `disabled` picture is more than a missing file: wardrobeOwnedKey takes it as the sign
// that the button needs no purchase. The positions make a row of three above a centred row of two.
constexpr WardrobeButton kCharaButtons[] = {
    {1,
     "button_chara/button_chara_normal_off.png",
     "button_chara/button_chara_normal_on.png",
     nullptr,
     {0.18f, 0.65f},
     "ポムタのみためを\n「ふつう」に変更しますか？"},
    {2,
     "button_chara/button_chara_gyaru_off.png",
     "button_chara/button_chara_gyaru_on.png",
     "button_chara/button_chara_gyaru_disabled.png",
     {0.5f, 0.65f},
     "ポムタのみためを\n「ぎゃる」に変更しますか？"},
    {3,
     "button_chara/button_chara_rapper_off.png",
     "button_chara/button_chara_rapper_on.png",
     "button_chara/button_chara_rapper_disabled.png",
     {0.82f, 0.65f},
     "ポムタのみためを\n「らっぱー」に変更しますか？"},
    {4,
     "button_chara/button_chara_mother_off.png",
     "button_chara/button_chara_mother_on.png",
     "button_chara/button_chara_mother_disabled.png",
     {0.33f, 0.25f},
     "ポムタのみためを\n「おかん」に変更しますか？"},
    {5,
     "button_chara/button_chara_god_off.png",
     "button_chara/button_chara_god_on.png",
     "button_chara/button_chara_god_disabled.png",
     {0.67f, 0.25f},
     "ポムタのみためを\n「かみさま」に変更しますか？"},
};

// The values run one ahead of the shop's weather numbers because 1 is taken by the live weather:
// value 2 is shop item 1, value 6 is shop item 5.
constexpr WardrobeButton kWeatherButtons[] = {
    {1,
     "button_weather/button_weather_now_off.png",
     "button_weather/button_weather_now_on.png",
     nullptr,
     {0.18f, 0.65f},
     "天気を「現在のてんき」に\n変更しますか？"},
    {2,
     "button_weather/button_weather_fine_off.png",
     "button_weather/button_weather_fine_on.png",
     "button_weather/button_weather_fine_disabled.png",
     {0.5f, 0.65f},
     "天気を「はれ」に\n変更しますか？"},
    {3,
     "button_weather/button_weather_rain_off.png",
     "button_weather/button_weather_rain_on.png",
     "button_weather/button_weather_rain_disabled.png",
     {0.82f, 0.65f},
     "天気を「あめ」に\n変更しますか？"},
    {4,
     "button_weather/button_weather_snow_off.png",
     "button_weather/button_weather_snow_on.png",
     "button_weather/button_weather_snow_disabled.png",
     {0.18f, 0.25f},
     "天気を「ゆき」に\n変更しますか？"},
    {5,
     "button_weather/button_weather_typhoon_off.png",
     "button_weather/button_weather_typhoon_on.png",
     "button_weather/button_weather_typhoon_disabled.png",
     {0.5f, 0.25f},
     "天気を「たいふう」に\n変更しますか？"},
    {6,
     "button_weather/button_weather_hail_off.png",
     "button_weather/button_weather_hail_on.png",
     "button_weather/button_weather_hail_disabled.png",
     {0.82f, 0.25f},
     "天気を「ひょう」に\n変更しますか？"},
};

}  // namespace

std::span<const WardrobeButton> wardrobeButtons(bool isChara) {
    if (isChara)
        return kCharaButtons;
    return kWeatherButtons;
}

// The result points into a constant table, so it stays valid for the whole run and must not be
// freed. Values are unique within a table, so the first match is the only one.
const WardrobeButton* wardrobeButton(bool isChara, int value) {
    for (const WardrobeButton& b : wardrobeButtons(isChara))
        if (b.value == value)
            return &b;
    return nullptr;
}

// Look 3 gives the key of chara item 3, weather 3 the key of weather item 2. An unknown value and
// the always-owned button both give an empty string, so the caller cannot tell those two apart by
// the result.
std::string wardrobeOwnedKey(bool isChara, int value) {
    const WardrobeButton* button = wardrobeButton(isChara, value);
    if (!button || !button->disabled)
        return {};
    // Looks are sold under their own number; weather item n is the setting value n + 1.
    return isChara ? app::keys::itemChara(value) : app::keys::itemWeather(value - 1);
}

std::string wardrobeMessage(bool isChara, int value) {
    const WardrobeButton* button = wardrobeButton(isChara, value);
    return button ? button->message : "変更しますか？";
}

// With look 2 in use, a tap on 2 gives false and a tap on an owned 3 gives true, as long as no
// dialog is open.
bool wardrobeTapAsks(bool dialogOpen, bool owned, int current, int value) {
    return !dialogOpen && owned && current != value;
}

}  // namespace collection
