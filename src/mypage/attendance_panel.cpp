// The attendance panel: which date the moment belongs to, its record state and what can be
// done next.
#include "app/scene_registry.h"
#include "app/store_keys.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/store.h"
#include "mypage/my_page_scene.h"

namespace mypage {
namespace {
// Buttons stand below the setup notice, which uses the higher order.
constexpr int kButtonZ = 5;
constexpr int kNoticeZ = 8;
// Header pieces of the panel carry this name, so a rebuild replaces them instead of stacking.
constexpr const char* kPanelPiece = "rosterView";
}  // namespace

// An unset hour or minute is read as -1, and rosterView takes a result of -1 to mean that no
// roster time is set. Otherwise the result is minutes of the day.
int MyPageScene::getRosterStartTime() const {
    const auto& store = engine::Store::shared();
    return records::rosterMinutes(store.getInt(app::keys::kRosterStartHour, -1),
                                  store.getInt(app::keys::kRosterStartMinute, -1));
}

int MyPageScene::getRosterEndTime() const {
    const auto& store = engine::Store::shared();
    return records::rosterMinutes(store.getInt(app::keys::kRosterEndHour, -1),
                                  store.getInt(app::keys::kRosterEndMinute, -1));
}

// Valid once rosterView has filled the dates and dayFlag. A shift ending after midnight can still
// belong to yesterday's date, and records are stored under the date returned here.
records::Date MyPageScene::currentWorkDay() const {
    if (dayFlag)
        return {todayYear, todayMonth, todayDay};
    return {yesterdayYear, yesterdayMonth, yesterdayDay};
}

// Brings the panel back to empty before a rebuild. The counts are stopped first because their
// ticks write to countLabel and the captions, which are removed here.
void MyPageScene::clearPanel() {
    stopCounts();
    // Loops until the tag is no longer found, so several menus under one tag all go.
    for (int tag : {kRestMenuTag, kAttendMenuTag, kClockoutMenuTag})
        while (engine::Node* menu = getChildByTag(tag)) menu->removeFromParent();
    engine::Sprite* bar = header();
    // Collected first and removed afterwards, since removing a child changes the list being
    // walked.
    std::vector<engine::Node*> pieces;
    for (engine::Node* child : bar->children())
        if (child->name() == kPanelPiece)
            pieces.push_back(child);
    for (engine::Node* piece : pieces) piece->removeFromParent();
    // The label was one of the removed pieces; clearing the pointer keeps makeCountLabel from
    // removing it a second time.
    countLabel = nullptr;
}

// Anything added to the header for the panel should go through here, as the name set here is what
// clearPanel looks for.
void MyPageScene::addPanelPiece(engine::Node* piece, int tag) {
    piece->setName(kPanelPiece);
    header()->addChild(piece, 2, tag);
}

// Rebuilds the panel from the clock and the store, and can be called again after any change. The
// steps depend on each other: the clock and end time give dayFlag, dayFlag gives the work day, and
// the work day gives the record that picks the buttons.
void MyPageScene::rosterView() {
    engine::log("MyPageScene:%s", "rosterView");
    clearPanel();
    // One reading supplies both dates and the time, so they cannot fall on different sides of
    // midnight.
    const records::ClockReading clock = records::readClock();
    todayYear = clock.today.year;
    todayMonth = clock.today.month0;
    todayDay = clock.today.day;
    now_hh = clock.hour;
    now_mm = clock.minute;
    nowMinutes = clock.minutesOfDay();
    yesterdayYear = clock.yesterday.year;
    yesterdayMonth = clock.yesterday.month0;
    yesterdayDay = clock.yesterday.day;
    yesterdayHour = clock.yesterdayHour;
    yesterdayMinute = clock.yesterdayMinute;

    const int start = getRosterStartTime();
    endMinutes = getRosterEndTime();
    // Without both times there is no work day to determine, so the notice takes the place of the
    // buttons and counts, and isRecord and dayFlag keep their earlier values.
    if (start == -1 || endMinutes == -1) {
        buildSetupNotice();
        return;
    }

    dayFlag = records::workDayIsToday(nowMinutes, endMinutes);
    const records::Date day = currentWorkDay();
    // Each date has its own key, and a date without an entry counts as not yet answered.
    isRecord = engine::Store::shared().getInt(app::keys::record(day.year, day.month0, day.day),
                                              app::keys::kRecordNone);

    engine::Sprite* bar = header();
    const engine::Size size = bar->contentSize();
    auto* caption = engine::Sprite::create("text_taikin.png");
    caption->setAnchorPoint({0, 0.5f});
    caption->setPosition(size.width * 0.03f, size.height * 0.55f);
    addPanelPiece(caption);
    auto* endTime = engine::Label::createWithBMFont(
        "number_white3.fnt", engine::stringFormat("%02d:%02d", endMinutes / 60, endMinutes % 60));
    endTime->setColor({255, 255, 255});
    endTime->setAnchorPoint({0, 0.5f});
    endTime->setPosition(size.width * 0.3f, size.height * 0.6f);
    addPanelPiece(endTime);

    // An unanswered day offers rest and clock-in, a clocked-in day offers clock-out and the
    // running count, and any other state shows just the end time.
    switch (isRecord) {
        case app::keys::kRecordNone:
            addPanelButton("button_rest_off.png", "button_rest_on.png", 0.2f, kRestMenuTag,
                           &MyPageScene::buttonRestCallback);
            addPanelButton("button_attend_off.png", "button_attend_on.png", 0.7f, kAttendMenuTag,
                           &MyPageScene::buttonAttendCallback);
            break;
        case app::keys::kRecordClockedIn:
            addPanelButton("button_clockout_off.png", "button_clockout_on.png", 0.7f,
                           kClockoutMenuTag, &MyPageScene::buttonClockoutCallback);
            startCount();
            break;
        default:
            break;
    }
}

void MyPageScene::addPanelButton(const char* normal, const char* pressed, float x, int tag,
                                 void (MyPageScene::*handler)(engine::Ref*)) {
    auto* item = engine::MenuItemImage::create(
        normal, pressed, [this, handler](engine::Ref* sender) { (this->*handler)(sender); });
    // Anchored at the bottom centre, so the height is measured to the button's lower edge: 105
    // above the tab menu.
    item->setAnchorPoint({0.5f, 0});
    item->setPosition(visibleSize.width * x, menuLayer->getSizeHeight() + 100 + 5);
    // Each button has a menu of its own, because the tag used to hide or clear it sits on the
    // menu.
    auto* menu = engine::Menu::createWith(item);
    menu->setPosition(0, 0);
    addChild(menu, kButtonZ, tag);
}

// Shown when a roster time is missing. It points to the settings scene and the how-to-play page.
void MyPageScene::buildSetupNotice() {
    const auto& director = engine::Director::shared();
    const engine::Vec2 origin = director.visibleOrigin();
    auto* board = engine::Sprite::create("dialog_dog_01.png");
    board->setPosition(origin.x + visibleSize.width * 0.5f, origin.y + visibleSize.height * 0.545f);
    addChild(board, kNoticeZ);
    const engine::Size size = board->contentSize();

    auto* finger = engine::Sprite::create("finger.png");
    finger->setPosition(size.width * 0.7f, size.height * 0.85f);
    // Two blinks over two seconds, repeated for as long as the finger exists.
    finger->runAction(engine::RepeatForever::create(engine::Blink::create(2.0f, 2)));
    board->addChild(finger);

    addDialogText(board, "出退勤設定画面 で\n\n出勤定時 と 退勤定時 を\n\n設定しましょう。", 40,
                  {0, 0, 0}, {size.width * 0.5f, size.height * 0.45f});

    auto* howToPlay =
        engine::MenuItemImage::create("button_howtoplay_off.png", "button_howtoplay_on.png",
                                      [this](engine::Ref* s) { buttonHowToPlayCallback(s); });
    howToPlay->setPosition(size.width * 0.5f, size.height * 0.8f);
    auto* settings =
        engine::MenuItemImage::create("button_timed_off.png", "button_timed_on.png",
                                      [this](engine::Ref* s) { buttonAttendNoCallback(s); });
    settings->setPosition(size.width * 0.5f, size.height * 0.15f);
    auto* menu = engine::Menu::createWith(howToPlay, settings);
    menu->setPosition(0, 0);
    board->addChild(menu);
}

// Despite its name this does not decline anything: it opens the settings scene, both from the
// clock-in dialog and from the setup notice.
void MyPageScene::buttonAttendNoCallback(engine::Ref*) {
    sePlay();
    engine::Director::shared().replaceScene(app::makeScene(app::SceneId::Setting));
}

}  // namespace mypage
