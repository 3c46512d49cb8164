// Capture and posting of the screenshot scene: the sign-in dialogs, the reward
// and the way back.
#include "ads/ad_networks.h"
#include "app/bone_award.h"
#include "app/common_dialog.h"
#include "app/settings.h"
#include "app/store_keys.h"
#include "app/text_font.h"
#include "bridges/social_module.h"
#include "engine/action.h"
#include "engine/capture.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/saturating.h"
#include "engine/store.h"
#include "share/ss_scene.h"

namespace share {

namespace keys = app::keys;

namespace {
constexpr const char* kAuthFailed = "Twitter認証に失敗しました。";
constexpr float kFailBackDelay = 2.0f;
constexpr float kAwardDelay = 0.5f;
constexpr float kBackAfterAd = 0.5f;
}  // namespace

void SSScene::screanshot(float) {
    // The capture answers through a callback that may come after the player has left the scene.
    // The weak reference then yields null and the callback stops, where a captured this would
    // point at a destroyed scene.
    engine::WeakRef<SSScene> self(this);
    engine::Capture::shared().captureScreen(kScreenshotFile, [self](bool succeeded,
                                                                    const std::string& path) {
        SSScene* scene = self.get();
        if (!scene)
            return;
        if (!succeeded) {
            // The sheet stays; the user leaves with the back key or the taps.
            engine::log("&captureScreen is fail");
            return;
        }
        // If the gate does not open, the capture ends here without a tweet dialog. The four answer
        // callbacks below each call answered() on the same gate before they do anything else.
        if (!scene->postGate_.open("SSScene:screanshot"))
            return;
        bridges::SocialModule::setDelegate(scene);
        bridges::SocialModule::openTweetDialog1(scene->twMsg.c_str(), path.c_str(),
                                                app::Settings::shared().shortStoreLink().c_str());
    });
}

void SSScene::onSuccessTwitter() {
    engine::log("SSScene:%s", "onSuccessTwitter");
    postGate_.answered();
    // The points are stored before the animation is scheduled, so they count even if the scene is
    // left within the next half second. getPointBone also sets addPoint, which getPointAnim shows.
    getPointBone();
    scheduleOnce([this](float) { getPointAnim(); }, "getPointAnim", kAwardDelay);
}

void SSScene::onFailTwitter() {
    engine::log("SSScene:%s", "onFailTwitter");
    postGate_.answered();
    scheduleOnce([this](float dt) { backScene(dt); }, "backScene", kFailBackDelay);
}

void SSScene::onSuccessAuth() {
    engine::log("SSScene:%s", "onSuccessAuth");
    postGate_.answered();
    // A successful sign-in posts nothing by itself: the dialog shows the text again, and its tweet
    // button takes a new capture that leads to the post.
    showDialog(true, twMsg);
}

void SSScene::onFailAuth() {
    engine::log("SSScene:%s", "onFailAuth");
    postGate_.answered();
    showDialog(false, kAuthFailed);
}

void SSScene::getPointBone() {
    auto& store = engine::Store::shared();
    addPoint = app::tweetReward(
        store.getInt(keys::pointRangeTwitter(2), keys::defaults::pointRangeTwitter(2)));
    store.setInt(keys::kPointBone,
                 engine::saturatingAdd(store.getInt(keys::kPointBone, 0), addPoint));
    store.flush();
}

void SSScene::getPointAnim() {
    // Above the sheet and its dialog; there is no menu bar here. After the ad the
    // scene leaves.
    app::BoneAwardStyle style;
    style.z = 4;
    style.finished = [this] {
        // The scene leaves through a timer of its own. If the back key was quicker, backScene
        // finds leaving_ set and returns.
        scheduleOnce([this](float dt) { backScene(dt); }, "backScene", kBackAfterAd);
    };
    app::playBoneAward(this, addPoint, style);
}

void SSScene::showDialog(bool withTweet, const std::string& message) {
    // With a dialog already up, a second one would overwrite dialogLayer_, and the tweet button
    // could then take down just the newer of the two.
    if (dialogLayer_) {
        engine::log("ダイアログ二重表示");
        return;
    }
    app::DialogParts dialog = app::openDialog(this, 4, kTagDialog);
    dialogLayer_ = dialog.layer;
    const engine::Size size = dialog.board->contentSize();

    auto* text = engine::Label::createWithSystemFont(message, app::kTextFont, 26);
    text->setColor({0, 0, 0});
    text->setPosition(size.width * 0.5f, size.height * 0.65f);
    dialog.board->addChild(text, 4);

    auto* close = engine::MenuItemImage::create("button_close_off.png", "button_close_on.png",
                                                [this](engine::Ref* s) { buttonBackCallback(s); });
    // Two buttons stand at a quarter and three quarters of the board, a lone one in the middle: on
    // a board 400 wide that is 100 and 300, or 200.
    if (withTweet) {
        auto* tweet =
            engine::MenuItemImage::create("button_twitter_off.png", "button_twitter_on.png",
                                          [this](engine::Ref* s) { buttonTweetCallback(s); });
        tweet->setPosition(size.width * 0.25f, size.height * 0.25f);
        close->setPosition(size.width * 0.75f, size.height * 0.25f);
        dialogMenu = engine::Menu::createWith(tweet, close);
    } else {
        close->setPosition(size.width * 0.5f, size.height * 0.25f);
        dialogMenu = engine::Menu::createWith(close);
    }
    dialogMenu->setPosition(0, 0);
    dialog.board->addChild(dialogMenu);
}

void SSScene::buttonTweetCallback(engine::Ref*) {
    if (!dialogLayer_)
        return;
    // The capture must show the sheet alone, so the dialog goes before it is
    // taken again.
    engine::RefPtr<engine::Node> keep(dialogLayer_);
    // The tapped button lies inside this layer. The reference in keep holds the layer until the
    // method returns, so removing it does not destroy the button whose callback is running.
    dialogLayer_->removeFromParent();
    // showDialog takes a non-null dialogLayer_ for an open dialog, so without this reset the
    // answer to a later sign-in would show nothing.
    dialogLayer_ = nullptr;
    dialogMenu = nullptr;
    screanshot(0);
}

}  // namespace share
