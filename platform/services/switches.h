#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "services/weather_reply_document.h"

namespace services {

// The knobs tests and the headless runner turn while the services run. Every method may be
// called from any thread; the request threads read a consistent copy.
class Switches {
  public:
    enum class PathMode { Normal, Fail, Raw };
    struct PathSwitch {
        PathMode mode = PathMode::Normal;
        std::string body;  // the exact reply body in Raw mode
    };

    // Requests for a served path answer 500, or 200 with exactly `body`, or normally again. Each
    // call replaces the path's previous switch. False for a path the services do not serve.
    bool failPath(const std::string& path);
    bool rawPath(const std::string& path, std::string body);
    bool okPath(const std::string& path);
    PathSwitch pathSwitch(const std::string& path) const;

    // The configuration document is served with this numeric member set to `number` (several
    // members may be set). False for an unknown member or a number JSON cannot carry.
    bool setConfigField(const std::string& field, double number);
    void clearConfigFields();
    std::map<std::string, double> configFields() const;

    // The talk count path answers `count` whatever the content holds; every talk document request
    // (both talk paths) answers `document` verbatim. resetTalk() serves the content again.
    void setTalkCount(int count);
    void setTalkDocument(std::string document);
    void resetTalk();
    std::optional<int> talkCount() const;
    std::optional<std::string> talkDocument() const;

    // The condition reported everywhere, and conditions for single places (matched to within
    // 0.01 degrees, the latest set first). resetWeather() restores 800, 3.0, "Tokyo" everywhere.
    void setWeather(WeatherCondition condition);
    void setWeatherAt(double lat, double lon, WeatherCondition condition);
    void resetWeather();
    WeatherCondition weatherAt(double lat, double lon) const;

    // When set, the weather service accepts only this application key (others answer 401);
    // unset, any well-formed key is accepted.
    void setWeatherKey(std::optional<std::string> key);
    std::optional<std::string> weatherKey() const;

    // Every reply waits this long before it is sent (0: answer at once).
    void setDelay(std::chrono::milliseconds delay);
    std::chrono::milliseconds delay() const;

    // Everything back to normal.
    void reset();

  private:
    struct PlacedWeather {
        double lat;
        double lon;
        WeatherCondition condition;
    };

    mutable std::mutex mutex_;
    std::map<std::string, PathSwitch> paths_;
    std::map<std::string, double> configFields_;
    std::optional<int> talkCount_;
    std::optional<std::string> talkDocument_;
    WeatherCondition weather_;
    std::vector<PlacedWeather> placedWeather_;
    std::optional<std::string> weatherKey_;
    std::chrono::milliseconds delay_{0};
};

// Whether `path` is one of the paths the services answer.
bool isServedPath(const std::string& path);

}  // namespace services
