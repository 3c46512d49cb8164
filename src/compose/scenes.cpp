/*
 * Each scene id is tied to a small factory function, so code that opens a scene through the
 * registry needs no header of that scene. The lambdas capture nothing and build a scene only when
 * they are called, with whatever arguments the call brings.
 */
#include "compose/scenes.h"

#include "app/scene_registry.h"
#include "collection/album_scene.h"
#include "collection/clothes_scene.h"
#include "collection/shop_scene.h"
#include "info/help_scene.h"
#include "mypage/my_page_scene.h"
#include "records/roster_scene.h"
#include "records/setting_scene.h"
#include "share/ss_scene.h"

namespace compose {

void registerScenes() {
    using app::SceneArgs;
    using app::SceneId;
    app::registerScene(SceneId::MyPage,
                       [](const SceneArgs&) { return mypage::MyPageScene::createScene(); });
    app::registerScene(SceneId::Setting,
                       [](const SceneArgs&) { return records::SettingScene::createScene(); });
    // SceneArgs is one struct shared by all scenes, and each factory picks just the fields its
    // scene uses; here that is `tab`.
    app::registerScene(SceneId::Clothes, [](const SceneArgs& a) {
        return collection::ClothesScene::sceneWithParam(a.tab);
    });
    app::registerScene(SceneId::Roster, [](const SceneArgs& a) {
        return records::RosterScene::sceneWithParam(a.page);
    });
    app::registerScene(SceneId::Shop,
                       [](const SceneArgs&) { return collection::ShopScene::createScene(); });
    app::registerScene(SceneId::Help,
                       [](const SceneArgs&) { return info::HelpScene::createScene(); });
    app::registerScene(SceneId::Album, [](const SceneArgs& a) {
        return collection::AlbumScene::sceneWithParam(a.look, a.weather, a.level);
    });
    // `page` is read here as well as by the roster's factory, so a change to its type touches
    // both.
    app::registerScene(SceneId::Screenshot, [](const SceneArgs& a) {
        return share::SSScene::sceneWithParam(a.page, a.text);
    });
}

}  // namespace compose
