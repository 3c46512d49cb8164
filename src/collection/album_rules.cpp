/*
 * Maps album rows to scenes and derives the names, keys and texts that belong to a scene. It keeps
 * no state: each result depends on the arguments alone. A row index becomes look, weather and
 * level, and weather and level together give the programme number used in the unlock key and the
 * tweet picture.
 */
#include "collection/album_rules.h"

#include "app/store_keys.h"
#include "engine/log.h"

namespace collection {
namespace {

// The shipped captions differ in their colons (full-width after あめ and ゆき); each has an
// ideographic space and an ASCII space after the weather name.
constexpr const char* kCaptions[5][3] = {
    {"てんこう:はれ　 残業:２時間未満", "てんこう:はれ　 残業:２時間以上（のーまる）",
     "てんこう:はれ　 残業:２時間以上（レア）"},
    {"てんこう：あめ　 残業:２時間未満", "てんこう：あめ　 残業:２時間以上（のーまる）",
     "てんこう：あめ　 残業:２時間以上（レア）"},
    {"てんこう：ゆき　 残業:２時間未満", "てんこう：ゆき　 残業:２時間以上（のーまる）",
     "てんこう：ゆき　 残業:２時間以上（レア）"},
    {"てんこう:たいふう　 残業:２時間未満", "てんこう:たいふう　 残業:２時間以上（のーまる）",
     "てんこう:たいふう　 残業:２時間以上（レア）"},
    {"てんこう:ひょう　 残業:２時間未満", "てんこう:ひょう　 残業:２時間以上（のーまる）",
     "てんこう:ひょう　 残業:２時間以上（レア）"},
};

constexpr const char* kLookTexts[5] = {"みため:ポムタ ", "みため:ぎゃる ", "みため:らっぱー ",
                                       "みため:おかん ", "みため:かみさま "};

// Folds any level other than 2 or 3 into 1, so the result minus one is a valid index into
// three-entry tables.
int normalisedLevel(int level) {
    return level == 2 || level == 3 ? level : 1;
}

}  // namespace

// Row 37 gives look 37 / 15 + 1 = 3, weather 7 / 3 + 1 = 3 and level 37 % 3 + 1 = 2.
AlbumEntry albumSceneAt(int index) {
    return {index / 15 + 1, (index % 15) / 3 + 1, index % 3 + 1};
}

int albumAnimType(int weather, int level) {
    if (weather < 1 || weather > 5)
        return 0;
    // The offsets lie five apart, so the levels fill separate ranges: 4-8, 9-13 and 14-18. Weather
    // 4 at level 3 gives 17.
    constexpr int kOffsets[] = {3, 8, 13};
    return weather + kOffsets[normalisedLevel(level) - 1];
}

std::string albumUnlockKey(const AlbumEntry& scene) {
    return app::keys::scene(scene.look, scene.weather, albumAnimType(scene.weather, scene.level));
}

std::string albumCellPicture(const AlbumEntry& scene, bool pressed) {
    return engine::stringFormat("button_album/button_album_%02d_%02d_%02d_%s.png", scene.look,
                                scene.weather, scene.level, pressed ? "on" : "off");
}

std::string albumCaption(int weather, int level) {
    if (weather < 1 || weather > 5)
        return {};
    return kCaptions[weather - 1][normalisedLevel(level) - 1];
}

std::string albumLookText(int look) {
    if (look < 1 || look > 5)
        return {};
    return kLookTexts[look - 1];
}

std::string albumTweetText(int look, const std::string& caption, const std::string& link) {
    // The look text brings its own trailing space, so two spaces separate it from the caption.
    return engine::stringFormat("%s %s %s %s %s %s", albumLookText(look).c_str(), caption.c_str(),
                                link.c_str(), "#ポムタ", "#残業", "#ぼくのポムタ");
}

std::string albumTweetPicture(int look, int animType) {
    return engine::stringFormat("icon/twitter_icon_%02d_%02d.png", look, animType);
}

}  // namespace collection
