// The help scene's link buttons and the review reward.
#include "app/common_dialog.h"
#include "app/settings.h"
#include "app/store_keys.h"
#include "app/text_font.h"
#include "bridges/google_analytics_tracker.h"
#include "bridges/web_view.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/store.h"
#include "info/help_scene.h"

namespace info {
namespace {
namespace keys = app::keys;
// Serves both the official site and the how-to-play page, so changing it retitles both views.
constexpr const char* kOfficialTitle = "公式サイト";
constexpr const char* kMoreAppsTitle = "More Apps";
constexpr engine::Color3B kRed{255, 0, 0};
}  // namespace

// Category, action and value are the same for every button here; the label alone tells them apart.
void HelpScene::sendButtonEvent(const char* label) {
    bridges::GoogleAnalyticsTracker::sendEvent("HelpScene", "Button", label, 1);
}

void HelpScene::buttonHpCallback(engine::Ref*) {
    bridges::WebView::openWebView(app::Settings::shared().officialSite().c_str(), kOfficialTitle);
    sendButtonEvent("Official");
}

void HelpScene::buttonHowToPlayCallback(engine::Ref*) {
    bridges::WebView::openWebView(app::Settings::shared().howToPlay().c_str(), kOfficialTitle);
    sendButtonEvent("HowToPlay");
}

void HelpScene::buttonWebView1Callback(engine::Ref*) {
    bridges::WebView::openLinkView(app::Settings::shared().dvdProductPage().c_str());
    sendButtonEvent("DVD");
}

void HelpScene::buttonWebView2Callback(engine::Ref*) {
    bridges::WebView::openLinkView(app::Settings::shared().filmStorePage().c_str());
    sendButtonEvent("download");
}

void HelpScene::buttonMoreappsCallback(engine::Ref*) {
    bridges::WebView::openWebView(app::Settings::shared().moreAppsPage().c_str(), kMoreAppsTitle);
    sendButtonEvent("Moreapps");
}

// Nothing can tell whether a review was written: opening the store page is what earns the look,
// once per installation.
void HelpScene::buttonReviewCallback(engine::Ref*) {
    sendButtonEvent("Review");
    bridges::WebView::openLinkView(app::Settings::shared().appStorePage().c_str());

    auto& store = engine::Store::shared();
    // Zero means the review offer is on, the same test that puts the button on the page. The store
    // page is already open by now, so returning here only withholds the reward.
    if (store.getInt(keys::kConfReviewOnoff, keys::defaults::kConfReviewOnoff) != 0)
        return;
    const std::string look = keys::itemChara(2);
    // Either flag alone blocks the reward. addOnlineItems reads the same pair to decide whether to
    // show the note that promises it, so the two tests must stay alike.
    if (store.getBool(look, false) || store.getBool(keys::kReviewFlag, false))
        return;
    // Both flags are set and flushed before the animation starts, so the reward does not depend on
    // the dialog running to its end, and a second tap returns at the check above.
    store.setBool(look, true);
    store.setBool(keys::kReviewFlag, true);
    store.flush();
    getCharaAnim();
}

// A menu is null when addOnlineItems did not build it. The sound and promotion menus are not
// switched here.
void HelpScene::setLinkMenusEnabled(bool enabled) {
    if (linkMenu_)
        linkMenu_->setEnabled(enabled);
    if (reviewMenu_)
        reviewMenu_->setEnabled(enabled);
}

// Locks the link and review menus for the whole animation: 1.0 + 0.3 + 0.5 + 4.0 + 0.5 + 0.7 = 7
// seconds. The last step alone unlocks them, so any step added to the sequence belongs before it.
void HelpScene::getCharaAnim() {
    setLinkMenusEnabled(false);

    const auto& director = engine::Director::shared();
    const engine::Size visible = director.visibleSize();
    const engine::Vec2 origin = director.visibleOrigin();
    auto* layer = engine::Layer::create();
    // Depth 2 puts the dialog over the menu bar, which initView adds at depth 1.
    addChild(layer, 2, kRewardDialogTag);
    auto* board = engine::Sprite::create(app::kDialogPicture);
    board->setPosition(origin.x + visible.width * 0.5f, origin.y + visible.height * 0.545f);
    board->setScale(0);
    layer->addChild(board);

    // Icon and text are children of the board, so they grow and shrink with its scale.
    const engine::Size size = board->contentSize();
    auto* icon = engine::Sprite::create("button_shop/button_shop_chara_00_off.png");
    icon->setPosition(size.width * 0.5f, size.height * 0.75f);
    board->addChild(icon);
    auto* text = engine::Label::createWithSystemFont(kRewardText, app::kTextFont, 30, {},
                                                     engine::TextHAlign::Center);
    text->setColor(kRed);
    text->setPosition(size.width * 0.5f, size.height * 0.45f);
    board->addChild(text);

    // The board stays at scale 0 in the scene afterwards; the next visit builds a fresh scene.
    board->runAction(engine::Sequence::create(
        engine::DelayTime::create(1.0f), engine::DelayTime::create(0.3f),
        engine::EaseBackOut::create(
            engine::EaseOut::create(engine::ScaleTo::create(0.5f, 1.0f), 1.0f)),
        engine::DelayTime::create(4.0f),
        engine::EaseBackIn::create(
            engine::EaseIn::create(engine::ScaleTo::create(0.5f, 0.0f), 1.0f)),
        engine::DelayTime::create(0.7f),
        engine::CallFunc::create([this] { setLinkMenusEnabled(true); })));
}

}  // namespace info
