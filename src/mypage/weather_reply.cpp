/*
 * Turns the JSON body of a weather reply into a checked record, keeps that record in the shared
 * store and decides whether the stored copy can still be shown. Parsing gives either a complete
 * reply or a log line with the reason, and leaves the store alone. Writing and reading share the
 * same keys, and the placeholder text that reading falls back on is what the cache decision takes
 * as the sign of an unusable record.
 */
#include "mypage/weather_reply.h"

#include <picojson.h>
#include <optional>

#include "app/store_keys.h"
#include "engine/store.h"
#include "mypage/elapsed_seconds.h"
#include "mypage/json_number.h"

namespace mypage {

namespace keys = app::keys;

namespace {

WeatherReplyResult failure(const std::string& why) {
    WeatherReplyResult result;
    result.logLine = "MyPageScene:callbackHttpRequest ignored the reply: " + why;
    return result;
}

const picojson::value* member(const picojson::object& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &it->second;
}

std::optional<std::string> textMember(const picojson::object& object, const char* name) {
    const auto* value = member(object, name);
    if (!value || !value->is<std::string>())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<int> intMember(const picojson::object& object, const char* name) {
    const auto* value = member(object, name);
    return value ? truncatedInt(*value) : std::nullopt;
}

WeatherReplyResult readWeatherReply(const picojson::object& object) {
    const auto* weather = member(object, "weather");
    // The tests run left to right, so the array type is proved before empty() is asked, and a
    // first element exists before [0] is read.
    if (!weather || !weather->is<picojson::array>() || weather->get<picojson::array>().empty() ||
        !weather->get<picojson::array>()[0].is<picojson::object>())
        return failure("weather is not a list of conditions");
    const auto& condition = weather->get<picojson::array>()[0].get<picojson::object>();
    const auto id = intMember(condition, "id");
    const auto main = textMember(condition, "main");
    const auto icon = textMember(condition, "icon");
    if (!id || !main || !icon)
        return failure("weather[0] lacks a numeric id or the texts main and icon");
    const auto name = textMember(object, "name");
    if (!name)
        return failure("name is not a text");
    const auto* wind = member(object, "wind");
    // A wind that is absent or not an object leaves speed empty, just as an absent speed does, so
    // the one check below covers all these cases.
    const auto speed = wind && wind->is<picojson::object>()
                           ? intMember(wind->get<picojson::object>(), "speed")
                           : std::nullopt;
    if (!speed)
        return failure("wind.speed is not a number in range");

    WeatherReplyResult result;
    result.ok = true;
    // The order must match the declaration of WeatherReply; swapping main, icon and name would
    // still compile, since all three are strings.
    result.reply = {*id, *main, *icon, *name, *speed};
    return result;
}

}  // namespace

WeatherReplyResult parseWeatherReply(const std::string& body) {
    return readJsonObject(body, readWeatherReply, failure);
}

void storeWeatherReply(const WeatherReply& reply, double now) {
    auto& store = engine::Store::shared();
    store.setInt(keys::kWeatherId, reply.id);
    store.setString(keys::kWeatherIcon, reply.icon);
    store.setString(keys::kWeatherMain, reply.main);
    store.setString(keys::kWeatherLocation, reply.location);
    store.setInt(keys::kWindSpeed, reply.windSpeed);
    store.setDouble(keys::kRecordTime1, now);
    store.flush();
}

StoredWeather readStoredWeather() {
    const auto& store = engine::Store::shared();
    const std::string none = keys::defaults::kWeatherText;
    StoredWeather stored;
    stored.reply.id = store.getInt(keys::kWeatherId, 0);
    stored.reply.icon = store.getString(keys::kWeatherIcon, none);
    stored.reply.main = store.getString(keys::kWeatherMain, none);
    stored.reply.location = store.getString(keys::kWeatherLocation, none);
    stored.reply.windSpeed = store.getInt(keys::kWindSpeed, 0);
    stored.recordTime = store.getDouble(keys::kRecordTime1, 0);
    return stored;
}

WeatherCacheUse weatherCacheUse(const StoredWeather& stored, double now) {
    // Both instants are cut to whole seconds, so a reply read back exactly an hour after it was
    // stored still counts as fresh whatever fraction of a second it arrived at.
    const auto elapsed = elapsedWholeSeconds(stored.recordTime, now);
    // An elapsed time of 3600 passes and 3601 does not. Age is judged before content, so the
    // default record time of 0 with a much later now gives Request, not Invalid.
    if (!elapsed || *elapsed < 0 || *elapsed > kWeatherCacheSeconds)
        return WeatherCacheUse::Request;
    const std::string none = keys::defaults::kWeatherText;
    const auto& r = stored.reply;
    // These are the defaults of readStoredWeather, so a key that was never written is caught here.
    // Wind speed is not tested because 0 is also a real value.
    if (r.id == 0 || r.icon == none || r.main == none || r.location == none)
        return WeatherCacheUse::Invalid;
    return WeatherCacheUse::Reuse;
}

}  // namespace mypage
