#pragma once

#include <string>

namespace collection {

// The album holds every overtime scene My Page can play: 5 looks x 5 weathers x 3 levels.
// Level 1 is under two hours of overtime, 2 two hours or more, 3 the rare scene of two hours or
// more.
inline constexpr int kAlbumCellCount = 75;

struct AlbumEntry {
    int look;     // CharaType 1-5
    int weather;  // WeatherType 1-5
    int level;    // 1-3
    bool operator==(const AlbumEntry&) const = default;
};

// The scene of list row `index` (0-74): through the looks, within a look through the weathers,
// within a weather through the levels.
AlbumEntry albumSceneAt(int index);

// The character programme of a scene: weather + 3, + 8 or + 13 for levels 1, 2 and 3. A weather
// outside 1-5 gives 0; a level other than 2 or 3 counts as 1.
int albumAnimType(int weather, int level);

// The store key that My Page sets when it first shows the scene.
std::string albumUnlockKey(const AlbumEntry& scene);

// Row pictures.
std::string albumCellPicture(const AlbumEntry& scene, bool pressed);
inline constexpr const char* kAlbumLockedPicture = "button_album/button_album_disabled.png";

// Texts of the tweet: the weather-and-level caption ("" outside the table) and the look text,
// which ends in one space ("" for a look outside 1-5).
std::string albumCaption(int weather, int level);
std::string albumLookText(int look);
std::string albumTweetText(int look, const std::string& caption, const std::string& link);
// The packaged picture posted with the tweet.
std::string albumTweetPicture(int look, int animType);

}  // namespace collection
