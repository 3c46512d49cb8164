/*
 * Builds the replay of one album scene and handles its buttons and the answers to a tweet. Weather
 * and level become a programme number and a caption, which stay in members for the tweet button to
 * use later. A press passes the post gate, registers this layer as the social delegate and posts.
 * Failure and sign-in answers end at the gate, while a successful post also earns points.
 */
#include "collection/album_scene.h"

#include "actors/chara.h"
#include "actors/weather.h"
#include "ads/ad_networks.h"
#include "app/settings.h"
#include "app/sound.h"
#include "bridges/google_analytics_tracker.h"
#include "bridges/social_module.h"
#include "collection/album_rules.h"
#include "collection/clothes_scene.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"

namespace collection {

engine::Scene* AlbumScene::sceneWithParam(int look, int weather, int level) {
    return app::sceneWith(createWithParam(look, weather, level));
}

AlbumScene* AlbumScene::createWithParam(int look, int weather, int level) {
    auto* layer = new AlbumScene();
    if (!layer->initWithParam(look, weather, level)) {
        // Not yet handed to the autorelease pool at this point, so a failed layer has to be
        // deleted by hand.
        delete layer;
        return nullptr;
    }
    return engine::autoreleased(layer);
}

bool AlbumScene::initWithParam(int look, int weather, int level) {
    const auto& settings = app::Settings::shared();
    ads::AdNetworks::shared().registerImobileSpot(
        settings.imobilePublisherId(), settings.imobileMediaId(), settings.imobileSpotId());

    menuLayer_ = app::MenuLayer::createWithParam(app::MenuScreen::Album);
    addChild(menuLayer_, 6);
    mCharaType = look;
    app::endAppOnBackKey(this);

    const auto& director = engine::Director::shared();
    const engine::Vec2 origin = director.visibleOrigin();
    const engine::Size visible = director.visibleSize();

    // A look or weather outside 1-5 is shown as 1, so the actors and the caption table get a
    // number they know. The level needs no check here, because the album rules treat unknown
    // levels as 1.
    const int shownLook = look >= 2 && look <= 5 ? look : 1;
    const int shownWeather = weather >= 1 && weather <= 5 ? weather : 1;
    animType = albumAnimType(shownWeather, level);
    caption = albumCaption(shownWeather, level);

    const auto weatherType = actors::weatherFromNumber(shownWeather);
    // Weather comes in two layers around the rest: backdrop at 0, header 1, dog 2, buttons 3,
    // overlay 4. The award at 5 and the menu layer at 6 stay above the overlay.
    addChild(actors::Weather::create(weatherType, false), 0, kBackdropTag);
    addChild(actors::Weather::create(weatherType, true), 4, kOverlayTag);

    auto* header = engine::Sprite::create("header_album.png");
    // Anchored by its top left corner, so the header hangs down from the position given.
    header->setAnchorPoint({0, 1});
    header->setPosition(0, visible.height);
    addChild(header, 1);

    auto* chara = actors::Chara::create(actors::charaFromNumber(shownLook), animType, 1,
                                        static_cast<int>(origin.x + visible.width * 0.5f),
                                        static_cast<int>(origin.y + visible.height * 0.4f));
    addChild(chara, 2, kCharaTag);

    const engine::Size size = contentSize();
    auto* tweet =
        engine::MenuItemImage::create("button_twitter_off.png", "button_twitter_on.png",
                                      [this](engine::Ref* s) { buttonClockoutTwitterCallback(s); });
    tweet->setPosition(size.width * 0.5f, size.height * 0.26f);
    auto* back = engine::MenuItemImage::create("button_back_off.png", "button_back_on.png",
                                               [this](engine::Ref* s) { buttonBackCallback(s); });
    back->setPosition(size.width * 0.85f, size.height * 0.26f);
    auto* menu = engine::Menu::createWith(tweet, back);
    // With the menu at the origin, the button positions count directly in the layer's coordinates.
    menu->setPosition(0, 0);
    addChild(menu, 3);
    return true;
}

void AlbumScene::onEnter() {
    engine::Layer::onEnter();
    bridges::GoogleAnalyticsTracker::sendScreen("AlbumScene");
}

void AlbumScene::buttonClockoutTwitterCallback(engine::Ref*) {
    // A press the gate turns down ends here, before any sound or post.
    if (!postGate_.open("AlbumScene:buttonClockoutTwitterCallback"))
        return;
    app::sePlay();
    // Both strings live in locals until the call returns, which keeps the c_str pointers valid
    // during it.
    const std::string picture = albumTweetPicture(mCharaType, animType);
    const std::string text =
        albumTweetText(mCharaType, caption, app::Settings::shared().shortStoreLink());
    // Set before the post, so that the answer finds this layer. The module has a single slot, so
    // this replaces any delegate registered earlier.
    bridges::SocialModule::setDelegate(this);
    bridges::SocialModule::openTweetDialog2(text.c_str(), picture.c_str());
}

void AlbumScene::buttonBackCallback(engine::Ref*) {
    // Returns to the album tab rather than to the wardrobe's default tab of looks.
    engine::Director::shared().replaceScene(ClothesScene::sceneWithParam(ClothesTab::Album));
}

void AlbumScene::onFailTwitter() {
    engine::log("AlbumScene:onFailTwitter");
    postGate_.answered();
}

// Signing in earns nothing by itself; points come only with onSuccessTwitter.
void AlbumScene::onSuccessAuth() {
    engine::log("AlbumScene:onSuccessAuth");
    postGate_.answered();
}

void AlbumScene::onFailAuth() {
    engine::log("AlbumScene:onFailAuth");
    postGate_.answered();
}

}  // namespace collection
