/*
 * The shop's two price lists live here, with the rules that turn a list index into a store key, a
 * picture name or a verdict on a tap. Nothing here reads the store or the scene: the caller passes
 * in the owned flags and the points. Flags and pictures go by list index, while store keys go by
 * the row's itemNumber.
 */
#include "collection/shop_items.h"

#include <algorithm>

#include "app/store_keys.h"
#include "engine/log.h"  // stringFormat

namespace collection {
namespace {

// Numbers start at 2, so index 0 is item 2. buildBoard writes one flag per row into isItemChara,
// which has four places, so a new row needs a larger array as well.
constexpr ShopItem kCharaItems[] = {
    {2, 350, nullptr},
    {3, 1000, "購入条件\n\nみため「ぎゃる」を\n購入してください。"},
    {4, 2000, "購入条件\n\nみため「らっぱー」まで\n購入してください。"},
    {5, 3500, "購入条件\n\nみため「おかん」まで\n購入してください。"},
};

// Here the number is the index plus 1, and the five rows fill isItemWeather exactly.
constexpr ShopItem kWeatherItems[] = {
    {1, 300, nullptr},
    {2, 600, "購入条件\n\nてんこう「はれ」を\n購入してください。"},
    {3, 1200, "購入条件\n\nてんこう「あめ」まで\n購入してください。"},
    {4, 1500, "購入条件\n\nてんこう「ゆき」まで\n購入してください。"},
    {5, 2000, "購入条件\n\nてんこう「たいふう」まで\n購入してください。"},
};

const char* pictureSuffix(ShopPicture state) {
    switch (state) {
        case ShopPicture::Owned:
            return "off";
        case ShopPicture::Secret:
            return "secret_off";
        case ShopPicture::SecretChosen:
            return "secret_on";
    }
    return "off";
}

}  // namespace

std::span<const ShopItem> shopItems(ShopTab tab) {
    if (tab == ShopTab::Chara)
        return kCharaItems;
    return kWeatherItems;
}

std::string shopOwnedKey(ShopTab tab, int index) {
    const int number = shopItems(tab)[static_cast<size_t>(index)].itemNumber;
    return tab == ShopTab::Chara ? app::keys::itemChara(number) : app::keys::itemWeather(number);
}

// The file name carries the list index, not the item number: the first weather item when owned
// gives "button_shop/button_shop_weather_00_off.png".
std::string shopItemPicture(ShopTab tab, int index, ShopPicture state) {
    return engine::stringFormat("button_shop/button_shop_%s_%02d_%s.png",
                                tab == ShopTab::Chara ? "chara" : "weather", index,
                                pictureSuffix(state));
}

ShopVerdict judgeShopTap(ShopTab tab, std::span<const bool> owned, int index, int points) {
    const auto items = shopItems(tab);
    ShopVerdict verdict;
    if (index < 0 || static_cast<size_t>(index) >= items.size() ||
        static_cast<size_t>(index) >= owned.size()) {
        return verdict;
    }
    const size_t i = static_cast<size_t>(index);
    // With nothing owned and 500 points, a tap on the third weather item (1200) reports the
    // missing points. Its condition text appears only once the price could be paid.
    if (owned[i]) {
        verdict.message = kShopAlreadyOwned;
    } else if (points < items[i].price) {
        verdict.message = kShopNotEnoughPoints;
    } else if (i == 0) {
        verdict = {true, false, kShopAskPurchase};
    } else if (std::all_of(owned.begin(), owned.begin() + index, [](bool b) { return b; })) {
        // The range ends before `index`, so index 2 looks at flags 0 and 1. This is the one branch
        // that sets showChosen; the first item keeps its picture while its dialog is open.
        verdict = {true, true, kShopAskPurchase};
    } else {
        verdict.message = items[i].condition;
    }
    return verdict;
}

}  // namespace collection
