/*
 * Pins down the functions that turn an album row into look, weather and level, and these into an
 * animation number, a store key, picture paths and tweet text. No scene or store is needed, so the
 * expected values are plain constants.
 */
#include "collection/album_rules.h"

#include <gtest/gtest.h>

using namespace collection;

TEST(CollectionAlbumRules, RowsMapToLookWeatherLevelAndProgramme) {
    struct Case {
        int index;
        AlbumEntry entry;
        int animType;
        const char* key;
    };
    // Rows run by look, then weather, then level: index = (look-1)*15 + (weather-1)*3 + (level-1).
    // Row 20 is 15 + 3 + 2, so look 2, weather 2, level 3. Its animation number is (level-1)*5 +
    // weather + 3 = 15, which ends the key.
    const Case cases[] = {
        {0, {1, 1, 1}, 4, "Key_Scene_01_01_04"},   {1, {1, 1, 2}, 9, "Key_Scene_01_01_09"},
        {2, {1, 1, 3}, 14, "Key_Scene_01_01_14"},  {3, {1, 2, 1}, 5, "Key_Scene_01_02_05"},
        {14, {1, 5, 3}, 18, "Key_Scene_01_05_18"}, {15, {2, 1, 1}, 4, "Key_Scene_02_01_04"},
        {20, {2, 2, 3}, 15, "Key_Scene_02_02_15"}, {37, {3, 3, 2}, 11, "Key_Scene_03_03_11"},
        {74, {5, 5, 3}, 18, "Key_Scene_05_05_18"},
    };
    for (const Case& c : cases) {
        const AlbumEntry e = albumSceneAt(c.index);
        EXPECT_EQ(e, c.entry) << c.index;
        EXPECT_EQ(albumAnimType(e.weather, e.level), c.animType) << c.index;
        EXPECT_EQ(albumUnlockKey(e), c.key) << c.index;
    }
    EXPECT_EQ(albumCellPicture({2, 2, 3}, false), "button_album/button_album_02_02_03_off.png");
    EXPECT_EQ(albumCellPicture({5, 5, 3}, true), "button_album/button_album_05_05_03_on.png");
}

TEST(CollectionAlbumRules, AnimTypeOutsideTheTable) {
    struct Case {
        int weather, level, animType;
    };
    // A weather outside 1 to 5 gives 0. A level outside 1 to 3 counts as 1, so weather 3 gives 6
    // and weather 5 gives 8.
    const Case cases[] = {{0, 1, 0}, {6, 2, 0}, {-1, 3, 0}, {3, 0, 6}, {3, 4, 6}, {5, -7, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(albumAnimType(c.weather, c.level), c.animType) << c.weather << "/" << c.level;
}

TEST(CollectionAlbumRules, TweetTextAndPicture) {
    const std::string caption = albumCaption(3, 2);
    EXPECT_EQ(caption, "てんこう：ゆき　 残業:２時間以上（のーまる）");
    EXPECT_EQ(albumTweetText(2, caption, "https://l.example/p"),
              "みため:ぎゃる  てんこう：ゆき　 残業:２時間以上（のーまる） https://l.example/p "
              "#ポムタ #残業 #ぼくのポムタ");
    EXPECT_EQ(albumTweetPicture(3, 11), "icon/twitter_icon_03_11.png");

    // The first colon is ASCII for weathers 1 and 4 but full-width for 2 and 3, so these texts
    // must not be unified.
    EXPECT_EQ(albumCaption(1, 1), "てんこう:はれ　 残業:２時間未満");
    EXPECT_EQ(albumCaption(4, 3), "てんこう:たいふう　 残業:２時間以上（レア）");
    EXPECT_EQ(albumCaption(2, 9), "てんこう：あめ　 残業:２時間未満") << "an odd level counts as 1";
    EXPECT_EQ(albumCaption(0, 1), "");
    EXPECT_EQ(albumLookText(5), "みため:かみさま ");
    EXPECT_EQ(albumLookText(6), "");
    EXPECT_EQ(albumTweetText(0, "c", "l"), " c l #ポムタ #残業 #ぼくのポムタ");
}
