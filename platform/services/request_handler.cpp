/*
 * Answers one request: handle finds the route, checks the method, lets a switch for that path
 * override the answer, and then passes the request to the method for its path. Those methods check
 * their fields in a fixed order and stop at the first bad one, so a reply names one problem at a
 * time. Replies are built from content_ and switches_, both consulted anew on each request, and
 * nothing is kept here between requests.
 */
#include "services/request_handler.h"

#include <array>
#include <ctime>
#include <optional>

#include "services/config_document.h"
#include "services/paths.h"
#include "services/weather_reply_document.h"

namespace services {
namespace {
constexpr const char* kJson = "application/json; charset=utf-8";
constexpr int kMinLook = 1;
constexpr int kMaxLook = 5;
constexpr int kGenericWeather = 99;
constexpr int kMaxWeatherKind = 5;

constexpr const char* kNoStore = "no-store";

// Error replies change with the content or the request, so no cache keeps them.
Reply text(int status, std::string body) {
    // Below 400 the cache field stays empty, which leaves date and talkCount to set their own.
    return Reply{
        status, "text/plain; charset=utf-8", std::move(body), {}, status >= 400 ? kNoStore : ""};
}

Reply json(std::string body) {
    return Reply{200, kJson, std::move(body), {}, {}};
}

// The weather path reports its errors as JSON, unlike the plain text of the other paths; the
// status goes to weatherError as well as into the reply.
Reply weatherFailure(int status, const std::string& why) {
    return Reply{status, kJson, weatherError(status, why), {}, kNoStore};
}

Reply badRequest(const std::string& why) {
    return text(400, "bad request: " + why);
}

Reply notFound(const std::string& what) {
    return text(404, "not found: " + what);
}

// A parameter given exactly once as a whole number in [min, max].
std::optional<int> intField(const Incoming& request, const char* key, int min, int max) {
    const auto value = request.fields.single(key);
    if (!value)
        return std::nullopt;
    return parseBoundedInt(*value, min, max);
}

// For "chara_type", 1 and 5 this gives "chara_type must be given once, a whole number from 1 to
// 5".
std::string rangeText(const char* key, int min, int max) {
    return std::string(key) + " must be given once, a whole number from " + std::to_string(min) +
           " to " + std::to_string(max);
}

std::optional<int> weatherKindField(const Incoming& request) {
    const auto kind = intField(request, "weather_type", 0, kGenericWeather);
    // One range cannot express 0 to 5 plus 99, so the range check admits 0 to 99 and the gap is
    // cut out here: 5 and 99 pass, 6 and 98 do not.
    if (!kind || (*kind > kMaxWeatherKind && *kind != kGenericWeather))
        return std::nullopt;
    return kind;
}

// The numbers are written out, so this text has to change together with kMaxWeatherKind and
// kGenericWeather.
const char* kWeatherKindText = "weather_type must be given once, 0 to 5 or 99";

// The allow text repeats the methods for the Allow header of a 405; the two must be kept in step
// by hand.
struct Route {
    const char* path;
    std::array<const char*, 3> methods;  // unused places are null
    const char* allow;
};

// A path added here also needs its own branch in handle, whose last line takes whatever is left to
// be the weather path.
constexpr Route kRoutes[] = {
    {paths::kDate, {"GET", "HEAD", nullptr}, "GET, HEAD"},
    {paths::kConfig, {"POST", nullptr, nullptr}, "POST"},
    {paths::kTalkCount, {"GET", "HEAD", nullptr}, "GET, HEAD"},
    {paths::kTalkSelect, {"POST", nullptr, nullptr}, "POST"},
    {paths::kTalkSelectSecond, {"POST", nullptr, nullptr}, "POST"},
    {paths::kWeather, {"GET", "HEAD", "POST"}, "GET, HEAD, POST"},
};

bool allows(const Route& route, const std::string& method) {
    // The null test comes first because comparing a std::string with a null pointer is undefined.
    for (const char* m : route.methods)
        if (m && method == m)
            return true;
    return false;
}

// Checks the form alone, and upper-case hex digits fail it; whether the key is the expected one is
// decided in weather.
bool isApplicationKey(const std::string& key) {
    if (key.size() != 32)
        return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}
}  // namespace

Reply RequestHandler::handle(const Incoming& request, std::int64_t now) const {
    const Route* route = nullptr;
    for (const Route& r : kRoutes)
        if (request.path == r.path)
            route = &r;
    // The path is judged before the method, so an unknown path is a 404 whatever the method, and a
    // 405 can name the methods its route does take.
    if (!route)
        return notFound("no such path");
    if (!allows(*route, request.method)) {
        Reply reply = text(405, "method not allowed");
        reply.allow = route->allow;
        return reply;
    }

    // Looked up after the route and method checks, so a switch cannot make an unknown path or a
    // disallowed method succeed. Fail and Raw both answer without looking at the parameters.
    const Switches::PathSwitch pathSwitch = switches_.pathSwitch(request.path);
    if (pathSwitch.mode == Switches::PathMode::Fail)
        return text(500, "internal server error");
    if (pathSwitch.mode == Switches::PathMode::Raw) {
        // A raw body still goes out under the content type its path normally has; the date and the
        // count are the two plain-text ones.
        const bool jsonPath = request.path != paths::kDate && request.path != paths::kTalkCount;
        return Reply{200, jsonPath ? kJson : "text/plain; charset=utf-8", pathSwitch.body, {}, {}};
    }

    // The date and the configuration use no parameters, so they are answered even when the fields
    // could not be read.
    if (request.path == paths::kDate)
        return date(now);
    if (request.path == paths::kConfig)
        return config();
    if (!request.fieldsReadable) {
        if (request.path == paths::kWeather)
            return weatherFailure(400, "malformed parameters");
        return badRequest("malformed parameters");
    }
    if (request.path == paths::kTalkCount)
        return talkCount(request);
    if (request.path == paths::kTalkSelect)
        return talkSelect(request);
    if (request.path == paths::kTalkSelectSecond)
        return talkSelectSecond(request);
    return weather(request, now);
}

Reply RequestHandler::date(std::int64_t now) const {
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm utc{};
    // gmtime_r fills the local utc rather than a shared static buffer, so simultaneous calls do
    // not disturb each other. A now of 0 gives "1970-01-01 00:00:00", 19 characters, well within
    // buf.
    gmtime_r(&t, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &utc);
    // The app's reachability probe: a kept copy would report a server that is down as up.
    Reply reply = text(200, buf);
    reply.cacheControl = kNoStore;
    return reply;
}

Reply RequestHandler::config() const {
    auto document = content_.configDocument();
    if (!document)
        return notFound("configuration document");
    const auto overrides = switches_.configFields();
    // Without overrides the document goes out as content_ returned it, so the 500 below can arise
    // only while at least one override is set.
    if (overrides.empty())
        return json(std::move(*document));
    auto changed = applyConfigOverrides(*document, overrides);
    if (!changed)
        return text(500, "the configuration document in the content folder is broken");
    return json(std::move(*changed));
}

Reply RequestHandler::talkCount(const Incoming& request) const {
    const auto look = intField(request, "chara_type", kMinLook, kMaxLook);
    if (!look)
        return badRequest(rangeText("chara_type", kMinLook, kMaxLook));
    const auto weather = weatherKindField(request);
    if (!weather)
        return badRequest(kWeatherKindText);
    const auto forced = switches_.talkCount();
    // A forced count replaces the stored one only after both fields have passed. A forced 0 is
    // sent as "0", whereas a stored 0 becomes a 404 just below.
    const int count = forced ? *forced : content_.talkCount(*look, *weather);
    if (!forced && count == 0)
        return notFound("no talk documents for this look and weather");
    // The count changes only when content is deployed; a shared cache may keep it a while.
    Reply reply = text(200, std::to_string(count));
    reply.cacheControl = "public, max-age=300";
    return reply;
}

Reply RequestHandler::talkSelect(const Incoming& request) const {
    const auto look = intField(request, "chara_type", kMinLook, kMaxLook);
    if (!look)
        return badRequest(rangeText("chara_type", kMinLook, kMaxLook));
    const auto weather = weatherKindField(request);
    if (!weather)
        return badRequest(kWeatherKindText);
    const auto number = intField(request, "number", 1, ContentFolder::kMaxDocumentNumber);
    if (!number)
        return badRequest(rangeText("number", 1, ContentFolder::kMaxDocumentNumber));
    // The forced document stands in for whichever one was asked for, but a request with bad fields
    // has already been refused, as it would be without the switch.
    if (auto forced = switches_.talkDocument())
        return json(std::move(*forced));
    auto document = content_.talkDocument(*look, *weather, *number);
    if (!document)
        return notFound("talk document");
    return json(std::move(*document));
}

// These documents are chosen by number alone; chara_type and weather_type are neither required nor
// checked.
Reply RequestHandler::talkSelectSecond(const Incoming& request) const {
    const auto number = intField(request, "number", 1, ContentFolder::kMaxDocumentNumber);
    if (!number)
        return badRequest(rangeText("number", 1, ContentFolder::kMaxDocumentNumber));
    if (auto forced = switches_.talkDocument())
        return json(std::move(*forced));
    auto document = content_.secondTalkDocument(*number);
    if (!document)
        return notFound("talk document");
    return json(std::move(*document));
}

Reply RequestHandler::weather(const Incoming& request, std::int64_t now) const {
    const auto bad = [](const std::string& why) { return weatherFailure(400, why); };
    const auto latText = request.fields.single("lat");
    // A missing or repeated lat leaves latText empty, which ends in the same refusal as a
    // malformed or out-of-range one; lon works alike.
    const auto lat = latText ? parseBoundedDecimal(*latText, -90.0, 90.0) : std::nullopt;
    if (!lat)
        return bad("lat must be given once, a decimal number from -90 to 90");
    const auto lonText = request.fields.single("lon");
    const auto lon = lonText ? parseBoundedDecimal(*lonText, -180.0, 180.0) : std::nullopt;
    if (!lon)
        return bad("lon must be given once, a decimal number from -180 to 180");
    const auto key = request.fields.single("APPID");
    if (!key || !isApplicationKey(*key))
        return bad("APPID must be given once, 32 lowercase hexadecimal characters");
    // With no key set in the switches, any well-formed key is accepted. A malformed key has
    // already had its 400, so a 401 means the form was right but the value differs.
    if (const auto expected = switches_.weatherKey(); expected && *expected != *key)
        return weatherFailure(401, "Invalid API key");
    return json(weatherReply(switches_.weatherAt(*lat, *lon), *lat, *lon, now));
}

}  // namespace services
