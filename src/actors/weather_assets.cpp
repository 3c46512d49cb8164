#include "actors/weather_assets.h"

#include "engine/log.h"

namespace actors {

std::string weatherPicture(WeatherType kind) {
    switch (kind) {
        case WeatherRoom:
            return "bg_anim/bg_room.jpg";
        case WeatherFine:
            return "bg_anim/bg_fine.jpg";
        case WeatherRain:
        case WeatherSnow:
        case WeatherTyphoon:
        case WeatherHail: {
            const std::string folder = weatherFolder(kind);
            return "bg_anim/" + folder + "/" + folder + "_bg.jpg";
        }
    }
    return {};
}

std::string weatherFolder(WeatherType kind) {
    switch (kind) {
        case WeatherRain:
            return "rain";
        case WeatherSnow:
            return "snow";
        case WeatherTyphoon:
            return "typhoon";
        case WeatherHail:
            return "hail";
        case WeatherRoom:
        case WeatherFine:
            break;
    }
    return {};
}

std::vector<std::string> weatherSkeletons(WeatherType kind) {
    switch (kind) {
        case WeatherRain:
            return {"rain_bg_splash", "rain_bg1", "rain_bg2"};
        case WeatherSnow:
            return {"snow_bg1", "snow_bg2"};
        case WeatherTyphoon:
            return {"typhoon_bg_splash", "typhoon_thunder", "typhoon_bg1", "typhoon_bg2"};
        case WeatherHail:
            return {"hail_bg1", "hail_bg2"};
        case WeatherRoom:
        case WeatherFine:
            break;
    }
    return {};
}

std::string weatherSkeletonJson(WeatherType kind, const std::string& name) {
    return engine::stringFormat("bg_anim/%s/%s/%s.json", weatherFolder(kind).c_str(), name.c_str(),
                                name.c_str());
}

std::string weatherSkeletonAtlas(WeatherType kind, const std::string& name) {
    return engine::stringFormat("bg_anim/%s/%s/%s.atlas", weatherFolder(kind).c_str(), name.c_str(),
                                name.c_str());
}

std::string weatherOverlay(WeatherType kind) {
    const std::string folder = weatherFolder(kind);
    if (folder.empty())
        return {};
    return engine::stringFormat("bg_anim/%s/front_%s/front_%s.lwf", folder.c_str(), folder.c_str(),
                                folder.c_str());
}

}  // namespace actors
