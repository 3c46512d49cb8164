/*
 * Checks the shop's rules as plain functions, with no scene or store: what a tap on an item
 * answers, and which price, store key and picture belong to it. Each test walks a table of cases.
 * judgeShopTap takes the tab, the owned flags of that tab's list, the index and the points, and
 * hands back a verdict whose flags and dialog text are compared with the row. The rows also fix
 * the precedence of the answers, so reordering the checks inside judgeShopTap shows up here.
 */
#include "collection/shop_items.h"

#include <gtest/gtest.h>

#include <vector>

using namespace collection;

namespace {
// The dialog texts as the user reads them.
constexpr const char* kAsk = "このアイテムを\n骨ポイントで購入しますか？";
constexpr const char* kOwned = "すでに購入済みです。";
constexpr const char* kShort = "骨ポイントが不足しています。";
}  // namespace

TEST(CollectionShopItems, TapVerdictFollowsTheChecksInOrder) {
    // One tap and its expected verdict. The owned flags follow list order and their count is the
    // length of the list, four looks or five weathers. The text in what labels a failing row.
    struct Case {
        const char* what;
        ShopTab tab;
        std::vector<bool> owned;
        int index;
        int points;
        bool purchasable;
        bool showChosen;
        const char* message;
    };
    // Ownership is settled first, then points, then order: an owned look with 0 points says owned,
    // and the third look with 10 points and nothing before it says short of points. The price
    // itself is enough, so 350 buys the first look and 349 does not. The order message names the
    // item directly before the tapped one, even if the gap lies further back: with looks 0 and 2
    // owned, tapping 3 names look 2. An index equal to the list length gives an empty message and
    // no purchase.
    const Case cases[] = {
        {"first look, enough points",
         ShopTab::Chara,
         {false, false, false, false},
         0,
         350,
         true,
         false,
         kAsk},
        {"first look, one point short",
         ShopTab::Chara,
         {false, false, false, false},
         0,
         349,
         false,
         false,
         kShort},
        {"second look without the first names the first",
         ShopTab::Chara,
         {false, false, false, false},
         1,
         9999,
         false,
         false,
         "購入条件\n\nみため「ぎゃる」を\n購入してください。"},
        {"second look after the first",
         ShopTab::Chara,
         {true, false, false, false},
         1,
         1000,
         true,
         true,
         kAsk},
        {"last look with a gap names its predecessor",
         ShopTab::Chara,
         {true, false, true, false},
         3,
         9999,
         false,
         false,
         "購入条件\n\nみため「おかん」まで\n購入してください。"},
        {"owned wins over missing points",
         ShopTab::Chara,
         {true, false, false, false},
         0,
         0,
         false,
         false,
         kOwned},
        {"points are checked before the order",
         ShopTab::Chara,
         {false, false, false, false},
         2,
         10,
         false,
         false,
         kShort},
        {"first weather",
         ShopTab::Weather,
         {false, false, false, false, false},
         0,
         300,
         true,
         false,
         kAsk},
        {"second weather without the first",
         ShopTab::Weather,
         {false, false, false, false, false},
         1,
         600,
         false,
         false,
         "購入条件\n\nてんこう「はれ」を\n購入してください。"},
        {"hail after all others",
         ShopTab::Weather,
         {true, true, true, true, false},
         4,
         2000,
         true,
         true,
         kAsk},
        {"hail without typhoon",
         ShopTab::Weather,
         {true, true, true, false, false},
         4,
         2000,
         false,
         false,
         "購入条件\n\nてんこう「たいふう」まで\n購入してください。"},
        {"index past the list",
         ShopTab::Chara,
         {true, true, true, true},
         4,
         9999,
         false,
         false,
         ""},
    };
    for (const Case& c : cases) {
        // std::vector<bool> packs its flags into bits and cannot back a span of bool, so they are
        // copied into a plain array. Five places fit the longer list, and the span is cut to the
        // row's own count so that a look list stays at four.
        bool owned[5] = {};
        for (size_t i = 0; i < c.owned.size(); ++i) owned[i] = c.owned[i];
        const ShopVerdict v =
            judgeShopTap(c.tab, std::span<const bool>(owned, c.owned.size()), c.index, c.points);
        EXPECT_EQ(v.purchasable, c.purchasable) << c.what;
        // In these rows the chosen picture goes with a purchase that is on offer for a later item.
        // The first item of a list is purchasable without it, and refused taps do not get it
        // either.
        EXPECT_EQ(v.showChosen, c.showChosen) << c.what;
        EXPECT_EQ(v.message, c.message) << c.what;
    }
}

