// The what-if comparison of the records scene: the dialog that offers today's, the month's or
// the lifetime overtime, and the result dialog that can lead on to the screenshot tweet.
#include "app/common_dialog.h"
#include "app/network_check.h"
#include "app/scene_registry.h"
#include "app/sound.h"
#include "app/store_keys.h"
#include "app/text_font.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/store.h"
#include "records/roster_scene.h"

namespace records {

namespace keys = app::keys;

namespace {
constexpr const char* kTweetNote = "※twitterでつぶやくと骨ポイントがもらえます";
constexpr const char* kOfflineNote =
    "※ネットワークを有効にするとtwitter投稿できます。\n  twitter投稿すると骨ポイントがもらえます";

// x and y are fractions of the size passed as `on`, so 0.5 is the middle of the board. The menus
// that hold these items sit at (0, 0) to keep the positions relative to the board.
engine::MenuItemImage* button(const char* normal, const char* pressed, engine::Size on, float x,
                              float y, engine::MenuCallback callback) {
    auto* item = engine::MenuItemImage::create(normal, pressed, std::move(callback));
    item->setPosition(on.width * x, on.height * y);
    return item;
}

engine::Label* blackText(const std::string& text, float size) {
    auto* label = engine::Label::createWithSystemFont(text, app::kTextFont, size);
    label->setColor({0, 0, 0});
    return label;
}
}  // namespace

std::string RosterScene::stringConverted(int kind) {
    return stringConverted(comparisonKindFromNumber(kind));
}

// Today's overtime is read from the store at the time of the call, while the month and lifetime
// sums come from members that must already be filled. The sentence is drawn at random, so two
// calls with the same kind can give different texts.
std::string RosterScene::stringConverted(ComparisonKind kind) {
    std::string subject;
    int amount = 0;
    switch (kind) {
        case ComparisonKind::Today:
            subject = "今日";
            amount = engine::Store::shared().getInt(keys::overtime(nowYY, nowMM, nowDD), 0);
            break;
        case ComparisonKind::Month:
            // Page 0 is the current month; other pages are named by date. this_month counts from
            // 0, so 2016 and 11 give "2016年12月".
            subject = mPage == 0 ? std::string("今月")
                                 : engine::stringFormat("%d年%d月", this_year, this_month + 1);
            amount = month_.overtimeSum;
            break;
        case ComparisonKind::AllTime:
            subject = "今まで";
            amount = overtime_total;
            break;
    }
    return comparisonSentence(subject, amount, _timeConfigs, _wageConfigs);
}

void RosterScene::buttonIfCallback(engine::Ref*) {
    // ifLayer_ stays set until the close callback clears it, so a tap while the dialog is still
    // closing is refused too.
    if (ifLayer_ || alartLayer_) {
        engine::log("ダイアログ二重表示");
        return;
    }
    app::sePlay();
    menuLayer_->setTouchFlag(false);
    setPageMenusEnabled(false);

    app::DialogParts dialog = app::openDialog(this, 5, kTagIfDialog);
    ifLayer_ = dialog.layer;
    // Half grown from the start: the choice is the first step of the comparison.
    dialog.board->setScale(0.5f);

    const engine::Size size = dialog.board->contentSize();
    // Before clock-out the normal picture is the same as the pressed one, so the button shows no
    // change when touched. It stays in the menu, and buttonIfDayCallback is what turns the tap
    // down.
    const char* today = todayClockedOut() ? "button_if_today_off.png" : "button_if_today_on.png";
    auto* total = button("button_if_total_off.png", "button_if_total_on.png", size, 0.5f, 0.2f,
                         [this](engine::Ref* s) { buttonIfTotalCallback(s); });
    total->setTag(kTagIfTotalButton);
    ifMenu_ = engine::Menu::createWith(
        button(today, "button_if_today_on.png", size, 0.5f, 0.7f,
               [this](engine::Ref* s) { buttonIfDayCallback(s); }),
        button("button_if_month_off.png", "button_if_month_on.png", size, 0.5f, 0.45f,
               [this](engine::Ref* s) { buttonIfMonthCallback(s); }),
        total,
        button("button_close_off.png", "button_close_on.png", size, 0.975f, 0.975f,
               [this](engine::Ref* s) { buttonCloseCallback(s); }));
    ifMenu_->setPosition(0, 0);
    dialog.board->addChild(ifMenu_);
}

void RosterScene::showComparison(ComparisonKind kind) {
    // A result is already up (a second tap while it grows): one at a time.
    if (!ifLayer_ || resultLayer_)
        return;
    app::sePlay();
    engine::Store::shared().setInt(keys::kTagIf, comparisonNumber(kind));
    // The sentence is made once and kept, because a second call could draw another one; the dialog
    // and the tweet then carry the same text.
    tweetText_ = stringConverted(kind);
    viewIfDialog(tweetText_);
}

void RosterScene::buttonIfDayCallback(engine::Ref*) {
    if (!todayClockedOut())
        return;
    showComparison(ComparisonKind::Today);
}

void RosterScene::buttonIfMonthCallback(engine::Ref*) {
    showComparison(ComparisonKind::Month);
}

void RosterScene::buttonIfTotalCallback(engine::Ref*) {
    showComparison(ComparisonKind::AllTime);
}

void RosterScene::buttonCloseCallback(engine::Ref*) {
    if (!ifLayer_)
        return;
    app::sePlay();
    // Disabled first so that no button of this dialog can be tapped during closing. The pointers
    // are cleared and the page released only in the callback, which undoes what buttonIfCallback
    // switched off.
    ifMenu_->setEnabled(false);
    app::closeDialog(ifLayer_, [this] {
        ifLayer_ = nullptr;
        ifMenu_ = nullptr;
        menuLayer_->setTouchFlag(true);
        setPageMenusEnabled(true);
    });
}

void RosterScene::viewIfDialog(const std::string& text) {
    // The choice dialog stays open beneath the result, so its menu is disabled here and enabled
    // again by buttonClose2Callback.
    ifMenu_->setEnabled(false);
    setPageMenusEnabled(false);

    app::DialogParts dialog = app::openDialog(this, 6, kTagUpperDialog);
    resultLayer_ = dialog.layer;
    const engine::Size size = dialog.board->contentSize();

    auto* sentence = blackText(text, 29);
    // Anchored at its left edge, the sentence starts at 5% of the board's width however long it
    // is.
    sentence->setAnchorPoint({0.0f, 0.5f});
    sentence->setPosition(size.width * 0.05f, size.height * 0.6f);
    dialog.board->addChild(sentence);

    auto* close = button("button_close_off.png", "button_close_on.png", size, 0.975f, 0.975f,
                         [this](engine::Ref* s) { buttonClose2Callback(s); });
    // Asked once, so the note and the tweet button agree with each other; a connection that
    // changes while the dialog is open does not alter either.
    const bool online = app::checkNetwork(false, "");
    auto* note = blackText(online ? kTweetNote : kOfflineNote, 22);
    note->setPosition(size.width * 0.5f, size.height * 0.2f);
    dialog.board->addChild(note);
    auto* menu = online ? engine::Menu::createWith(
                              button("button_twitter_off.png", "button_twitter_on.png", size, 0.5f,
                                     0.1f, [this](engine::Ref* s) { buttonTweetCallback(s); }),
                              close)
                        : engine::Menu::createWith(close);
    menu->setPosition(0, 0);
    dialog.board->addChild(menu);
}

void RosterScene::buttonClose2Callback(engine::Ref*) {
    if (!resultLayer_)
        return;
    app::sePlay();
    // Only the choice menu comes back. The page menus stay off because the choice dialog is still
    // open, and clearing resultLayer_ lets showComparison accept another choice.
    ifMenu_->setEnabled(true);
    // The tapped button belongs to this layer, and removing the layer could drop its last
    // reference while the button's callback is running. The extra reference holds it until this
    // function returns.
    engine::RefPtr<engine::Node> keep(resultLayer_);
    resultLayer_->removeFromParent();
    resultLayer_ = nullptr;
}

void RosterScene::buttonTweetCallback(engine::Ref*) {
    if (tweetTaken_)
        return;
    // Set before the scene is replaced, so a second tap cannot ask for another replacement.
    tweetTaken_ = true;
    engine::Director::shared().replaceScene(
        app::makeScene(app::SceneId::Screenshot, app::pageArgs(mPage, tweetText_)));
}

}  // namespace records
