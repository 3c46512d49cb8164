/*
 * Builds the main scene, does the work of a first run or a start-up, and holds the common dialog
 * that the rest of My Page shares. Creation lays out the ad, menu bar, header, paw button and dog
 * first, then adds the attendance panel and the weather, and last asks for the configuration if a
 * stored flag calls for it. A dialog claims isDialog and switches the menu bar off; both are
 * released only when its closing has finished, so a second dialog is refused until then. Every
 * frame moves the touch area along with the dog and looks for a jump of the clock.
 */
#include "mypage/my_page_scene.h"

#include "actors/chara.h"
#include "ads/ad_networks.h"
#include "app/common_dialog.h"
#include "app/foreground.h"
#include "app/network_check.h"
#include "app/settings.h"
#include "app/sound.h"
#include "app/store_keys.h"
#include "app/text_font.h"
#include "bridges/google_analytics_tracker.h"
#include "bridges/web_view.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/store.h"
#include "info/ad_layer.h"

namespace mypage {
namespace {
// Dialogs lie over the menu bar at 7 and under the ads at 10; the clock-out result takes the 9 in
// between.
constexpr int kDialogZ = 8;
constexpr int kAdZ = 10;
constexpr int kMenuBarZ = 7;
}  // namespace

engine::Scene* MyPageScene::createScene() {
    return app::sceneWith(app::createLayer<MyPageScene>());
}

// initView has to come before rosterView, which hangs the panel on the header made there. The
// stored flags are read at the top, but the work they ask for waits until the view stands.
bool MyPageScene::init() {
    app::endAppOnBackKey(this);
    auto& store = engine::Store::shared();
    const bool initAppFlag = store.getBool(app::keys::kInitAppFlag, true);
    const bool initStartUpFlag = store.getBool(app::keys::kInitStartUpFlag, true);
    // True until the user ticks the check box of the location notice; showDialog reads it to
    // decide whether that notice may appear.
    locationFlag = store.getBool(app::keys::kInitLocationFlag, true);
    isDialog = false;
    // Both clocks start from now. Left at 0, the first frame would compare the wall clock with
    // nothing and take the difference for a jump.
    lastWall_ = engine::Clock::shared().now();
    lastMonotonic_ = engine::Clock::shared().monotonic();

    const engine::LocalTime local = engine::Clock::shared().localTime();
    const int monthIndex = app::keys::monthIndex(local.year, local.month);

    dayFlag = true;
    animType = 1;
    animTypeSave = 1;
    talkIndex = 0;

    initView();
    rosterView();

    // The failure count starts at 0 for each scene.
    retry_ = LocationRetry();
    // A fine backdrop stands in first, so that there is one to show while weatherView may still be
    // waiting for a location.
    createWeather(true, actors::WeatherType::Fine);
    weatherView();

    // Only one of the two branches runs. A first run leaves the start-up flag as it is, so if that
    // is still true, the next time this scene is made takes the second branch.
    if (initAppFlag) {
        engine::log("initAppFlag");
        store.setBool(app::keys::kInitAppFlag, false);
        store.setInt(app::keys::kBaseMonth, monthIndex);
        // Durable now: a launch cut short must not run the first-run work again and re-base
        // the month count.
        store.flush();
        getConfig(0);
    } else if (initStartUpFlag) {
        // Cleared at once, so building My Page again does not repeat this work as long as the flag
        // stays false.
        engine::log("initStartUpFlag");
        store.setBool(app::keys::kInitStartUpFlag, false);
        alarmSetting(false);
        // Without a stored base month the current month serves as the base.
        const int base = store.getInt(app::keys::kBaseMonth, monthIndex);
        store.setInt(app::keys::kPastMonth, app::keys::monthsPast(monthIndex, base));
        store.flush();
        getConfig(0);
    }

    const auto& settings = app::Settings::shared();
    ads::AdNetworks::shared().registerImobileSpot(
        settings.imobilePublisherId(), settings.imobileMediaId(), settings.imobileSpotId());
    return true;
}

void MyPageScene::initView() {
    const auto& director = engine::Director::shared();
    visibleSize = director.visibleSize();
    const engine::Vec2 origin = director.visibleOrigin();

    addChild(info::AdLayer::create(), kAdZ);

    // The scene owns the bar as its child; the plain pointer is kept to switch the bar's touches
    // off and on around dialogs.
    menuLayer = app::MenuLayer::createWithParam(app::MenuScreen::MyPage);
    addChild(menuLayer, kMenuBarZ);

    auto* bar = engine::Sprite::create("header_top.png");
    const engine::Size headerSize = bar->contentSize();
    // Half the header's height below the top of the view: a header 100 high in a view 960 high is
    // centred at 910.
    bar->setPosition(origin.x + visibleSize.width * 0.5f,
                     visibleSize.height - headerSize.height / 2);
    addChild(bar, 1, kHeaderTag);

    auto* caption = engine::Sprite::create("text_bone_point.png");
    caption->setAnchorPoint({0, 0.5f});
    // Caption and number are children of the header, so their places are fractions of its size and
    // not of the screen's.
    caption->setPosition(headerSize.width * 0.03f, headerSize.height * 0.825f);
    bar->addChild(caption);

    // Loaded into the member because awards add to this running balance and then write it back;
    // the label is tagged so that it can be found and rewritten.
    pointBone = engine::Store::shared().getInt(app::keys::kPointBone, 0);
    auto* points = engine::Label::createWithBMFont("number_point_bone.fnt",
                                                   engine::stringFormat("%d", pointBone));
    points->setAnchorPoint({0, 0.5f});
    points->setPosition(headerSize.width * 0.26f, headerSize.height * 0.91f);
    bar->addChild(points, 0, kPointLabelTag);

    // Called directly instead of by its timer, so the elapsed time it is given is 0.
    viewButtonNikukyu(0);
    // The clock moves on in the background while the scene's timers stand still, so the count and
    // the paw button's wait are both worked out again on return.
    app::Foreground::listen(this, [this] {
        decideCountAgain();
        pawButtonAfterBackground();
    });
    createChara(true);
}

void MyPageScene::onEnter() {
    engine::Layer::onEnter();
    engine::log("MyPageScene:%s", "onEnter");
    bridges::GoogleAnalyticsTracker::sendScreen("MyPageScene");
}

void MyPageScene::update(float) {
    auto* chara = getChildByTag<actors::Chara>(kCharaTag);
    engine::Node* area = getChildByTag(kCharaTouchAreaTag);
    // Either may be missing, for instance while the dog is being replaced; the area then stays
    // where it is, but the clock is still checked.
    if (chara && area)
        area->setPosition(chara->getPos());
    noticeClockJump();
}

void MyPageScene::sePlay() {
    // The `app::` prefix matters: a plain sePlay() would call this method again without end.
    app::sePlay();
}

engine::Sprite* MyPageScene::header() const {
    return getChildByTag<engine::Sprite>(kHeaderTag);
}

// Callers that use the board without a null test check isDialog themselves first. A refused call
// returns before the menu bar is touched, so it changes nothing.
engine::Sprite* MyPageScene::openCommonDialog() {
    if (isDialog) {
        engine::log("ダイアログ二重表示");
        return nullptr;
    }
    menuLayer->setTouchFlag(false);
    const app::DialogParts parts = app::openDialog(this, kDialogZ, kDialogTag);
    isDialog = true;
    return parts.board;
}

// Leaves the label's anchor at its default, unlike leftLabel in clockout.cpp, which pins the left
// edge.
engine::Label* MyPageScene::addDialogText(engine::Node* board, const std::string& text, float size,
                                          engine::Color3B color, engine::Vec2 position) {
    auto* label = engine::Label::createWithSystemFont(text, app::kTextFont, size);
    label->setColor(color);
    label->setPosition(position);
    board->addChild(label);
    return label;
}

// isDialog stays true until the callback runs, so no new dialog can open on tag 4 while the old
// one is still there. The weak reference covers a scene that ends before its dialog has closed.
void MyPageScene::closeCommonDialog() {
    engine::WeakRef<MyPageScene> self(this);
    app::closeDialog(getChildByTag(kDialogTag), [self] {
        MyPageScene* scene = self.get();
        if (!scene)
            return;
        // Has to come first, because giveMenuBarBack does nothing while a dialog counts as open.
        scene->isDialog = false;
        scene->giveMenuBarBack();
    });
}

void MyPageScene::dialogClockoutClosed1() {
    // Keeps a second tap from starting the close again while the board is still on screen.
    if (engine::Menu* menu = dialogMenu.get())
        menu->setEnabled(false);
    closeCommonDialog();
}

void MyPageScene::buttonCloseCallback(engine::Ref*) {
    sePlay();
    dialogClockoutClosed1();
}

// Both refusals come before openCommonDialog, so a notice that is not shown leaves the menu bar
// working. Message and NetworkNotice are drawn alike; only LocationNotice adds a check box and can
// be silenced.
void MyPageScene::showDialog(DialogMode mode, const std::string& text) {
    engine::log("MyPageScene:%s", "showDialog");
    if (isDialog) {
        engine::log("ダイアログ二重表示");
        return;
    }
    if (mode == DialogMode::LocationNotice && !locationFlag) {
        engine::log("ダイアログ非表示");
        return;
    }
    engine::Sprite* board = openCommonDialog();
    const engine::Size size = board->contentSize();
    auto* label = engine::Label::createWithSystemFont(
        text, app::kTextFont, 50, {}, engine::TextHAlign::Left, engine::TextVAlign::Top);
    label->setColor({0, 0, 0});
    label->setPosition(size.width * 0.5f, size.height * 0.5f);
    board->addChild(label);

    auto* close = engine::MenuItemImage::create("button_close_off.png", "button_close_on.png",
                                                [this](engine::Ref* s) { buttonCloseCallback(s); });
    close->setPosition(size.width * 0.975f, size.height * 0.975f);
    auto* menu = engine::Menu::createWith(close);
    // locationFlag is true whenever this box is built, since a false one returned above. The empty
    // box therefore comes first in the list and matches the flag.
    if (mode == DialogMode::LocationNotice) {
        auto* toggle = engine::MenuItemToggle::create(
            {engine::MenuItemImage::create("button_check_off.png", "button_check_off.png"),
             engine::MenuItemImage::create("button_check_on.png", "button_check_on.png")},
            [this](engine::Ref*) {
                // The first tap ticks the box and turns the flag to false, a second tap turns it
                // back. Each tap is flushed, so the choice is stored even if the dialog is never
                // closed properly.
                locationFlag = !locationFlag;
                auto& store = engine::Store::shared();
                store.setBool(app::keys::kInitLocationFlag, locationFlag);
                store.flush();
            });
        toggle->setPosition(size.width * 0.5f, size.height * 0.2f);
        menu->addChild(toggle);
    }
    menu->setPosition(0, 0);
    board->addChild(menu);
    dialogMenu = menu;
}

// Without a network neither the page is opened nor the event sent, so the event counts only taps
// that led to the page.
void MyPageScene::buttonHowToPlayCallback(engine::Ref*) {
    if (!app::checkNetwork(true, "ネットワークを有効にして下さい"))
        return;
    bridges::WebView::openWebView(app::Settings::shared().howToPlay().c_str(), "公式サイト");
    bridges::GoogleAnalyticsTracker::sendEvent("MyPageScene", "Button", "HowToPlay", 1);
}

}  // namespace mypage
