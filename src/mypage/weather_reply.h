#pragma once

#include <string>

// The weather service's reply and the hour-long cache of it in the store.
namespace mypage {

// The fields of a current-weather reply that the backdrop and the header use.
struct WeatherReply {
    int id = 0;  // condition code of the first `weather` entry
    std::string main;
    std::string icon;
    std::string location;  // `name`
    int windSpeed = 0;     // `wind.speed`, truncated
};

struct WeatherReplyResult {
    bool ok = false;
    WeatherReply reply;
    std::string logLine;  // why the reply was not used, when !ok
};

// Reads a reply; anything that lacks one of the fields or has it in another type fails, so
// nothing half-read is ever stored.
WeatherReplyResult parseWeatherReply(const std::string& body);

// The six cache keys, written together with one flush; `now` becomes the reply's time.
void storeWeatherReply(const WeatherReply& reply, double now);

// What the store holds of the last reply, with each reader's default.
struct StoredWeather {
    WeatherReply reply;
    double recordTime = 0;
};
StoredWeather readStoredWeather();

// What entering My Page does with the cache.
enum class WeatherCacheUse {
    Reuse,    // a reply at most an hour old: show it
    Request,  // none, older, or stamped in the future (the clock went back): ask for the location
    Invalid,  // recent but unusable: log "天気データ取得エラー" and keep the layers
};
inline constexpr int kWeatherCacheSeconds = 3600;
WeatherCacheUse weatherCacheUse(const StoredWeather& stored, double now);

}  // namespace mypage
