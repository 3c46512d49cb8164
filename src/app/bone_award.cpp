/*
 * Shows earned points on a board that pops up and shrinks away, and draws the random reward of a
 * tweet. playBoneAward builds the board and its children at once, then lets the scene wait 0.5 s
 * before the board starts the celebration sequence. That sequence ends by showing the ad,
 * unlocking the menu bar and calling the caller's function. Weak references carry the board and
 * the bar across the delays, as either may be gone by then.
 */
#include "app/bone_award.h"

#include "ads/ad_networks.h"
#include "app/settings.h"
#include "app/store_keys.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/store.h"
#include "spine/skeleton_animation.h"

namespace app {
namespace {
// The flag is read at each call, so switching effects off midway silences the next sound. A flag
// never stored counts as on.
void playEffect(const char* file) {
    if (engine::Store::shared().getBool(app::keys::kSeFlag, true))
        engine::AudioEngine::shared().play(file, false, 1.0f);
}

engine::FiniteTimeAction* call(std::function<void()> fn) {
    return engine::CallFunc::create(std::move(fn));
}

// Pop in, hold 2 s with the two sounds, shrink away, then the ad.
engine::Action* celebration(engine::WeakRef<app::MenuLayer> bar, std::function<void()> finished) {
    // The steps last 0.3 + 0.5 + 2.0 + 0.5 + 0.7 = 4.0 s. With the 0.5 s wait in playBoneAward
    // this makes kBoneAwardSeconds, so change them together.
    return engine::Sequence::create(
        engine::DelayTime::create(0.3f),
        engine::EaseBackOut::create(
            engine::EaseOut::create(engine::ScaleTo::create(0.5f, 1.0f), 1.0f)),
        call([] { playEffect("sound/b_114.mp3"); }), engine::DelayTime::create(2.0f),
        call([] { playEffect("sound/pui.mp3"); }),
        engine::EaseBackIn::create(
            engine::EaseIn::create(engine::ScaleTo::create(0.5f, 0.0f), 1.0f)),
        engine::DelayTime::create(0.7f), call([bar, finished] {
            // The caller's function comes after the ad and the bar because it may leave the scene.
            ads::AdNetworks::shared().showImobileSpot(app::Settings::shared().imobileSpotId());
            if (app::MenuLayer* menu = bar.get())
                menu->setTouchFlag(true);
            if (finished)
                finished();
        }));
}
}  // namespace

engine::Sprite* playBoneAward(engine::Node* scene, int points, const BoneAwardStyle& style) {
    engine::WeakRef<app::MenuLayer> bar(style.menuLayer);
    // With the flag off the bar refuses its buttons, so a tap there cannot leave the scene and cut
    // the celebration short.
    if (style.menuLayer)
        style.menuLayer->setTouchFlag(false);

    const auto& director = engine::Director::shared();
    const engine::Vec2 origin = director.visibleOrigin();
    const engine::Size visible = director.visibleSize();
    auto* container = engine::Sprite::create("dialog_dog_01.png");
    container->setPosition(origin.x + visible.width * 0.5f, origin.y + visible.height * 0.545f);
    // Scaling the board scales its children too, so bone, text and number grow as one.
    container->setScale(0.01f);
    // The board itself stays invisible; only its children are drawn.
    container->setOpacity(0);
    scene->addChild(container, style.z);
    const engine::Size size = container->contentSize();

    auto* bone = spine::SkeletonAnimation::create("bone_point/bone_point.json",
                                                  "bone_point/bone_point.atlas", 1.0f);
    bone->setPosition(size.width * 0.5f, size.height * 0.5f);
    bone->setAnimation(0, "bone_point", true);
    container->addChild(bone);

    auto* text = engine::Sprite::create("text_bone_point.png");
    // Anchored at the left edge, so the text's x is also the line where the number has to end.
    text->setAnchorPoint({0, 0.5f});
    text->setPosition(size.width * 0.225f, size.height * 0.765f);
    container->addChild(text);

    // Right-aligned against the text picture whatever the number of digits.
    auto* number = engine::Label::createWithBMFont(
        "number_point_bone.fnt", engine::stringFormat("%d", points), engine::TextHAlign::Left);
    number->setAnchorPoint({0, 0.5f});
    const engine::Size numberSize = number->contentSize();
    // On a board 600 wide the text starts at x = 135; a number 40 wide then starts at 95 and ends
    // at 135.
    number->setPosition(text->positionX() - numberSize.width,
                        text->positionY() + numberSize.height / 3);
    container->addChild(number, 0, style.labelTag);

    engine::WeakRef<engine::Sprite> board(container);
    // Copied because the style is only a reference and may be gone when the delayed step runs.
    std::function<void()> finished = style.finished;
    scene->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.5f), call([board, bar, finished] {
                                     if (engine::Sprite* c = board.get())
                                         c->runAction(celebration(bar, finished));
                                 })));
    return container;
}

int tweetReward(int range) {
    // Keeps zero and negative ranges away from the remainder below: 0 gives 0 and -3 gives -1.
    if (range < 1)
        return range / 2;
    // For a range of 5, a draw of 7 leaves 2 and pays 3 points.
    return static_cast<int>(engine::Random::shared().next() % static_cast<uint32_t>(range)) + 1;
}

}  // namespace app
