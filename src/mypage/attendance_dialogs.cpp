// The two pre-work answers of the panel: a day off and a clock-in.
#include "app/store_keys.h"
#include "app/time_card.h"
#include "engine/log.h"
#include "mypage/my_page_scene.h"
#include "mypage/weather_reply.h"

namespace mypage {
namespace {
constexpr engine::Color3B kBlack{0, 0, 0};
constexpr engine::Color3B kRed{255, 0, 0};
// Timer name shared by both confirmations, whose delayed steps close the dialog and rebuild the
// panel.
constexpr const char* kRecordedClose = "recordedClose";

// x and y are fractions of the board's size, so 0.975, 0.975 puts the close button near the top
// right corner.
engine::MenuItemImage* dialogButton(const char* normal, const char* pressed, engine::Size board,
                                    float x, float y, std::function<void(engine::Ref*)> handler,
                                    float scale = 1.0f) {
    auto* item = engine::MenuItemImage::create(normal, pressed, std::move(handler));
    item->setPosition(board.width * x, board.height * y);
    item->setScale(scale);
    return item;
}
}  // namespace

// The menu is reached through get() and may already be gone, in which case this logs and leaves.
void MyPageScene::dialogMenuHide() {
    engine::Menu* menu = dialogMenu.get();
    if (!menu) {
        engine::log("menu_button is null !!!");
        return;
    }
    menu->setVisible(false);
}

// Asks before recording a day off. Nothing is stored until Yes is pressed; without a board there
// is no dialog to fill and the tap ends here.
void MyPageScene::buttonRestCallback(engine::Ref*) {
    sePlay();
    engine::Sprite* board = openCommonDialog();
    if (!board)
        return;
    const engine::Size size = board->contentSize();
    // The date asked about is the work day, which can still be yesterday, for instance during a
    // shift that runs past midnight. Months are stored from zero, hence the + 1 in the text.
    const records::Date day = currentWorkDay();
    addDialogText(board,
                  engine::stringFormat("%d年%d月%d日の出勤確認", day.year, day.month0 + 1, day.day),
                  40, kBlack, {size.width * 0.5f, size.height * 0.8f});
    // Labels 1 and 3 are kept because the Yes handler turns the first into the confirmation and
    // blanks the other.
    dialogLabel1 =
        addDialogText(board, "本日はお休みです", 48, kRed, {size.width * 0.5f, size.height * 0.6f});
    dialogLabel3 = addDialogText(board, "よろしいでしょうか？", 40, kBlack,
                                 {size.width * 0.5f, size.height * 0.4f});

    // No and the close button share one handler, so both leave without recording.
    auto no = [this](engine::Ref* s) { buttonRestNoCallback(s); };
    auto* menu = engine::Menu::createWith(
        dialogButton("button_yes_off.png", "button_yes_on.png", size, 0.25f, 0.15f,
                     [this](engine::Ref* s) { buttonRestYesCallback(s); }),
        dialogButton("button_no_off.png", "button_no_on.png", size, 0.75f, 0.15f, no),
        dialogButton("button_close_off.png", "button_close_on.png", size, 0.975f, 0.975f, no));
    menu->setPosition(0, 0);
    board->addChild(menu);
    dialogMenu = menu;
}

void MyPageScene::buttonRestYesCallback(engine::Ref*) {
    sePlay();
    // Set before alarmSetting runs below, since that hands isRecord to the host.
    isRecord = app::keys::kRecordDayOff;
    const records::Date day = currentWorkDay();
    app::TimeCard(day.year, day.month0, day.day).dayOff();
    // The label belongs to the dialog and may have gone with it, so it is checked before use.
    if (engine::Label* label = dialogLabel1.get())
        label->setString("記録しました");
    if (engine::Label* label = dialogLabel3.get())
        label->setString("");
    dialogMenuHide();
    alarmSetting(false);
    // Leaves the confirmation readable for a second, then closes the dialog and rebuilds the
    // panel. rosterView reads the record from the store again, and a day off gets no buttons.
    scheduleOnce(
        [this](float) {
            buttonAttendCloseCallback(nullptr);
            for (int tag : {kRestMenuTag, kAttendMenuTag})
                if (engine::Node* menu = getChildByTag(tag))
                    menu->setVisible(false);
            rosterView();
        },
        kRecordedClose, 1.0f);
}

void MyPageScene::buttonRestNoCallback(engine::Ref*) {
    sePlay();
    dialogMenuHide();
    closeCommonDialog();
}

// Shows the roster times for confirmation. Yes clocks in, No and close leave, and the timed button
// goes to the settings scene through buttonAttendNoCallback.
void MyPageScene::buttonAttendCallback(engine::Ref*) {
    engine::log("MyPageScene:%s", "buttonAttendCallback");
    sePlay();
    engine::Sprite* board = openCommonDialog();
    if (!board)
        return;
    const engine::Size size = board->contentSize();
    const records::Date day = currentWorkDay();
    // Both times are set by now: rosterView adds the clock-in button after its check for missing
    // ones. They are minutes of the day, so 540 prints as 09:00 and 1110 as 18:30.
    const int start = getRosterStartTime();
    const int end = getRosterEndTime();
    addDialogText(board,
                  engine::stringFormat("%d年%d月%d日の定時確認", day.year, day.month0 + 1, day.day),
                  40, kBlack, {size.width * 0.5f, size.height * 0.85f});
    dialogLabel1 = addDialogText(
        board, engine::stringFormat("本日の出勤定時：%02d:%02d", start / 60, start % 60), 44,
        kBlack, {size.width * 0.5f, size.height * 0.7f});
    dialogLabel2 =
        addDialogText(board, engine::stringFormat("本日の退勤定時：%02d:%02d", end / 60, end % 60),
                      44, kBlack, {size.width * 0.5f, size.height * 0.55f});
    dialogLabel3 = addDialogText(board, "よろしいでしょうか？", 40, kRed,
                                 {size.width * 0.5f, size.height * 0.4f});

    auto close = [this](engine::Ref* s) { buttonAttendCloseCallback(s); };
    auto* menu = engine::Menu::createWith(
        dialogButton(
            "button_yes_off.png", "button_yes_on.png", size, 0.25f, 0.205f,
            [this](engine::Ref* s) { buttonAttendYesCallback(s); }, 0.7f),
        dialogButton("button_no_off.png", "button_no_on.png", size, 0.25f, 0.095f, close, 0.7f),
        dialogButton(
            "button_timed_off.png", "button_timed_on.png", size, 0.75f, 0.15f,
            [this](engine::Ref* s) { buttonAttendNoCallback(s); }, 0.8f),
        dialogButton("button_close_off.png", "button_close_on.png", size, 0.975f, 0.975f, close));
    menu->setPosition(0, 0);
    board->addChild(menu);
    dialogMenu = menu;
}

void MyPageScene::buttonAttendYesCallback(engine::Ref*) {
    engine::log("MyPageScene:%s", "buttonAttendYesCallback");
    sePlay();
    // Disabled before anything is recorded, so a second tap cannot clock in again while the
    // confirmation shows.
    if (engine::Menu* menu = dialogMenu.get())
        menu->setEnabled(false);
    const records::Date day = currentWorkDay();
    // The card receives the roster times along with the date, taken from the settings at this
    // moment.
    app::TimeCard(day.year, day.month0, day.day).clockIn(getRosterStartTime(), getRosterEndTime());

    isRecord = app::keys::kRecordClockedIn;
    if (engine::Label* label = dialogLabel1.get())
        label->setString("");
    // Here the middle label carries the confirmation, and the lines above and below it are
    // blanked.
    if (engine::Label* label = dialogLabel2.get())
        label->setString("記録しました");
    if (engine::Label* label = dialogLabel3.get())
        label->setString("");
    dialogMenuHide();
    // The rebuild waits a second so the message can be read. Inside, rosterView runs before
    // alarmSetting, so the isRecord and dayFlag passed to the host are freshly worked out.
    scheduleOnce(
        [this](float) {
            buttonAttendCloseCallback(nullptr);
            for (int tag : {kRestMenuTag, kAttendMenuTag})
                if (engine::Node* menu = getChildByTag(tag))
                    menu->setVisible(false);
            rosterView();
            // At work now: the cached weather replaces the room at once, fresh or not.
            const StoredWeather stored = readStoredWeather();
            // Refers into stored, which lives until the end of this callback.
            const WeatherReply& r = stored.reply;
            showWeatherData(r.id, r.windSpeed, r.icon, r.main, r.location);
            alarmSetting(false);
        },
        kRecordedClose, 1.0f);
}

// Closing is the same as answering No: a sound, the menu hidden, the dialog closed. The sender may
// be null, as the delayed steps pass nullptr and it goes unused.
void MyPageScene::buttonAttendCloseCallback(engine::Ref* sender) {
    buttonRestNoCallback(sender);
}

}  // namespace mypage