// Walks the later items of both lists, since the wording changes with the position: the second
// item asks for the one before it, while from the third on the text asks for everything up to the
// predecessor.
TEST(CollectionShopItems, EachLaterItemNamesWhatMustBeBoughtBeforeIt) {
    struct Case {
        ShopTab tab;
        int index;
        const char* condition;
    };
    const Case cases[] = {
        {ShopTab::Chara, 1, "購入条件\n\nみため「ぎゃる」を\n購入してください。"},
        {ShopTab::Chara, 2, "購入条件\n\nみため「らっぱー」まで\n購入してください。"},
        {ShopTab::Chara, 3, "購入条件\n\nみため「おかん」まで\n購入してください。"},
        {ShopTab::Weather, 1, "購入条件\n\nてんこう「はれ」を\n購入してください。"},
        {ShopTab::Weather, 2, "購入条件\n\nてんこう「あめ」まで\n購入してください。"},
        {ShopTab::Weather, 3, "購入条件\n\nてんこう「ゆき」まで\n購入してください。"},
        {ShopTab::Weather, 4, "購入条件\n\nてんこう「たいふう」まで\n購入してください。"},
    };
    for (const Case& c : cases) {
        // Nothing owned and points to spare: only the order stands in the way.
        const bool owned[5] = {};
        // The span length comes from the real list, so the look rows pass four flags although the
        // array holds five.
        const size_t size = shopItems(c.tab).size();
        const ShopVerdict v =
            judgeShopTap(c.tab, std::span<const bool>(owned, size), c.index, 100000);
        EXPECT_FALSE(v.purchasable) << c.condition;
        EXPECT_EQ(v.message, c.condition);
    }
}

TEST(CollectionShopItems, ItemsKeysAndPictures) {
    // The index counts from 0 within a tab, while itemNumber is what the store key carries.
    struct Case {
        ShopTab tab;
        int index;
        int itemNumber;
        int price;
        const char* key;
        const char* secretChosen;
    };
    // Looks are numbered from 2 and weathers from 1, so index 0 is item 2 in one list and item 1
    // in the other. Keys use the item number but pictures use the index: look 3 has
    // Key_Item_Chara_05 and a picture with chara_03. Mixing the two would lose purchases already
    // stored or show a neighbour's picture.
    const Case cases[] = {
        {ShopTab::Chara, 0, 2, 350, "Key_Item_Chara_02",
         "button_shop/button_shop_chara_00_secret_on.png"},
        {ShopTab::Chara, 3, 5, 3500, "Key_Item_Chara_05",
         "button_shop/button_shop_chara_03_secret_on.png"},
        {ShopTab::Weather, 0, 1, 300, "Key_Item_Weather_01",
         "button_shop/button_shop_weather_00_secret_on.png"},
        {ShopTab::Weather, 2, 3, 1200, "Key_Item_Weather_03",
         "button_shop/button_shop_weather_02_secret_on.png"},
        {ShopTab::Weather, 4, 5, 2000, "Key_Item_Weather_05",
         "button_shop/button_shop_weather_04_secret_on.png"},
    };
    for (const Case& c : cases) {
        const ShopItem& item = shopItems(c.tab)[static_cast<size_t>(c.index)];
        EXPECT_EQ(item.itemNumber, c.itemNumber) << c.key;
        EXPECT_EQ(item.price, c.price) << c.key;
        EXPECT_EQ(shopOwnedKey(c.tab, c.index), c.key);
        EXPECT_EQ(shopItemPicture(c.tab, c.index, ShopPicture::SecretChosen), c.secretChosen);
    }
    EXPECT_EQ(shopItems(ShopTab::Chara).size(), 4u);
    EXPECT_EQ(shopItems(ShopTab::Weather).size(), 5u);
    // With a bool in place of a ShopPicture the argument means owned: true picks the open picture,
    // false the secret one that is not chosen.
    EXPECT_EQ(shopItemPicture(ShopTab::Chara, 1, true), "button_shop/button_shop_chara_01_off.png");
    EXPECT_EQ(shopItemPicture(ShopTab::Weather, 1, false),
              "button_shop/button_shop_weather_01_secret_off.png");
}
