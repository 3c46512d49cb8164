#pragma once

#include <span>
#include <string>

namespace collection {

// The two lists of the shop. Items are bought strictly in list order, so each item but the first
// carries the message that names the item the user must buy before it.
enum class ShopTab { Chara, Weather };

struct ShopItem {
    int itemNumber;         // look (CharaType) or weather (WeatherType) the item unlocks
    int price;              // bone points
    const char* condition;  // shown when an earlier item is missing; null for the first
};

std::span<const ShopItem> shopItems(ShopTab tab);

// The store flag that says the item at this list index is owned.
std::string shopOwnedKey(ShopTab tab, int index);

// How a cell shows its item: bought, still a silhouette, or a silhouette chosen in an open
// purchase dialog.
enum class ShopPicture { Owned, Secret, SecretChosen };
std::string shopItemPicture(ShopTab tab, int index, ShopPicture state);
inline std::string shopItemPicture(ShopTab tab, int index, bool owned) {
    return shopItemPicture(tab, index, owned ? ShopPicture::Owned : ShopPicture::Secret);
}

inline constexpr const char* kShopAskPurchase = "このアイテムを\n骨ポイントで購入しますか？";
inline constexpr const char* kShopAlreadyOwned = "すでに購入済みです。";
inline constexpr const char* kShopNotEnoughPoints = "骨ポイントが不足しています。";

// What a tap on the item at `index` leads to, given the owned flags of its whole list and the
// points the user has. The checks run in this order: owned, points, first item, every earlier
// item owned; otherwise the item's condition. An index outside the list is not purchasable and has
// no message.
struct ShopVerdict {
    bool purchasable = false;
    // The tapped cell shows its "chosen" silhouette while the dialog is open.
    bool showChosen = false;
    std::string message;
};
ShopVerdict judgeShopTap(ShopTab tab, std::span<const bool> owned, int index, int points);

}  // namespace collection
