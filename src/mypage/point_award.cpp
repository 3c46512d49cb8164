// Bone points on My Page: the celebration, the tweet reward and the answers of a tweet.
#include "app/bone_award.h"
#include "app/store_keys.h"
#include "engine/log.h"
#include "engine/saturating.h"
#include "engine/store.h"
#include "mypage/my_page_scene.h"

namespace mypage {
namespace {
constexpr int kAwardZ = 9;
constexpr const char* kAwardDelay = "pointAnimAfterTweet";
}  // namespace

void MyPageScene::storePoints() {
    if (auto* label = header()->getChildByTag<engine::Label>(kPointLabelTag))
        label->setString(engine::stringFormat("%d", pointBone));
    auto& store = engine::Store::shared();
    store.setInt(app::keys::kPointBone, pointBone);
    store.flush();
}

void MyPageScene::getPointAnim() {
    engine::log("MyPageScene:%s", "getPointAnim");
    // The scene keeps the menu bar itself: a celebration may end while a dialog is still open,
    // and a dialog may close while a celebration runs; the bar comes back when neither is left.
    ++awardsRunning_;
    menuLayer->setTouchFlag(false);
    engine::WeakRef<MyPageScene> self(this);
    app::playBoneAward(this, addPoint, {kAwardZ, kPointLabelTag, nullptr, [self] {
                                            MyPageScene* scene = self.get();
                                            if (!scene)
                                                return;
                                            --scene->awardsRunning_;
                                            scene->giveMenuBarBack();
                                        }});
}

void MyPageScene::giveMenuBarBack() {
    menuLayer->setTouchFlag(!isDialog && awardsRunning_ == 0 && !talkBusy());
}

void MyPageScene::getPointBoneTwitter() {
    engine::log("MyPageScene:%s", "getPointBoneTwitter");
    addPoint = app::tweetReward(engine::Store::shared().getInt(
        app::keys::pointRangeTwitter(1), app::keys::defaults::pointRangeTwitter(1)));
    pointBone = engine::saturatingAdd(pointBone, addPoint);
    storePoints();
}

void MyPageScene::onSuccessTwitter() {
    engine::log("MyPageScene:%s", "onSuccessTwitter");
    postGate_.answered();
    dialogClockoutClosed2();
    getPointBoneTwitter();
    scheduleOnce([this](float) { getPointAnim(); }, kAwardDelay, 0.5f);
}

void MyPageScene::onFailTwitter() {
    engine::log("MyPageScene:%s", "onFailTwitter");
    postGate_.answered();
}

void MyPageScene::onSuccessAuth() {
    engine::log("MyPageScene:%s", "onSuccessAuth");
    postGate_.answered();
}

void MyPageScene::onFailAuth() {
    engine::log("MyPageScene:%s", "onFailAuth");
    postGate_.answered();
}

}  // namespace mypage
