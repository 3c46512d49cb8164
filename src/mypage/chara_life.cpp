// The dog on My Page: its actor, the touch area that follows it, the bark and reaction, the
// overtime scenes with the album unlocks and the daily rare draw, and the paw button.
#include <cmath>

#include "actors/chara.h"
#include "app/network_check.h"
#include "app/store_keys.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/log.h"
#include "engine/store.h"
#include "mypage/dog_life_rules.h"
#include "mypage/my_page_scene.h"

namespace mypage {
namespace {
// The paw button lies above the dog and its touch area, which share one depth.
constexpr int kCharaZ = 3;
constexpr int kPawZ = 5;
constexpr int kWalking = 1;
constexpr int kReacting = 2;
constexpr float kPawButtonY = 289;
constexpr float kPawButtonScale = 0.8f;
constexpr float kPawButtonDelay = 1.0f;
// This picture is never seen; its size sets how large the touchable area is.
constexpr const char* kTouchArea = "chara.png";
constexpr const char* kFirstBark = "sound/dog_cry_01.mp3";
constexpr const char* kSecondBark = "sound/dog_cry_03.mp3";
constexpr const char* kEnjoying = "charaEnjoying";

bool soundOn() {
    return engine::Store::shared().getBool(app::keys::kSeFlag, true);
}

// Fractions of the position are cut off, so a dog at x 123.7 is rebuilt at 123.
actors::Chara* makeChara(actors::CharaType look, int animType, int direction, engine::Vec2 at) {
    return actors::Chara::create(look, animType, direction, static_cast<int>(at.x),
                                 static_cast<int>(at.y));
}
}  // namespace

// The dog on screen decides; the stored setting counts only while there is none. A setting changed
// in the meantime therefore does not affect a dog already shown.
actors::CharaType MyPageScene::currentLook() const {
    if (auto* chara = getChildByTag<actors::Chara>(kCharaTag))
        return chara->getCharaType();
    return shownLook(engine::Store::shared().getInt(app::keys::kSettingChara,
                                                    app::keys::defaults::kSettingChara));
}

// The first build takes the look from the store, always walks, and sets up the frame update and
// the touch area once. Later calls swap the actor for one with the same look and the current
// animType, back at the home position.
void MyPageScene::createChara(bool first) {
    const engine::Vec2 origin = engine::Director::shared().visibleOrigin();
    // Whole coordinates: in a 640 x 1136 area at origin (0, 0) the home is (320, 454), cut from
    // 454.4.
    const engine::Vec2 home{std::trunc(origin.x + visibleSize.width * 0.5f),
                            std::trunc(origin.y + visibleSize.height * 0.4f)};
    if (first) {
        const actors::CharaType look = shownLook(engine::Store::shared().getInt(
            app::keys::kSettingChara, app::keys::defaults::kSettingChara));
        auto* chara = makeChara(look, kWalking, 1, home);
        addChild(chara, kCharaZ, kCharaTag);
        scheduleUpdate();
        charaTouchListener(chara);
        return;
    }
    auto* old = getChildByTag<actors::Chara>(kCharaTag);
    if (!old)
        return;
    // The new actor is made before the old one is removed, because its look is read from the old
    // one.
    auto* chara = makeChara(old->getCharaType(), animType, 1, home);
    old->removeFromParent();
    // The touch area stays: it follows whichever actor holds the tag.
    addChild(chara, kCharaZ, kCharaTag);
}

void MyPageScene::charaTouchListener(actors::Chara* chara) {
    auto* area = engine::Sprite::create(kTouchArea);
    area->setPosition(chara->position());
    area->setAnchorPoint({0, 0});
    // The area is invisible but still works, since charaTouched tests its bounding box and not its
    // opacity.
    area->setOpacity(0);
    addChild(area, kCharaZ, kCharaTouchAreaTag);

    auto* listener = engine::TouchListener::create();
    listener->swallowTouches = true;
    listener->onBegan = [this](engine::Touch& touch) { return charaTouched(touch.location); };
    engine::EventDispatcher::shared().addTouchListener(listener, area);
}

// Returns false only for a touch outside the area or when there is no area; a touch inside is
// claimed even if the dog does not react.
bool MyPageScene::charaTouched(engine::Vec2 location) {
    engine::Node* area = getChildByTag(kCharaTouchAreaTag);
    // The area is a child of this scene, so its box is in the scene's coordinates and the touch
    // must be converted to them first.
    if (!area || !area->boundingBox().contains(convertToNodeSpace(location)))
        return false;
    engine::log("タグは%dです", area->tag());

    // Only the walking dog reacts; a dog already reacting or in a scene lets the touch go by.
    auto* chara = getChildByTag<actors::Chara>(kCharaTag);
    if (!chara || chara->getAnimType() != kWalking)
        return true;
    const engine::Vec2 pos = chara->getPos();
    // Kept for charaEnjoying, which puts the walking dog back here and not at the shifted position
    // of the reaction.
    posX = pos.x;
    posY = pos.y;
    const int direction = chara->getDirection();
    // The reaction does not change the member animType, so the overtime rules go on comparing with
    // the state from before the touch.
    auto* reaction = makeChara(chara->getCharaType(), kReacting, direction,
                               reactionPosition(posX, posY, direction));
    chara->removeFromParent();
    addChild(reaction, kCharaZ, kCharaTag);

    if (soundOn()) {
        auto& audio = engine::AudioEngine::shared();
        const int id = audio.play(kFirstBark, false, 1.0f);
        // The bark can outlast the scene, so the callback holds it weakly and skips the second
        // bark once it is gone.
        engine::WeakRef<MyPageScene> self(this);
        audio.setFinishCallback(id, [self](int finished, const std::string& file) {
            if (MyPageScene* scene = self.get())
                scene->seFinishCallBack(finished, file);
        });
    }
    scheduleOnce([this](float dt) { charaEnjoying(dt); }, kEnjoying, kReactionSeconds);
    return true;
}

// The flag is read again here, so sound switched off during the first bark silences the second.
void MyPageScene::seFinishCallBack(int, const std::string&) {
    if (soundOn())
        engine::AudioEngine::shared().play(kSecondBark, false, 1.0f);
}

void MyPageScene::charaEnjoying(float) {
    auto* old = getChildByTag<actors::Chara>(kCharaTag);
    if (!old)
        return;
    auto* chara = makeChara(old->getCharaType(), kWalking, old->getDirection(), {posX, posY});
    // The reaction actor goes on the next frame; untagged now, so nothing takes it for the dog.
    old->setTag(engine::kNoTag);
    // Held weakly because something else may have removed the actor before the action runs.
    engine::WeakRef<actors::Chara> leaving(old);
    runAction(
        engine::Sequence::create(engine::DelayTime::create(0), engine::CallFunc::create([leaving] {
                                     if (actors::Chara* c = leaving.get())
                                         c->removeFromParent();
                                 })));
    addChild(chara, kCharaZ, kCharaTag);
}

// Runs at each tick of the overtime count, after diffMinutes is updated. On most ticks the rules
// may ask for no rebuild, and then nothing changes.
void MyPageScene::overtimeScene() {
    const actors::WeatherType weather = frontWeatherKind();
    const actors::CharaType look = currentLook();
    const OvertimeStep step = overtimeStep(diffMinutes, animType, weather, look, rare_);
    if (!step.rebuild)
        return;
    // Has to be set before createChara(false), which builds the new actor from this member.
    animType = step.animType;
    if (step.unlock)
        unlockScene(look, weather, animType);
    createChara(false);
}

// Calls itself again through the timer until no wait is left, then checks the network, and shows
// the button one second later. The wait is worked out anew each time, so a timer that fires early
// only leads to another one.
void MyPageScene::viewButtonNikukyu(float) {
    if (const auto wait = pawButtonWait()) {
        scheduleOnce([this](float dt) { viewButtonNikukyu(dt); }, kPawButtonTimer,
                     static_cast<float>(*wait));
        return;
    }
    if (!app::checkNetwork(false, "")) {
        pawButtonOffline_ = true;
        return;
    }
    runAction(engine::Sequence::create(engine::DelayTime::create(kPawButtonDelay),
                                       engine::CallFunc::create([this] { showPawButton(); })));
}

void MyPageScene::pawButtonAfterBackground() {
    // A talk under way keeps its button; one already shown needs nothing. With no reachable
    // server the button waits for the next build of My Page, not for the next return.
    if (pawButtonOffline_ || talkBusy() || getChildByTag(kPawMenuTag))
        return;
    // Drops the timer set before the app went to the background; the call below works out the
    // remaining wait afresh, and only one timer is ever pending.
    unschedule(kPawButtonTimer);
    viewButtonNikukyu(0);
}

void MyPageScene::showPawButton() {
    // One paw button at a time, whichever call made it due.
    if (getChildByTag(kPawMenuTag))
        return;
    talkButtonReady = 1;
    const engine::Vec2 origin = engine::Director::shared().visibleOrigin();
    auto* item =
        engine::MenuItemImage::create("button_nikukyu_off.png", "button_nikukyu_on.png",
                                      [this](engine::Ref* sender) { buttonTalkCallback(sender); });
    item->setPosition(origin.x + visibleSize.width * 0.5f, kPawButtonY);
    item->setScale(kPawButtonScale);
    auto* menu = engine::Menu::createWith(item);
    menu->setPosition(0, 0);
    // The tag is how showPawButton and pawButtonAfterBackground know that a button is already
    // there.
    addChild(menu, kPawZ, kPawMenuTag);
}

}  // namespace mypage
