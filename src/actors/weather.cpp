/*
 * Builds the scenery of one weather kind as either a back or a front layer. The factory picks
 * init2 for the back and init for the front, and both measure the screen through takeScreen before
 * placing anything. The back layer adds its picture first and its skeletons after it, so they draw
 * over it. The front layer gets an overlay or a hidden picture, and an unknown kind leaves either
 * layer empty.
 */
#include "actors/weather.h"

#include "actors/weather_assets.h"
#include "engine/director.h"
#include "engine/sprite.h"
#include "lwf/lwf_node.h"
#include "spine/skeleton_animation.h"

namespace actors {

namespace {
// Relies on the enum running without gaps from Room (0) to Hail (5); a cast number such as 6 can
// arrive here.
bool isKnownKind(WeatherType kind) {
    return kind >= WeatherType::Room && kind <= WeatherType::Hail;
}
}  // namespace

Weather* Weather::create(WeatherType type, bool isFront) {
    auto* weather = engine::autoreleased(new Weather(type, isFront));
    if (isFront)
        weather->init();
    else
        weather->init2();
    return weather;
}

void Weather::takeScreen() {
    auto& director = engine::Director::shared();
    winSize_ = director.winSize();
    visibleOrigin_ = director.visibleOrigin();
}

bool Weather::init2() {
    takeScreen();
    // Stops before the picture lookup, which has no file name for an unknown kind.
    if (!isKnownKind(weatherType_))
        return true;
    const float ox = visibleOrigin_.x, oy = visibleOrigin_.y;
    // The typhoon's picture is centred on the visible area; the others on the window's middle.
    const float pictureY =
        weatherType_ == WeatherType::Typhoon ? oy + 0.5f * winSize_.height : 0.5f * winSize_.height;
    auto* picture = engine::Sprite::create(weatherPicture(weatherType_));
    picture->setPosition(ox + 0.5f * winSize_.width, pictureY);
    addChild(picture);
    // Room and Fine have no skeletons, so this loop is skipped for them.
    for (const auto& name : weatherSkeletons(weatherType_)) {
        auto* skeleton =
            spine::SkeletonAnimation::create(weatherSkeletonJson(weatherType_, name),
                                             weatherSkeletonAtlas(weatherType_, name), 1.0f);
        skeleton->setPosition(ox + 0.5f * winSize_.width, oy + 0.5f * winSize_.height);
        // The skeleton's name doubles as its animation's name, so both must match in the asset.
        skeleton->setAnimation(0, name, true);
        addChild(skeleton);
    }
    return true;
}

bool Weather::init() {
    takeScreen();
    const float ox = visibleOrigin_.x, oy = visibleOrigin_.y;
    // Without a default branch, an unknown kind passes through and adds nothing.
    switch (weatherType_) {
        case WeatherType::Room:
        case WeatherType::Fine: {
            // The pair stays symmetrical, but indoors and in fine weather nothing falls in front.
            auto* picture = engine::Sprite::create(weatherPicture(weatherType_));
            picture->setPosition(ox + 0.5f * winSize_.width, 0.5f * winSize_.height);
            addChild(picture);
            picture->setVisible(false);
            break;
        }
        case WeatherType::Rain:
        case WeatherType::Snow:
        case WeatherType::Typhoon:
        case WeatherType::Hail: {
            auto* overlay = lwf::LWFNode::create(weatherOverlay(weatherType_));
            // Anchored at the visible origin's x and a full window height from its y, unlike the
            // centred pictures.
            overlay->setPosition(ox, oy + winSize_.height);
            addChild(overlay);
            break;
        }
    }
    return true;
}

}  // namespace actors
