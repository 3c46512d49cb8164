#include "actors/weather.h"

#include "actors/weather_assets.h"
#include "engine/director.h"
#include "engine/sprite.h"
#include "lwf/lwf_node.h"
#include "spine/skeleton_animation.h"

namespace actors {

namespace {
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
    winSize = director.winSize();
    visibleOrigin = director.visibleOrigin();
}

bool Weather::init2() {
    takeScreen();
    if (!isKnownKind(weatherType))
        return true;
    const float ox = visibleOrigin.x, oy = visibleOrigin.y;
    // The typhoon's picture is centred on the visible area; the others on the window's middle.
    const float pictureY =
        weatherType == WeatherType::Typhoon ? oy + 0.5f * winSize.height : 0.5f * winSize.height;
    auto* picture = engine::Sprite::create(weatherPicture(weatherType));
    picture->setPosition(ox + 0.5f * winSize.width, pictureY);
    addChild(picture);
    for (const auto& name : weatherSkeletons(weatherType)) {
        auto* skeleton = spine::SkeletonAnimation::create(
            weatherSkeletonJson(weatherType, name), weatherSkeletonAtlas(weatherType, name), 1.0f);
        skeleton->setPosition(ox + 0.5f * winSize.width, oy + 0.5f * winSize.height);
        skeleton->setAnimation(0, name, true);
        addChild(skeleton);
    }
    return true;
}

bool Weather::init() {
    takeScreen();
    const float ox = visibleOrigin.x, oy = visibleOrigin.y;
    switch (weatherType) {
        case WeatherType::Room:
        case WeatherType::Fine: {
            // The pair stays symmetrical, but indoors and in fine weather nothing falls in front.
            auto* picture = engine::Sprite::create(weatherPicture(weatherType));
            picture->setPosition(ox + 0.5f * winSize.width, 0.5f * winSize.height);
            addChild(picture);
            picture->setVisible(false);
            break;
        }
        case WeatherType::Rain:
        case WeatherType::Snow:
        case WeatherType::Typhoon:
        case WeatherType::Hail: {
            auto* overlay = lwf::LWFNode::create(weatherOverlay(weatherType));
            overlay->setPosition(ox, oy + winSize.height);
            addChild(overlay);
            break;
        }
    }
    return true;
}

}  // namespace actors
