/*
 * Edits the weekly roster and saves it. The stored values are loaded into fields, the toggles and
 * the time picker change those fields, and the save button checks them before it writes the store
 * and sets or cancels the alarm. Picker answers arrive through delegate calls and go to the time
 * named by pickerTarget_. Each save attempt ends in a dialog, and saved_ carries its outcome to
 * the moment that dialog closes: a good save leads to My Page, a rejected one leaves the user
 * here.
 */
#include "records/setting_scene.h"

#include "app/common_dialog.h"
#include "app/scene_registry.h"
#include "app/sound.h"
#include "app/store_keys.h"
#include "app/text_font.h"
#include "bridges/alarm_manager.h"
#include "bridges/google_analytics_tracker.h"
#include "bridges/picker_manager.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/store.h"

namespace records {
namespace {

// Both parts are padded to two digits, so 9 and 5 give "09:05".
std::string clockText(int hour, int minute) {
    return engine::stringFormat("%02d:%02d", hour, minute);
}

// A toggle that opens showing `on` or `off` as stored, and shows the other after a tap.
engine::MenuItemToggle* stateToggle(const std::string& onFile, const std::string& offFile, bool on,
                                    engine::MenuCallback handler) {
    auto* onItem = engine::MenuItemImage::create(onFile, onFile);
    auto* offItem = engine::MenuItemImage::create(offFile, offFile);
    // The first item is the one shown at the start, so its position does not tell on from off: a
    // toggle opened as off has the off item first. That is why the handlers flip their own flag
    // instead of asking the toggle.
    return on ? engine::MenuItemToggle::create({onItem, offItem}, std::move(handler))
              : engine::MenuItemToggle::create({offItem, onItem}, std::move(handler));
}

// Shared by the timed end of a dialog and its close button, so both take the same half second to
// shrink.
engine::ActionInterval* shrinkAway() {
    return engine::EaseBackIn::create(
        engine::EaseIn::create(engine::ScaleTo::create(0.5f, 0.0f), 1.0f));
}
}  // namespace

engine::Scene* SettingScene::createScene() {
    return app::sceneWith(app::createLayer<SettingScene>());
}

bool SettingScene::init() {
    app::endAppOnBackKey(this);
    // Comes before initView, which builds the toggles and time labels from the loaded fields.
    load();
    initView();
    return true;
}

void SettingScene::load() {
    pickerTarget_ = PickerTarget::None;
    saved_ = 0;
    const auto& store = engine::Store::shared();
    // With nothing stored both times are 00:00, and a save is refused as equal times until one of
    // them is changed.
    startHour_ = store.getInt(app::keys::kRosterStartHour, 0);
    startMinute_ = store.getInt(app::keys::kRosterStartMinute, 0);
    endHour_ = store.getInt(app::keys::kRosterEndHour, 0);
    endMinute_ = store.getInt(app::keys::kRosterEndMinute, 0);
    alarmOn_ = store.getBool(app::keys::kRosterAlarm, true);
    // Index 0 is Sunday and 6 is Saturday, so a day never stored defaults to a work day from
    // Monday to Friday.
    for (int i = 0; i < 7; ++i)
        workDay_[static_cast<size_t>(i)] = store.getBool(app::keys::rosterDay(i), i != 0 && i != 6);
}

void SettingScene::initView() {
    const auto& director = engine::Director::shared();
    const engine::Size visible = director.visibleSize();
    app::addPageBackground(this);
    app::addHeader(this, "header_setting.png");

    auto* board = engine::Sprite::create("board_setting.png");
    board->setPosition(visible.width * 0.5f, visible.height * 0.61f);
    addChild(board, 2);
    const engine::Size size = board->contentSize();

    for (int i = 0; i < 7; ++i) {
        const std::string on = engine::stringFormat("button_day/button_day_%02d_on.png", i);
        const std::string off = engine::stringFormat("button_day/button_day_%02d_off.png", i);
        auto* toggle =
            stateToggle(on, off, workDay_[static_cast<size_t>(i)], [this, i](engine::Ref*) {
                // Changes the field and leaves the store alone until the save. menuLayer_ is
                // created further down, which is fine because this runs on a tap, after the build.
                workDay_[static_cast<size_t>(i)] = !workDay_[static_cast<size_t>(i)];
                menuLayer_->setEditFlag(true);
            });
        // Spacing is taken from the "on" image whatever the state, so the row does not shift with
        // it: with an 80 wide image, day 3 stands 264 to the right of day 0.
        const float onWidth = engine::Sprite::create(on)->contentSize().width;
        toggle->setPosition(size.width * 0.1f + static_cast<float>(i) * 1.1f * onWidth,
                            size.height * 0.72f);
        auto* menu = engine::Menu::createWith(toggle);
        menu->setPosition(0, 0);
        board->addChild(menu, 2);
        dayMenus_[static_cast<size_t>(i)] = menu;
    }

    auto* startButton =
        engine::MenuItemImage::create("button_setting_time.png", "button_setting_time.png",
                                      [this](engine::Ref* s) { buttonRosterStartCallback(s); });
    startButton->setPosition(size.width * 0.55f, size.height * 0.49f);
    auto* endButton =
        engine::MenuItemImage::create("button_setting_time.png", "button_setting_time.png",
                                      [this](engine::Ref* s) { buttonRosterEndCallback(s); });
    endButton->setPosition(size.width * 0.55f, size.height * 0.34f);
    auto* alarm = stateToggle("button_on.png", "button_off.png", alarmOn_, [this](engine::Ref*) {
        alarmOn_ = !alarmOn_;
        menuLayer_->setEditFlag(true);
    });
    alarm->setPosition(size.width * 0.7f, size.height * 0.125f);
    auto* save =
        engine::MenuItemImage::create("button_save_off.png", "button_save_on.png",
                                      [this](engine::Ref* s) { buttonRosterEnterCallback(s); });
    // The negative height puts the button below the board's lower edge, though it remains a child
    // of the board.
    save->setPosition(size.width * 0.5f, -size.height * 0.075f);

    // Goes through pointers to the two label members, because setTargetTime later rewrites the
    // same labels when a time is picked.
    for (auto [button, label, text] : {std::tuple{startButton, &startLabel_, getRosterStart()},
                                       std::tuple{endButton, &endLabel_, getRosterEnd()}}) {
        *label = engine::Label::createWithSystemFont(text, app::kTextFont, 50);
        (*label)->setColor({0, 0, 0});
        const engine::Size b = button->contentSize();
        (*label)->setPosition(b.width * 0.5f, b.height * 0.5f);
        button->addChild(*label);
    }

    mainMenu_ = engine::Menu::createWith(startButton, endButton, alarm, save);
    mainMenu_->setPosition(0, 0);
    board->addChild(mainMenu_, 2);

    menuLayer_ = app::MenuLayer::createWithParam(app::MenuScreen::Setting);
    menuLayer_->setEditFlag(false);
    addChild(menuLayer_, 3);

    // Read once per build. The save decides between today and yesterday from this reading, not
    // from the time of the tap.
    clock_ = readClock();
}

void SettingScene::onEnter() {
    engine::Layer::onEnter();
    bridges::GoogleAnalyticsTracker::sendScreen("SettingScene");
}

std::string SettingScene::getRosterStart() const {
    return clockText(startHour_, startMinute_);
}

std::string SettingScene::getRosterEnd() const {
    return clockText(endHour_, endMinute_);
}

void SettingScene::openPicker(PickerTarget target, int pickerId, int hour, int minute) {
    // The target and the delegate are set before the picker is requested, since its answer relies
    // on both.
    pickerTarget_ = target;
    bridges::PickerManager::setDelegate(this);
    bridges::PickerManager::getTimePicker(pickerId, hour, minute);
}

void SettingScene::buttonRosterStartCallback(engine::Ref*) {
    openPicker(PickerTarget::Start, 0, startHour_, startMinute_);
}

void SettingScene::buttonRosterEndCallback(engine::Ref*) {
    openPicker(PickerTarget::End, 1, endHour_, endMinute_);
}

// Updates the field and its label together, so the board shows the unsaved time straight away.
void SettingScene::setTargetTime(int hour, int minute) {
    if (pickerTarget_ == PickerTarget::Start) {
        startHour_ = hour;
        startMinute_ = minute;
        startLabel_->setString(getRosterStart());
    } else {
        endHour_ = hour;
        endMinute_ = minute;
        endLabel_->setString(getRosterEnd());
    }
}

void SettingScene::onSuccessPicker(int hour, int minute) {
    setTargetTime(hour, minute);
    menuLayer_->setEditFlag(true);
}

void SettingScene::onCancelPicker() {
    setTargetTime(0, 0);
}

// Takes the time handed over on closing as the final one, then removes the picker and makes the
// page usable again: menu layer, main menu and full opacity.
void SettingScene::onClosePicker(int hour, int minute) {
    setTargetTime(hour, minute);
    bridges::PickerManager::deleteTimePicker();
    menuLayer_->setTouchFlag(true);
    mainMenu_->setEnabled(true);
    setOpacity(255);
}

void SettingScene::buttonRosterEnterCallback(engine::Ref*) {
    app::sePlay();
    menuLayer_->setEditFlag(false);
    // Stays off until dialogClosed turns it on again, so each way out of this method has to show a
    // dialog; a return without one would leave the menu dead.
    mainMenu_->setEnabled(false);

    int workDays = 0;
    for (bool on : workDay_) workDays += on ? 1 : 0;
    if (workDays == 0) {
        // A zero here keeps the scene open after the dialog. Both checks run before the first
        // write, so a refused save leaves the stored roster as it was.
        saved_ = 0;
        showDialog("", "曜日を設定してください。", "");
        return;
    }
    // Minutes of the day make the times comparable as single numbers: 9:30 becomes 570.
    const int startMinutes = startHour_ * 60 + startMinute_;
    const int endMinutes = endHour_ * 60 + endMinute_;
    if (startMinutes == endMinutes) {
        saved_ = 0;
        showDialog("", "出勤時間と退勤時間が同じです。\n\n時間を再設定してください。", "");
        return;
    }

    // Lets dialogClosed move on to My Page once the confirmation is gone.
    saved_ = 1;
    auto& store = engine::Store::shared();
    store.setInt(app::keys::kRosterStartHour, startHour_);
    store.setInt(app::keys::kRosterStartMinute, startMinute_);
    store.setInt(app::keys::kRosterEndHour, endHour_);
    store.setInt(app::keys::kRosterEndMinute, endMinute_);
    store.setBool(app::keys::kRosterAlarm, alarmOn_);
    for (int i = 0; i < 7; ++i)
        store.setBool(app::keys::rosterDay(i), workDay_[static_cast<size_t>(i)]);
    const int dayMask = records::dayMask(workDay_);

    // The work day starts 12 hours before the end time. With an end of 18:00 (1080), a reading of
    // 05:00 (300) still belongs to yesterday and 07:00 (420) to today; with an end of 06:00 the
    // change comes at 18:00.
    const bool today = workDayIsToday(clock_.minutesOfDay(), endMinutes);
    const Date day = today ? clock_.today : clock_.yesterday;
    // The alarm is set with the record state of the current work day, which after midnight on a
    // night shift is yesterday's.
    const int record =
        store.getInt(app::keys::record(day.year, day.month0, day.day), app::keys::kRecordNone);
    if (alarmOn_)
        bridges::AlarmManager::alarmSetting(record, dayMask, startHour_, startMinute_, endHour_,
                                            endMinute_, 0, today);
    else
        bridges::AlarmManager::alarmCanceling();

    // A start later than the end means the shift crosses midnight: 9:00 to 18:00 (540 < 1080) is
    // day mode, 22:00 to 6:00 (1320 and 360) is night mode. Equal times were turned away above.
    const bool dayMode = startMinutes < endMinutes;
    store.setBool(app::keys::kRosterMode, dayMode);
    // Comes after the mode is written, so that the whole roster is flushed together.
    store.flush();

    showDialog(
        dayMode ? "設定を保存しました。" : "設定を保存しました。\n(夜勤モード)",
        alarmOn_ ? "プッシュ通知は  ON  です" : "プッシュ通知は  OFF  です",
        "※残業カウンターは最大12時間です。\n12時間を超えると退勤ボタンが\n押せなくなります。");
}

// Shows up to three texts on a board that closes by itself. Empty strings are allowed and leave
// their place blank, which the two error messages use to show the middle text alone.
void SettingScene::showDialog(const std::string& title, const std::string& message,
                              const std::string& note) {
    const auto& director = engine::Director::shared();
    const engine::Vec2 origin = director.visibleOrigin();
    const engine::Size visible = director.visibleSize();
    auto* layer = engine::Layer::create();
    addChild(layer, 5, kDialogTag);
    app::makeModal(layer);
    auto* image = engine::Sprite::create("dialog_dog_01.png");
    image->setPosition(origin.x + visible.width * 0.5f, origin.y + visible.height * 0.545f);
    // Starts at nothing, so that the action below can grow it to full size.
    image->setScale(0);
    layer->addChild(image, 4, kDialogImageTag);
    const engine::Size size = image->contentSize();

    for (auto [text, fontSize, y] :
         {std::tuple{title, 35.0f, 0.7f}, std::tuple{message, 35.0f, 0.5f},
          std::tuple{note, 28.0f, 0.25f}}) {
        auto* label = engine::Label::createWithSystemFont(text, app::kTextFont, fontSize);
        label->setColor({0, 0, 0});
        label->setPosition(size.width * 0.5f, size.height * y);
        image->addChild(label);
    }
    auto* close = engine::MenuItemImage::create("button_close_off.png", "button_close_on.png",
                                                [this](engine::Ref* s) { buttonCloseCallback(s); });
    close->setPosition(size.width * 0.975f, size.height * 0.975f);
    auto* closeMenu = engine::Menu::createWith(close);
    closeMenu->setPosition(0, 0);
    image->addChild(closeMenu);
    dialogCloseMenu_ = closeMenu;

    // Held weakly because the final call runs seconds later, when the layer may already be gone.
    // Left alone, the dialog waits 0.3 s, grows for 0.5, stays for 2.2 and shrinks for 0.5, so it
    // is removed after about 3.5 s.
    engine::WeakRef<engine::Layer> dialog(layer);
    image->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.3f),
        engine::EaseBackOut::create(
            engine::EaseOut::create(engine::ScaleTo::create(0.5f, 1.0f), 1.0f)),
        engine::DelayTime::create(2.2f), shrinkAway(),
        engine::CallFunc::create([this, dialog] { dialogClosed(dialog.get()); })));
}

void SettingScene::buttonCloseCallback(engine::Ref*) {
    // Keeps a second tap from restarting the shrinking.
    if (engine::Menu* menu = dialogCloseMenu_.get())
        menu->setEnabled(false);
    auto* layer = getChildByTag<engine::Layer>(kDialogTag);
    engine::Node* image = layer ? layer->getChildByTag(kDialogImageTag) : nullptr;
    if (!image)
        return;
    engine::WeakRef<engine::Layer> dialog(layer);
    // Stops the timed sequence from showDialog, which would otherwise scale the same image and end
    // in its own dialogClosed call.
    image->stopAllActions();
    image->runAction(engine::Sequence::create(
        shrinkAway(), engine::CallFunc::create([this, dialog] { dialogClosed(dialog.get()); })));
}

void SettingScene::dialogClosed(engine::Node* layer) {
    // A layer that is gone or already detached is ignored, so the menu and the scene change are
    // handled once per dialog.
    if (!layer || layer->parent() != this)
        return;
    layer->removeFromParent();
    mainMenu_->setEnabled(true);
    if (saved_ == 1)
        engine::Director::shared().replaceScene(app::makeScene(app::SceneId::MyPage));
}

}  // namespace records
