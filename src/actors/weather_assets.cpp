/*
 * Maps a weather kind to the file names of its picture, skeletons and overlay. weatherFolder is
 * the base for kinds 2 to 5: the other path builders insert its result, so renaming a folder there
 * moves all of that kind's files. The switches name all six kinds and have no default, and numbers
 * outside them drop to the empty return at the end.
 */
#include "actors/weather_assets.h"

#include "engine/log.h"

namespace actors {

std::string weatherPicture(WeatherType kind) {
    switch (kind) {
        case WeatherType::Room:
            return "bg_anim/bg_room.jpg";
        case WeatherType::Fine:
            return "bg_anim/bg_fine.jpg";
        case WeatherType::Rain:
        case WeatherType::Snow:
        case WeatherType::Typhoon:
        case WeatherType::Hail: {
            // Rain gives "bg_anim/rain/rain_bg.jpg".
            const std::string folder = weatherFolder(kind);
            return "bg_anim/" + folder + "/" + folder + "_bg.jpg";
        }
    }
    return {};
}

std::string weatherFolder(WeatherType kind) {
    switch (kind) {
        case WeatherType::Rain:
            return "rain";
        case WeatherType::Snow:
            return "snow";
        case WeatherType::Typhoon:
            return "typhoon";
        case WeatherType::Hail:
            return "hail";
        case WeatherType::Room:
        case WeatherType::Fine:
            break;
    }
    return {};
}

// Each name also serves as a folder, a file name and an animation name, so a new entry needs
// assets that match in all three.
std::vector<std::string> weatherSkeletons(WeatherType kind) {
    switch (kind) {
        case WeatherType::Rain:
            return {"rain_bg_splash", "rain_bg1", "rain_bg2"};
        case WeatherType::Snow:
            return {"snow_bg1", "snow_bg2"};
        case WeatherType::Typhoon:
            return {"typhoon_bg_splash", "typhoon_thunder", "typhoon_bg1", "typhoon_bg2"};
        case WeatherType::Hail:
            return {"hail_bg1", "hail_bg2"};
        case WeatherType::Room:
        case WeatherType::Fine:
            break;
    }
    return {};
}

// Snow with "snow_bg1" gives "bg_anim/snow/snow_bg1/snow_bg1.json". Meant for names from
// weatherSkeletons, which lists none for kinds without a folder.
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
    // Without this check, Room would yield "bg_anim//front_/front_.lwf" instead of an empty name.
    if (folder.empty())
        return {};
    return engine::stringFormat("bg_anim/%s/front_%s/front_%s.lwf", folder.c_str(), folder.c_str(),
                                folder.c_str());
}

}  // namespace actors
