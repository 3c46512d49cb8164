/*
 * Checks the wardrobe's tables and the rule that decides whether a tap opens the question, all
 * with plain values and no scene.
 */
#include "collection/wardrobe_items.h"

#include <gtest/gtest.h>

using namespace collection;

TEST(CollectionWardrobeItems, OwnedKeysAndMessages) {
    struct Case {
        bool isChara;
        int value;
        const char* key;
        const char* message;
    };
    // Value 1 has no key on either tab because it is not bought. Values outside the list, such as
    // look 6 or weather 99, give an empty key and a question without a name.
    const Case cases[] = {
        {true, 1, "", "ポムタのみためを\n「ふつう」に変更しますか？"},
        {true, 2, "Key_Item_Chara_02", "ポムタのみためを\n「ぎゃる」に変更しますか？"},
        {true, 5, "Key_Item_Chara_05", "ポムタのみためを\n「かみさま」に変更しますか？"},
        {true, 6, "", "変更しますか？"},
        {false, 1, "", "天気を「現在のてんき」に\n変更しますか？"},
        {false, 2, "Key_Item_Weather_01", "天気を「はれ」に\n変更しますか？"},
        {false, 6, "Key_Item_Weather_05", "天気を「ひょう」に\n変更しますか？"},
        {false, 99, "", "変更しますか？"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wardrobeOwnedKey(c.isChara, c.value), c.key) << c.value;
        EXPECT_EQ(wardrobeMessage(c.isChara, c.value), c.message) << c.value;
    }
    EXPECT_EQ(wardrobeButtons(true).size(), 5u);
    EXPECT_EQ(wardrobeButtons(false).size(), 6u);
}

TEST(CollectionWardrobeItems, OnlyAnOwnedOtherChoiceAsks) {
    struct Case {
        bool dialogOpen, owned;
        int current, value;
        bool asks;
    };
    // Asking needs a closed dialog, an owned item and a value other than the current one. The last
    // case has a current value of 7 that matches no button, and value 1 can still be chosen.
    const Case cases[] = {
        {false, true, 1, 2, true}, {false, true, 2, 2, false}, {false, false, 1, 3, false},
        {true, true, 1, 2, false}, {false, true, 7, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wardrobeTapAsks(c.dialogOpen, c.owned, c.current, c.value), c.asks)
            << c.dialogOpen << c.owned << c.current << c.value;
}
