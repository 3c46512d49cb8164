/*
 * Checks that the scenes registered by the composition code can be made by id and receive their
 * arguments. Registration happens once before the tests, in a global environment, and the registry
 * is shared by the whole process. A test that changes it must therefore register the scenes again
 * before it ends.
 */
#include "compose/scenes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/scene_registry.h"
#include "collection/clothes_scene.h"
#include "engine/director.h"
#include "engine/testing.h"
#include "records/roster_scene.h"
#include "share/ss_scene.h"

using app::SceneId;
using engine::testing::Harness;

namespace {
// Scenes open one another through the registry, so every test of this binary runs with the
// scenes registered, as the program registers them before it launches the app.
class ComposedScenes : public ::testing::Environment {
  public:
    void SetUp() override { compose::registerScenes(); }
};
// The initialiser runs before main(), early enough for gtest to call SetUp() ahead of the first
// test. Gtest owns and deletes the environment, so nothing here frees it.
const auto* const kComposed = ::testing::AddGlobalTestEnvironment(new ComposedScenes);

template <typename T = engine::Node>
T* open(Harness& h, SceneId id, const app::SceneArgs& args = {}) {
    // This starts the director instead of replacing a scene, so callers create a new Harness for
    // each scene they open.
    engine::Director::shared().runWithScene(app::makeScene(id, args));
    h.frame();
    return dynamic_cast<T*>(h.mainLayer());
}
}  // namespace

TEST(ComposeScenes, EveryIdMakesItsScene) {
    const struct {
        SceneId id;
        const char* layer;
    } cases[] = {
        {SceneId::MyPage, "MyPageScene"},   {SceneId::Setting, "SettingScene"},
        {SceneId::Clothes, "ClothesScene"}, {SceneId::Roster, "RosterScene"},
        {SceneId::Shop, "ShopScene"},       {SceneId::Help, "HelpScene"},
        {SceneId::Album, "AlbumScene"},     {SceneId::Screenshot, "SSScene"},
    };
    // A new scene id without a row here stops the build.
    static_assert(std::size(cases) == app::kSceneIdCount);
    for (const auto& c : cases) {
        Harness h;
        ASSERT_TRUE(app::sceneRegistered(c.id)) << app::sceneName(c.id);
        // All ids get the same album arguments, because just the class of the layer is compared.
        engine::Node* layer = open(h, c.id, app::albumArgs(1, 1, 1));
        ASSERT_NE(layer, nullptr) << app::sceneName(c.id);
        EXPECT_EQ(layer->className(), c.layer);
    }
}

TEST(ComposeScenes, ArgumentsReachTheScene) {
    {
        Harness h;
        auto* roster = open<records::RosterScene>(h, SceneId::Roster, app::pageArgs(2));
        ASSERT_NE(roster, nullptr);
        EXPECT_EQ(roster->page(), 2);
    }
    {
        Harness h;
        auto* clothes = open<collection::ClothesScene>(h, SceneId::Clothes, app::tabArgs(3));
        ASSERT_NE(clothes, nullptr);
        EXPECT_EQ(clothes->tabIndex(), 3);
    }
    {
        Harness h;
        auto* shot = open<share::SSScene>(h, SceneId::Screenshot, app::pageArgs(1, "今月の残業"));
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->page(), 1);
        // rfind() with position 0 matches at the very start only, so the text must open the
        // message and more may follow.
        EXPECT_EQ(shot->message().rfind("今月の残業", 0), 0u) << shot->message();
    }
}

TEST(ComposeScenes, AnUnregisteredSceneIsNamedInTheError) {
    // Registering a null maker takes the scene out of the registry.
    app::registerScene(SceneId::Help, nullptr);
    EXPECT_FALSE(app::sceneRegistered(SceneId::Help));
    try {
        app::makeScene(SceneId::Help);
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), "scene Help was never registered");
    }
    app::clearScenes();
    EXPECT_FALSE(app::sceneRegistered(SceneId::MyPage));
    // The registry was emptied above, so tests that run later depend on this line.
    compose::registerScenes();
    EXPECT_TRUE(app::sceneRegistered(SceneId::Help));
}
