/*
 * Shows one calendar month of time-card records, with a table board and a statistics board that
 * share one place on the layer. Building runs from initWithParam, which keeps the page number and
 * loads the time and wage tables, to initView, which makes the tabs and menus, reads the month and
 * puts up the table. The tab_ flag says which board is up: a tab tap swaps the board in place,
 * while an arrow tap replaces the whole scene with one for the neighbouring month. A reminder
 * dialog appears on every tenth build.
 */
#include "records/roster_scene.h"

#include "app/common_dialog.h"
#include "app/network_check.h"
#include "app/scene_frame.h"
#include "app/sound.h"
#include "app/store_keys.h"
#include "app/text_font.h"
#include "bridges/google_analytics_tracker.h"
#include "engine/action.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/store.h"
#include "records/calendar.h"

namespace records {

namespace keys = app::keys;

namespace {
constexpr const char* kAlartText =
    "出退勤表は\n修正することができませんので\n忘れずに出勤・退勤の記録を\nつけてください。\n\n"
    "出勤時に「出勤する」ボタン\n退勤時に「退勤する」ボタンを\n押してください。\n\n\n"
    "※残業カウンターは最大12時間です。\n 12時間を超えると退勤ボタンが\n 押せなくなります。";
// Builds between two showings of the reminder.
constexpr int kAlartEvery = 10;
}  // namespace

engine::Scene* RosterScene::sceneWithParam(int page) {
    return app::sceneWith(createWithParam(page));
}

// A layer whose init fails is deleted here and null comes back. Otherwise it is handed over
// autoreleased, so the caller must attach it to a parent rather than delete it.
RosterScene* RosterScene::createWithParam(int page) {
    auto* layer = new RosterScene();
    if (!layer->initWithParam(page)) {
        delete layer;
        return nullptr;
    }
    return engine::autoreleased(layer);
}

bool RosterScene::initWithParam(int page) {
    app::endAppOnBackKey(this);
    tweetText_.clear();
    // Has to be set before initView, because readMonth counts back from today by this number.
    mPage = page;
    // Reloaded on every build so a changed package is picked up without a restart.
    _timeConfigs = loadTimeTable();
    _wageConfigs = loadWageTable();
    pastMonth = engine::Store::shared().getInt(keys::kPastMonth, 0);
    initView();
    return true;
}

void RosterScene::onEnter() {
    engine::Layer::onEnter();
    bridges::GoogleAnalyticsTracker::sendScreen("RosterScene");
}

void RosterScene::initView() {
    const auto& director = engine::Director::shared();
    const engine::Size visible = director.visibleSize();
    const engine::Vec2 origin = director.visibleOrigin();

    app::addPageBackground(this);
    engine::Sprite* header = app::addHeader(this, "header_roster.png");

    // The tabs are anchored at their top edge, so they hang 10 units below the header.
    const float tabY = origin.y + visible.height - header->contentSize().height - 10;
    tabDefault_ =
        engine::MenuItemImage::create("button_tag_default_off.png", "button_tag_default_on.png",
                                      [this](engine::Ref* s) { buttonTagDefaultCallback(s); });
    tabDefault_->setAnchorPoint({0.5f, 1.0f});
    tabDefault_->setPosition(origin.x + visible.width * 0.25f, tabY);
    tabOvertime_ =
        engine::MenuItemImage::create("button_tag_overtime_off.png", "button_tag_overtime_on.png",
                                      [this](engine::Ref* s) { buttonTagOvertimeCallback(s); });
    tabOvertime_->setAnchorPoint({0.5f, 1.0f});
    tabOvertime_->setPosition(origin.x + visible.width * 0.75f, tabY);

    // Must exist before addMainMenu, which takes the height of its buttons from this layer. The
    // two tab items above are needed there too, as they join the same menu.
    menuLayer_ = app::MenuLayer::createWithParam(app::MenuScreen::Roster);
    addChild(menuLayer_, 9);

    addMainMenu();
    readMonth();

    auto& store = engine::Store::shared();
    // A showing leaves the count at 1; the next nine builds raise it to 10, and the one after that
    // shows the reminder again. Turning a page builds a new scene, so it counts as well.
    const int alart = store.getInt(keys::kRosterAlart, keys::defaults::kRosterAlart);
    if (alart < kAlartEvery) {
        store.setInt(keys::kRosterAlart, alart + 1);
    } else {
        store.setInt(keys::kRosterAlart, 1);
        alartView();
    }
    store.flush();

    // Set directly instead of through buttonTagDefaultCallback, which would return at once because
    // tab_ already starts as true.
    tab_ = true;
    tabDefault_->setNormalImageFile("button_tag_default_on.png");
    viewDefault();
}

void RosterScene::addMainMenu() {
    const auto& director = engine::Director::shared();
    const engine::Size visible = director.visibleSize();
    const float buttonY = menuLayer_->getSizeHeight() + 100;

    auto* ifButton = engine::MenuItemImage::create("button_if_off.png", "button_if_on.png",
                                                   [this](engine::Ref* s) { buttonIfCallback(s); });
    ifButton->setAnchorPoint({0.5f, 0.0f});
    ifButton->setPosition(visible.width * 0.72f, buttonY);

    mainMenu_ = engine::Menu::create();
    mainMenu_->addChild(tabDefault_);
    mainMenu_->addChild(tabOvertime_);
    // The network is checked once per build: without a connection at that moment the page has no
    // tweet button until the scene is built again.
    if (app::checkNetwork(false, "")) {
        auto* twitter =
            engine::MenuItemImage::create("button_twitter_off.png", "button_twitter_on.png",
                                          [this](engine::Ref* s) { buttonTwitterCallback(s); });
        twitter->setAnchorPoint({0.5f, 0.0f});
        twitter->setPosition(visible.width * 0.23f, buttonY);
        mainMenu_->addChild(twitter);
    }
    mainMenu_->addChild(ifButton);
    mainMenu_->setPosition(0, 0);
    addChild(mainMenu_, 4, kTagMainMenu);
}

// Page 0 is today's month and higher pages lie further back: page 2 opened in January 2024 shows
// November 2023, with this_month at 10 because months count from 0.
void RosterScene::readMonth() {
    const engine::LocalTime now = engine::Clock::shared().localTime();
    nowYY = now.year;
    nowMM = now.month;
    nowDD = now.day;
    const YearMonth shown = monthsBefore(nowYY, nowMM, mPage);
    this_year = shown.year;
    this_month = shown.month0;
    month_day = daysInMonth(this_year, this_month);
    month_ = readMonthRecords(this_year, this_month);
    const auto& store = engine::Store::shared();
    // The yearly sum belongs to the year of the page shown, which can be earlier than today's
    // year; the total does not depend on the page.
    overtime_thisYear = store.getInt(keys::overtimeYear(this_year), 0);
    overtime_total = store.getInt(keys::kOvertimeTotal, 0);
}

// Reads the store at the time of the call rather than month_, which holds the page's month and may
// not contain today. The date itself is the one taken when the scene was built.
bool RosterScene::todayClockedOut() const {
    return engine::Store::shared().getInt(keys::record(nowYY, nowMM, nowDD), 0) ==
           keys::kRecordClockedOut;
}

// The pagers are weak references that turn null when the table board is removed, so each is tested
// before use.
void RosterScene::setPageMenusEnabled(bool enabled) {
    mainMenu_->setEnabled(enabled);
    for (const auto& pager : pagerMenus_)
        if (engine::Menu* menu = pager.get())
            menu->setEnabled(enabled);
}

void RosterScene::buttonTagDefaultCallback(engine::Ref*) {
    if (tab_)
        return;
    app::sePlay();
    tab_ = true;
    tabDefault_->setNormalImageFile("button_tag_default_on.png");
    tabOvertime_->setNormalImageFile("button_tag_overtime_off.png");
    // The old board goes before the new one is built, so that the tag does not stand for two
    // children at once.
    removeChildByTag(kTagBoard);
    viewDefault();
}

void RosterScene::buttonTagOvertimeCallback(engine::Ref*) {
    if (!tab_)
        return;
    app::sePlay();
    tab_ = false;
    tabDefault_->setNormalImageFile("button_tag_default_off.png");
    tabOvertime_->setNormalImageFile("button_tag_overtime_on.png");
    removeChildByTag(kTagBoard);
    viewOvertime();
}

// One page more is one month earlier. The new scene opens on the table tab, whichever tab was up
// here.
void RosterScene::buttonPagerLeftCallback(engine::Ref*) {
    engine::Director::shared().replaceScene(sceneWithParam(mPage + 1));
}

void RosterScene::buttonPagerRightCallback(engine::Ref*) {
    engine::Director::shared().replaceScene(sceneWithParam(mPage - 1));
}

// A shortcut through the what-if dialog: it opens the dialog and at once picks today's comparison
// if today is clocked out, or the month's if not. With a what-if dialog or the reminder already
// open it does nothing but log.
void RosterScene::buttonTwitterCallback(engine::Ref* sender) {
    if (ifLayer_ || alartLayer_) {
        engine::log("ダイアログ二重表示");
        return;
    }
    buttonIfCallback(sender);
    if (todayClockedOut())
        buttonIfDayCallback(sender);
    else
        buttonIfMonthCallback(sender);
}

void RosterScene::alartView() {
    menuLayer_->setTouchFlag(false);
    app::DialogParts dialog = app::openDialog(this, 6, kTagUpperDialog);
    // While this is set, buttonTwitterCallback refuses to open a dialog over the reminder.
    alartLayer_ = dialog.layer;
    // The reminder opens sooner than the other dialogs: it greets the visit.
    dialog.board->stopAllActions();
    dialog.board->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.1f), engine::EaseBackOut::create(engine::EaseOut::create(
                                             engine::ScaleTo::create(0.5f, 1.0f), 1.0f))));

    const engine::Size size = dialog.board->contentSize();
    auto* text = engine::Label::createWithSystemFont(kAlartText, app::kTextFont, 32);
    text->setColor({0, 0, 0});
    text->setAnchorPoint({0.0f, 0.5f});
    text->setPosition(size.width * 0.05f, size.height * 0.45f);
    dialog.board->addChild(text);

    auto* close = engine::MenuItemImage::create("button_close_off.png", "button_close_on.png",
                                                [this](engine::Ref* s) { alartCloseCallback(s); });
    close->setPosition(size.width * 0.975f, size.height * 0.975f);
    alartCloseMenu_ = engine::Menu::createWith(close);
    alartCloseMenu_->setPosition(0, 0);
    dialog.board->addChild(alartCloseMenu_);
}

void RosterScene::alartCloseCallback(engine::Ref*) {
    if (!alartLayer_)
        return;
    // Turned off first so that a second tap during closing cannot start another close.
    alartCloseMenu_->setEnabled(false);
    // Until it is gone the reminder still counts as the open dialog.
    app::closeDialog(alartLayer_, [this] {
        // The raw pointers are cleared together with the layer's end, so nothing reaches a removed
        // node through them.
        alartLayer_ = nullptr;
        alartCloseMenu_ = nullptr;
        menuLayer_->setTouchFlag(true);
    });
}

}  // namespace records
