#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/scene.h"

namespace app {

// The scenes that one part of the app opens in place of another. The frame and the scenes name
// them by id; the program that puts the app together registers what makes each one, so no folder
// includes the folder of the scene it opens.
enum class SceneId { MyPage, Setting, Clothes, Roster, Shop, Help, Album, Screenshot };
inline constexpr int kSceneIdCount = 8;

// What a scene is opened with; each scene reads its own fields.
struct SceneArgs {
    int page = 0;      // Roster, Screenshot: the week page
    int tab = 1;       // Clothes: the tab shown first
    std::string text;  // Screenshot: the tweet
    int look = 0;      // Album: the look, weather and level of the entry
    int weather = 0;
    int level = 0;
};

// The arguments of the scenes that take some.
inline SceneArgs pageArgs(int page, std::string text = {}) {
    SceneArgs args;
    args.page = page;
    args.text = std::move(text);
    return args;
}
inline SceneArgs tabArgs(int tab) {
    SceneArgs args;
    args.tab = tab;
    return args;
}
inline SceneArgs albumArgs(int look, int weather, int level) {
    SceneArgs args;
    args.look = look;
    args.weather = weather;
    args.level = level;
    return args;
}

using SceneFactory = std::function<engine::Scene*(const SceneArgs&)>;

// Replaces what makes `id`; an empty factory takes it out.
void registerScene(SceneId id, SceneFactory factory);
bool sceneRegistered(SceneId id);
// Takes out every factory.
void clearScenes();

// Makes the scene `id` with `args`. A scene that was never registered is a fault of the program's
// composition, not of the user: std::logic_error naming the id.
engine::Scene* makeScene(SceneId id, const SceneArgs& args = {});

// "MyPage", "Setting", ...: for messages.
const char* sceneName(SceneId id);

}  // namespace app
