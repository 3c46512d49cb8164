/*
 * Builds the information page in two stages and handles its sound switch. The background, header,
 * menu bar and switch are added first; a network check then decides whether the links, review
 * button, promotions and music credit follow. Stored configuration values further choose among
 * those online items, and the menu pointer of anything left out stays null, which other code must
 * allow for. The menu bar has to exist before the online items, because the credit is placed by
 * its height. The switch keeps the music, its stored sound id and the two sound flags in step.
 */
#include "info/help_scene.h"

#include "app/network_check.h"
#include "app/settings.h"
#include "app/sound.h"
#include "app/store_keys.h"
#include "app/text_font.h"
#include "bridges/google_analytics_tracker.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/store.h"

namespace info {
namespace {
namespace keys = app::keys;
constexpr float kTextSize = 22;
constexpr engine::Color3B kBlack{0, 0, 0};

// The label comes back without a position or parent; the caller sets the anchor, places it and
// adds it.
engine::Label* blackText(const std::string& text) {
    auto* label = engine::Label::createWithSystemFont(text, app::kTextFont, kTextSize);
    label->setColor(kBlack);
    return label;
}
}  // namespace

engine::Scene* HelpScene::createScene() {
    return app::sceneWith(create());
}

HelpScene* HelpScene::create() {
    return app::createLayer<HelpScene>();
}

// Succeeds even when the network check fails, since a page with only the sound switch is still a
// valid page.
bool HelpScene::init() {
    initView();
    return true;
}

void HelpScene::initView() {
    app::addPageBackground(this);
    app::addHeader(this, "header_info.png");
    menuLayer_ = app::MenuLayer::createWithParam(app::MenuScreen::Help);
    addChild(menuLayer_, 1);

    addSoundMenu();
    // Blocks for at most the check's timeout; offline, the switch is all there is to use.
    if (!app::checkNetwork(true, kNetworkMessage))
        return;
    addOnlineItems();
}

void HelpScene::addSoundMenu() {
    const auto& director = engine::Director::shared();
    const engine::Size visible = director.visibleSize();
    const engine::Vec2 origin = director.visibleOrigin();

    engine::MenuItem* on =
        engine::MenuItemImage::create("button_bgm_on_off.png", "button_bgm_on_off.png");
    engine::MenuItem* off =
        engine::MenuItemImage::create("button_bgm_off_off.png", "button_bgm_off_off.png");
    // A missing flag counts as on, the same default that buttonBgmCallback uses. The two must
    // agree, or the first tap would do the opposite of what the picture shows.
    const bool musicOn = engine::Store::shared().getBool(keys::kBgmFlag, true);
    // The item listed first is the one shown first, so the order carries the current state: music
    // on gives {on, off}, music off gives {off, on}.
    auto* toggle = engine::MenuItemToggle::create(
        musicOn ? std::vector<engine::MenuItem*>{on, off} : std::vector<engine::MenuItem*>{off, on},
        [this](engine::Ref* sender) { buttonBgmCallback(sender); });
    toggle->setPosition(origin.x + visible.width * 0.2f, origin.y + visible.height * 0.8f);
    soundMenu_ = engine::Menu::createWith(toggle);
    soundMenu_->setPosition(0, 0);
    addChild(soundMenu_);
}

void HelpScene::addOnlineItems() {
    const auto& director = engine::Director::shared();
    const engine::Size visible = director.visibleSize();
    const engine::Vec2 origin = director.visibleOrigin();
    // Turns fractions of the visible area into a position. With a 640 x 960 area at origin (0, 0),
    // at(0.5, 0.8) gives (320, 768).
    auto at = [&](float fx, float fy) {
        return engine::Vec2{origin.x + visible.width * fx, origin.y + visible.height * fy};
    };
    const auto& store = engine::Store::shared();

    auto* video =
        engine::MenuItemImage::create("button_banner_google.jpg", "button_banner_google.jpg",
                                      [this](engine::Ref* s) { buttonWebView2Callback(s); });
    video->setPosition(at(0.5f, 0.48f));
    auto* hp = engine::MenuItemImage::create("button_hp_off.png", "button_hp_on.png",
                                             [this](engine::Ref* s) { buttonHpCallback(s); });
    hp->setPosition(at(0.5f, 0.8f));
    auto* howToPlay =
        engine::MenuItemImage::create("button_howtoplay_off.png", "button_howtoplay_on.png",
                                      [this](engine::Ref* s) { buttonHowToPlayCallback(s); });
    howToPlay->setPosition(at(0.8f, 0.8f));
    linkMenu_ = engine::Menu::createWith(video, hp, howToPlay);
    // With the menu at (0, 0), the positions given to its items count from the layer's own origin.
    linkMenu_->setPosition(0, 0);
    addChild(linkMenu_);

    // These on/off settings are inverted: 0 shows the item and any other value hides it.
    const bool reviewOn =
        store.getInt(keys::kConfReviewOnoff, keys::defaults::kConfReviewOnoff) == 0;
    // The note promises a reward, so it appears only while neither flag is set. The button below
    // needs reviewOn alone and stays after the reward has been given.
    const bool rewardLeft =
        !store.getBool(keys::itemChara(2), false) && !store.getBool(keys::kReviewFlag, false);
    if (reviewOn && rewardLeft) {
        auto* note = blackText(kReviewNote);
        note->setAnchorPoint({0, 0.5f});
        note->setPosition(at(0.05f, 0.38f));
        addChild(note);
    }
    if (reviewOn) {
        auto* review =
            engine::MenuItemImage::create("button_review_off.png", "button_review_on.png",
                                          [this](engine::Ref* s) { buttonReviewCallback(s); });
        review->setPosition(at(0.35f, 0.32f));
        // The review button has a menu of its own because it can be missing while the links are
        // present; the reward dialog locks both.
        reviewMenu_ = engine::Menu::createWith(review);
        reviewMenu_->setPosition(0, 0);
        addChild(reviewMenu_);
    }

    if (store.getInt(keys::kConfMoreappsOnoff, keys::defaults::kConfMoreappsOnoff) == 0) {
        auto* dvd =
            engine::MenuItemImage::create("button_banner_dvd.jpg", "button_banner_dvd.jpg",
                                          [this](engine::Ref* s) { buttonWebView1Callback(s); });
        dvd->setPosition(at(0.5f, 0.64f));
        auto* moreApps =
            engine::MenuItemImage::create("button_moreapps_off.png", "button_moreapps_on.png",
                                          [this](engine::Ref* s) { buttonMoreappsCallback(s); });
        moreApps->setPosition(at(0.8f, 0.32f));
        promotionMenu_ = engine::Menu::createWith(dvd, moreApps);
        promotionMenu_->setPosition(0, 0);
        addChild(promotionMenu_);
    }

    auto* credit = blackText(app::Settings::shared().musicCredit());
    // Anchored at its right edge, the text ends at 97% of the width and grows to the left, however
    // long the credit is.
    credit->setAnchorPoint({1, 0.5f});
    credit->setPosition(origin.x + visible.width * 0.97f,
                        origin.y + menuLayer_->getSizeHeight() + 115);
    addChild(credit);
}

void HelpScene::onEnter() {
    engine::Layer::onEnter();
    bridges::GoogleAnalyticsTracker::sendScreen("HelpScene");
}

// One switch for the music and every scene's button sounds.
void HelpScene::buttonBgmCallback(engine::Ref*) {
    // The stored flag, not the toggle's picture, decides which way a tap goes.
    auto& store = engine::Store::shared();
    auto& audio = engine::AudioEngine::shared();
    if (store.getBool(keys::kBgmFlag, true)) {
        // An id kept by an earlier process may name some other sound in this one.
        const int id = store.getInt(keys::kBgmId, 0);
        if (const auto clip = audio.clip(id); clip && clip->file == app::kMusicFile)
            audio.stop(id);
        store.setBool(keys::kBgmFlag, false);
        store.setBool(keys::kSeFlag, false);
    } else {
        // The new id is stored so that the next tap can find this sound and stop it.
        const int id = audio.play(app::kMusicFile, false, 1.0f);
        audio.setLoop(id, true);
        store.setInt(keys::kBgmId, id);
        store.setBool(keys::kBgmFlag, true);
        store.setBool(keys::kSeFlag, true);
    }
    store.flush();
}

}  // namespace info
