/*
 * Keeps one factory per scene id in a table and opens scenes through it. Factories must be
 * registered before makeScene() is called for their id, and registering an id again replaces the
 * earlier factory. Access by id goes through slot(), which rejects values outside the table.
 */
#include "app/scene_registry.h"

#include <array>
#include <stdexcept>

namespace app {
// Holds only while Screenshot is the last enumerator; an id added after it must be named here
// instead.
static_assert(static_cast<int>(SceneId::Screenshot) + 1 == kSceneIdCount,
              "kSceneIdCount counts every SceneId");

namespace {
// Built on first use, so registering during static initialisation also finds a ready table.
std::array<SceneFactory, kSceneIdCount>& factories() {
    static std::array<SceneFactory, kSceneIdCount> table;
    return table;
}

std::size_t slot(SceneId id) {
    // A negative id turns into a huge unsigned value, so the one comparison catches both ends.
    const auto index = static_cast<std::size_t>(id);
    if (index >= kSceneIdCount)
        throw std::logic_error("no such scene id " + std::to_string(index));
    return index;
}
}  // namespace

void registerScene(SceneId id, SceneFactory factory) {
    factories()[slot(id)] = std::move(factory);
}

bool sceneRegistered(SceneId id) {
    return static_cast<bool>(factories()[slot(id)]);
}

void clearScenes() {
    factories().fill(nullptr);
}

engine::Scene* makeScene(SceneId id, const SceneArgs& args) {
    const SceneFactory& factory = factories()[slot(id)];
    if (!factory)
        throw std::logic_error(std::string("scene ") + sceneName(id) + " was never registered");
    return factory(args);
}

const char* sceneName(SceneId id) {
    switch (id) {
        case SceneId::MyPage:
            return "MyPage";
        case SceneId::Setting:
            return "Setting";
        case SceneId::Clothes:
            return "Clothes";
        case SceneId::Roster:
            return "Roster";
        case SceneId::Shop:
            return "Shop";
        case SceneId::Help:
            return "Help";
        case SceneId::Album:
            return "Album";
        case SceneId::Screenshot:
            return "Screenshot";
    }
    return "unknown";
}

}  // namespace app
