/*
 * Holds the overrides that change what the services reply, all guarded by one mutex. Setters store
 * a value under the lock and getters hand back a copy, so a caller never keeps a reference into
 * guarded state. Each getter locks on its own: two getters called in turn may see the state before
 * and after a change.
 */
#include "services/switches.h"

#include <cmath>

#include "services/config_document.h"
#include "services/paths.h"

namespace services {

// Compares the whole text, letter case included. The path setters call this before locking, since
// it reads nothing the mutex guards.
bool isServedPath(const std::string& path) {
    for (const char* served : {paths::kDate, paths::kConfig, paths::kTalkCount, paths::kTalkSelect,
                               paths::kTalkSelectSecond, paths::kWeather})
        if (path == served)
            return true;
    return false;
}

bool Switches::failPath(const std::string& path) {
    if (!isServedPath(path))
        return false;
    std::lock_guard lock(mutex_);
    // Assigning through the index adds the entry or replaces it, so a path has one switch at most
    // and a raw body set earlier is dropped.
    paths_[path] = PathSwitch{PathMode::Fail, {}};
    return true;
}

bool Switches::rawPath(const std::string& path, std::string body) {
    if (!isServedPath(path))
        return false;
    std::lock_guard lock(mutex_);
    paths_[path] = PathSwitch{PathMode::Raw, std::move(body)};
    return true;
}

bool Switches::okPath(const std::string& path) {
    if (!isServedPath(path))
        return false;
    std::lock_guard lock(mutex_);
    // Having no entry is what normal means, so this also succeeds for a path that was never
    // switched.
    paths_.erase(path);
    return true;
}

Switches::PathSwitch Switches::pathSwitch(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = paths_.find(path);
    return it == paths_.end() ? PathSwitch{} : it->second;
}

bool Switches::setConfigField(const std::string& field, double number) {
    // NaN and the infinities are refused here, before the map is touched, so a value set earlier
    // for the field stays.
    if (!isConfigNumericField(field) || !std::isfinite(number))
        return false;
    std::lock_guard lock(mutex_);
    configFields_[field] = number;
    return true;
}

void Switches::clearConfigFields() {
    std::lock_guard lock(mutex_);
    configFields_.clear();
}

std::map<std::string, double> Switches::configFields() const {
    std::lock_guard lock(mutex_);
    return configFields_;
}

void Switches::setTalkCount(int count) {
    std::lock_guard lock(mutex_);
    // The optional keeps a count of 0 apart from no override; an empty document likewise still
    // counts as set.
    talkCount_ = count;
}

void Switches::setTalkDocument(std::string document) {
    std::lock_guard lock(mutex_);
    talkDocument_ = std::move(document);
}

void Switches::resetTalk() {
    std::lock_guard lock(mutex_);
    talkCount_.reset();
    talkDocument_.reset();
}

std::optional<int> Switches::talkCount() const {
    std::lock_guard lock(mutex_);
    return talkCount_;
}

std::optional<std::string> Switches::talkDocument() const {
    std::lock_guard lock(mutex_);
    return talkDocument_;
}

// Leaves the placed conditions alone, and those still win at their own places.
void Switches::setWeather(WeatherCondition condition) {
    std::lock_guard lock(mutex_);
    weather_ = std::move(condition);
}

void Switches::setWeatherAt(double lat, double lon, WeatherCondition condition) {
    std::lock_guard lock(mutex_);
    // Appended without looking for an earlier entry at the same place; weatherAt lets the newer
    // one win.
    placedWeather_.push_back({lat, lon, std::move(condition)});
}

void Switches::resetWeather() {
    std::lock_guard lock(mutex_);
    weather_ = WeatherCondition{};
    placedWeather_.clear();
}

WeatherCondition Switches::weatherAt(double lat, double lon) const {
    // Coordinates arrive printed with six decimals from a float, so an exact match would miss.
    constexpr double kTolerance = 0.01;
    std::lock_guard lock(mutex_);
    // Searches from the newest entry back. Latitude and longitude are tested separately, so the
    // match area is a square: a place set at 35.68 matches 35.675 (0.005 off) but not 35.70 (0.02
    // off). With no match the general condition applies.
    for (auto it = placedWeather_.rbegin(); it != placedWeather_.rend(); ++it)
        if (std::fabs(it->lat - lat) <= kTolerance && std::fabs(it->lon - lon) <= kTolerance)
            return it->condition;
    return weather_;
}

void Switches::setWeatherKey(std::optional<std::string> key) {
    std::lock_guard lock(mutex_);
    weatherKey_ = std::move(key);
}

std::optional<std::string> Switches::weatherKey() const {
    std::lock_guard lock(mutex_);
    return weatherKey_;
}

void Switches::setDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    // A negative delay is stored as zero.
    delay_ = delay < std::chrono::milliseconds::zero() ? std::chrono::milliseconds::zero() : delay;
}

std::chrono::milliseconds Switches::delay() const {
    std::lock_guard lock(mutex_);
    return delay_;
}

void Switches::reset() {
    // One lock covers the whole reset, so no getter sees it half done. Calling resetTalk() or
    // resetWeather() from here would lock the mutex twice on one thread, which std::mutex does not
    // allow; a new switch must therefore be cleared here as well.
    std::lock_guard lock(mutex_);
    paths_.clear();
    configFields_.clear();
    talkCount_.reset();
    talkDocument_.reset();
    weather_ = WeatherCondition{};
    placedWeather_.clear();
    weatherKey_.reset();
    delay_ = std::chrono::milliseconds::zero();
}

}  // namespace services
