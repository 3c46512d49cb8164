// The clock-out: the confirmation, the records and sums it writes, the points by overtime band
// and the result dialog with its tweet offer.
#include "actors/weather.h"
#include "app/common_dialog.h"
#include "app/network_check.h"
#include "app/settings.h"
#include "app/store_keys.h"
#include "app/text_font.h"
#include "app/time_card.h"
#include "bridges/social_module.h"
#include "engine/log.h"
#include "engine/saturating.h"
#include "engine/store.h"
#include "mypage/clockout_message.h"
#include "mypage/my_page_scene.h"
#include "mypage/overtime_rule.h"

namespace mypage {
namespace {
// One above the scene's kDialogZ of 8, so the result covers the confirmation that is still open
// beneath it, and one below the ad layer at 10.
constexpr int kResultZ = 9;
constexpr const char* kPointAnimDelay = "getPointAnim";

// The anchor {0, 0.5} makes `position` the label's left edge at mid-height, so a text that changes
// length keeps its left margin. The label becomes the board's child; the confirmation keeps the
// time and overtime labels only through weak references.
engine::Label* leftLabel(engine::Node* board, const std::string& text, float size,
                         engine::Color3B color, engine::Vec2 position) {
    auto* label = engine::Label::createWithSystemFont(text, app::kTextFont, size);
    label->setColor(color);
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(position);
    board->addChild(label);
    return label;
}

// The item gets no parent here; each caller passes it to a Menu, and `position` counts from that
// menu's origin.
engine::MenuItemImage* button(const char* normal, const char* pressed, engine::Vec2 position,
                              float scale, engine::MenuCallback handler) {
    auto* item = engine::MenuItemImage::create(normal, pressed, std::move(handler));
    item->setPosition(position);
    item->setScale(scale);
    return item;
}

// Look 1 with state 3 gives "icon/twitter_icon_01_03.png". The result dialog draws this picture
// and the tweet sends it, so both calls need the same state to show the same dog.
std::string twitterIcon(int animType) {
    const int look = engine::Store::shared().getInt(app::keys::kSettingChara,
                                                    app::keys::defaults::kSettingChara);
    return engine::stringFormat("icon/twitter_icon_%02d_%02d.png", look, animType);
}
}  // namespace

// The time and overtime are fixed when the confirmation opens: a Yes tapped minutes later records
// what the labels say, not the clock at the tap. The isDialog test comes first because
// openCommonDialog returns null while a dialog is open, and the board is used below without a null
// test.
void MyPageScene::buttonClockoutCallback(engine::Ref*) {
    engine::log("MyPageScene:%s", "buttonClockoutCallback");
    if (isDialog) {
        engine::log("ダイアログ二重表示");
        return;
    }
    sePlay();
    engine::Sprite* board = openCommonDialog();
    const engine::Size size = board->contentSize();

    // 1110 minutes become hour 18 and minute 30; buttonClockoutYesCallback joins them again as 18
    // * 60 + 30.
    clockoutHH = nowMinutes / 60;
    clockoutMM = nowMinutes % 60;
    // The `mypage::` prefix is needed: inside the class the plain name means the int member, which
    // hides the function.
    overtimeMinutes = mypage::overtimeMinutes(nowMinutes, getRosterStartTime(), getRosterEndTime());
    clockoutTimeLabel = leftLabel(board, clockoutTimeLine(clockoutHH, clockoutMM, false), 38,
                                  {0, 0, 0}, {size.width * 0.05f, size.height * 0.7f});
    overtimeLabel = leftLabel(board, overtimeLine(overtimeMinutes, false), 38, {0, 0, 0},
                              {size.width * 0.05f, size.height * 0.55f});
    leftLabel(board, "よろしいでしょうか？", 36, {255, 0, 0},
              {size.width * 0.05f, size.height * 0.4f});

    // Shared by the No button and the corner cross, which both leave without writing a record.
    auto close = [this](engine::Ref* s) { buttonCloseCallback(s); };
    auto* menu =
        engine::Menu::createWith(button("button_yes_off.png", "button_yes_on.png",
                                        {size.width * 0.25f, size.height * 0.205f}, 0.7f,
                                        [this](engine::Ref* s) { buttonClockoutYesCallback(s); }),
                                 button("button_no_off.png", "button_no_on.png",
                                        {size.width * 0.25f, size.height * 0.095f}, 0.7f, close),
                                 button("button_timed_off.png", "button_timed_on.png",
                                        {size.width * 0.75f, size.height * 0.15f}, 0.7f,
                                        [this](engine::Ref* s) { buttonClockoutNoCallback(s); }),
                                 button("button_close_off.png", "button_close_on.png",
                                        {size.width * 0.975f, size.height * 0.975f}, 1.0f, close));
    // With the menu at the board's origin, the button positions are plain board coordinates.
    menu->setPosition(0, 0);
    board->addChild(menu);
    // Kept so that later handlers can disable these buttons while the dialog is still on screen.
    dialogMenu = menu;
}

// Order matters here: the record is written before the panel and the alarm read it again, and the
// result dialog is built before the weather and the dog's state are reset, because its message
// depends on both.
void MyPageScene::buttonClockoutYesCallback(engine::Ref*) {
    engine::log("MyPageScene:%s", "buttonClockoutYesCallback");
    sePlay();
    // Disabled before anything is written, so a second tap on Yes cannot record the clock-out and
    // add its points twice.
    if (engine::Menu* menu = dialogMenu.get())
        menu->setEnabled(false);

    const records::Date day = currentWorkDay();
    app::TimeCard(day.year, day.month0, day.day)
        .clockOut(getRosterEndTime(), clockoutHH * 60 + clockoutMM, overtimeMinutes);

    auto& store = engine::Store::shared();

    // The band comes from the confirmed overtime and picks both the store key and its default, so
    // a band without a stored value still has its own award.
    const int band = clockoutPointBand(overtimeMinutes);
    addPoint = store.getInt(app::keys::pointAddClockout(band),
                            app::keys::defaults::pointAddClockout(band));
    if (addPoint > 0) {
        // Saturating, so a huge balance stops at the limit of the int instead of wrapping to a
        // negative one. The sum is stored at once; only the animation waits 0.3 seconds, so
        // leaving the scene in between does not lose the points.
        pointBone = engine::saturatingAdd(pointBone, addPoint);
        storePoints();
        scheduleOnce([this](float) { getPointAnim(); }, kPointAnimDelay, 0.3f);
    }

    // Has to run while animType still holds the state of the overtime count and the backdrop still
    // shows the current weather; the lines below replace both.
    buildClockoutResult();

    if (engine::Node* menu = getChildByTag(kClockoutMenuTag))
        menu->setVisible(false);
    rosterView();
    createWeather(false, actors::WeatherType::Fine);
    // buildClockoutResult has put the result's state in animType. It is saved for the tweet's icon
    // before the dog goes back to state 1, so these two lines cannot change places.
    animTypeSave = animType;
    animType = 1;
    createChara(false);
    alarmSetting(false);
    stopCounts();
}

// Opens its dialog directly under its own tag, since openCommonDialog would refuse while the
// confirmation holds isDialog. It also leaves the result's state in animType and the tweet in
// tweetText for the handlers that run later.
void MyPageScene::buildClockoutResult() {
    const app::DialogParts dialog = app::openDialog(this, kResultZ, kResultDialogTag);
    engine::Sprite* board = dialog.board;
    const engine::Size size = board->contentSize();

    // The weather kind is the back layer's; without a backdrop My Page shows the room.
    actors::WeatherType weather = actors::WeatherType::Room;
    if (auto* backdrop = getChildByTag<actors::Weather>(kBackdropTag))
        weather = backdrop->getWeatherType();
    const ClockoutMessage message = clockoutMessage(overtimeMinutes, animType, weather);
    // Only a dog in state 1 gets a new state from the message; any other comes back unchanged. The
    // icon below and animTypeSave both take it from here.
    animType = message.animType;

    auto* text = engine::Label::createWithSystemFont(message.text, app::kTextFont, 26);
    text->setColor({0, 0, 0});
    text->setPosition(size.width * 0.5f, size.height * 0.4f);
    board->addChild(text);
    auto* icon = engine::Sprite::create(twitterIcon(animType));
    icon->setPosition(size.width * 0.5f, size.height * 0.7f);
    board->addChild(icon);

    // Joins the message, the store link and three hashtags with spaces. It is a member because the
    // tweet button is tapped long after `message` is gone.
    tweetText = engine::stringFormat("%s %s %s %s %s", message.text.c_str(),
                                     app::Settings::shared().shortStoreLink().c_str(), "#ポムタ",
                                     "#残業", "#ぼくのポムタ");

    // Checked once, while the dialog is built: without a network the offer is left out, and a
    // connection that returns later does not add it.
    if (app::checkNetwork(false, "")) {
        auto* hint = engine::Label::createWithSystemFont(
            "※twitterでつぶやくと骨ポイントがもらえます", app::kTextFont, 22);
        hint->setColor({0, 0, 0});
        hint->setPosition(size.width * 0.5f, size.height * 0.2f);
        board->addChild(hint);
        auto* tweet = engine::Menu::createWith(
            button("button_twitter_off.png", "button_twitter_on.png",
                   {size.width * 0.5f, size.height * 0.1f}, 1.0f,
                   [this](engine::Ref* s) { buttonClockoutTwitterCallback(s); }));
        tweet->setPosition(0, 0);
        board->addChild(tweet);
    }

    // A menu of its own, so the result can be closed when the tweet offer is missing. dialogMenu
    // goes on pointing at the confirmation's buttons.
    auto* close = engine::Menu::createWith(button(
        "button_close_off.png", "button_close_on.png", {size.width * 0.975f, size.height * 0.975f},
        1.0f, [this](engine::Ref* s) { buttonClockoutCloseCallback(s); }));
    close->setPosition(0, 0);
    board->addChild(close);
}

// The gate turns away further taps while an earlier post still waits for the host's answer, before
// any sound is played.
void MyPageScene::buttonClockoutTwitterCallback(engine::Ref*) {
    if (!postGate_.open("MyPageScene:buttonClockoutTwitterCallback"))
        return;
    sePlay();
    // Uses animTypeSave because animType is already back at 1 by now; the tweet would otherwise
    // show the walking dog instead of the result's picture.
    const std::string icon = twitterIcon(animTypeSave);
    // Set before the tweet dialog opens, so that its answer finds this scene as the delegate.
    bridges::SocialModule::setDelegate(this);
    bridges::SocialModule::openTweetDialog2(tweetText.c_str(), icon.c_str());
}

void MyPageScene::buttonClockoutCloseCallback(engine::Ref*) {
    sePlay();
    dialogClockoutClosed2();
}

// Starts closing both dialogs: the result by its own tag, then the confirmation through
// dialogClockoutClosed1. The menu disabled here is the confirmation's.
void MyPageScene::dialogClockoutClosed2() {
    if (engine::Menu* menu = dialogMenu.get())
        menu->setEnabled(false);
    else
        engine::log("menu_button is null !!!");
    // The closing callback may run after the scene is gone, so it holds a weak reference and does
    // nothing when the scene no longer exists.
    engine::WeakRef<MyPageScene> self(this);
    app::closeDialog(getChildByTag(kResultDialogTag), [self] {
        MyPageScene* scene = self.get();
        if (!scene)
            return;
        if (engine::Node* menu = scene->getChildByTag(kClockoutMenuTag))
            menu->setVisible(false);
        // Cleared before giveMenuBarBack, which keeps the menu bar off as long as a dialog counts
        // as open.
        scene->isDialog = false;
        scene->giveMenuBarBack();
    });
    dialogClockoutClosed1();
}

}  // namespace mypage
