// The weather behind the dog: the backdrop layers, the location fix, the weather request with
// its hour-long cache and the header's icons.
#include "actors/weather.h"
#include "app/settings.h"
#include "app/store_keys.h"
#include "bridges/location_manager.h"
#include "engine/clock.h"
#include "engine/http_client.h"
#include "engine/log.h"
#include "engine/store.h"
#include "mypage/my_page_scene.h"
#include "mypage/weather_reply.h"
#include "mypage/weather_request.h"
#include "mypage/weather_rules.h"

namespace mypage {
namespace {
// The back layer at 0 and the front layer at 4 leave the orders between them for page content
// drawn between the two. kIconZ counts inside the header, not on the page.
constexpr int kBackZ = 0;
constexpr int kFrontZ = 4;
constexpr int kIconZ = 2;
// Names the repeating retry. Starting and stopping it must use this same key, or the timer would
// go on running.
constexpr const char* kLocationRetry = "getLocationData";
}  // namespace

// The kind is read from the layer itself, not from a copy in the scene, so it follows whatever
// createWeather added last. Without a layer it is the room.
actors::WeatherType MyPageScene::backWeatherKind() const {
    auto* back = getChildByTag<actors::Weather>(kBackdropTag);
    return back ? back->getWeatherType() : actors::WeatherType::Room;
}

actors::WeatherType MyPageScene::frontWeatherKind() const {
    auto* front = getChildByTag<actors::Weather>(kFrontWeatherTag);
    return front ? front->getWeatherType() : actors::WeatherType::Room;
}

// With `first` false the old pair goes before the new one is added, so each tag keeps naming a
// single layer. `weather` is only the real weather: layerWeatherKind may override it. Clocked in
// with setting 3, both layers get weatherFromNumber(2) whatever was passed.
void MyPageScene::createWeather(bool first, actors::WeatherType weather) {
    if (!first) {
        removeChildByTag(kBackdropTag);
        removeChildByTag(kFrontWeatherTag);
    }
    const int setting = engine::Store::shared().getInt(app::keys::kSettingWeather,
                                                       app::keys::defaults::kSettingWeather);
    const actors::WeatherType kind =
        layerWeatherKind(isRecord == app::keys::kRecordClockedIn, setting, weather);
    addChild(actors::Weather::create(kind, false), kBackZ, kBackdropTag);
    addChild(actors::Weather::create(kind, true), kFrontZ, kFrontWeatherTag);
}

// A request runs through getLocationData, onSuccess, getWeather and callbackHttpRequest to
// showWeatherData, with answers arriving in callbacks. A stored reply that may be reused goes
// straight to the last step. The invalid case ends after its log line and leaves the layers as
// they are.
void MyPageScene::weatherView() {
    const StoredWeather stored = readStoredWeather();
    switch (weatherCacheUse(stored, engine::Clock::shared().now())) {
        case WeatherCacheUse::Request:
            getLocationData(0);
            break;
        case WeatherCacheUse::Invalid:
            engine::log("天気データ取得エラー");
            break;
        case WeatherCacheUse::Reuse: {
            const WeatherReply& r = stored.reply;
            showWeatherData(r.id, r.windSpeed, r.icon, r.main, r.location);
            break;
        }
    }
}

// The unused float is the scheduler's elapsed time, which lets the retry timer call this too. The
// delegate is set before the location is asked for, so that the answer can reach this scene.
void MyPageScene::getLocationData(float) {
    engine::log("MyPageScene:%s", "getLocationData");
    bridges::LocationManager::setDelegate(this);
    bridges::LocationManager::getCurrentLocation();
}

void MyPageScene::onSuccess(std::string latitude, std::string longitude) {
    engine::log("MyPageScene:%s", "onSuccess");
    // Both limits are inclusive: a latitude of "90" passes and "90.5" does not.
    const auto lat = parseCoordinate(latitude, kLatitudeLimit);
    const auto lon = parseCoordinate(longitude, kLongitudeLimit);
    if (!lat || !lon) {
        // A fix that names no place on earth is no fix: it counts as a failed one.
        engine::log("MyPageScene:onSuccess unusable location \"%s\" \"%s\"", latitude.c_str(),
                    longitude.c_str());
        onCancel(0);
        return;
    }
    // The timer must stop once a fix is there. Left running, it would ask for the location every
    // second, and each further success would send another weather request.
    if (retry_.onSuccess())
        unschedule(kLocationRetry);
    getWeather(*lat, *lon);
}

// Only a missing fix is retried; a switched-off service or a missing network brings up its dialog
// at once. A code that locationFailureFromCode does not know is logged and changes nothing, so a
// running retry goes on.
void MyPageScene::onCancel(int code) {
    engine::log("MyPageScene:onCancel %d", code);
    const std::optional<LocationFailure> failure = locationFailureFromCode(code);
    if (!failure) {
        engine::log("MyPageScene:onCancel unknown code %d", code);
        return;
    }
    switch (*failure) {
        case LocationFailure::NoFix:
            // retry_ decides when to start and when to give up; this switch only carries out its
            // answer.
            switch (retry_.onFailure()) {
                case LocationRetry::Action::StartRetrying:
                    // Repeats each second until unscheduled. Later failures come back through
                    // onCancel and get CountOn, which leaves this timer running instead of
                    // scheduling it again.
                    schedule([this](float dt) { getLocationData(dt); }, kLocationRetry, 1.0f);
                    break;
                case LocationRetry::Action::CountOn:
                    break;
                case LocationRetry::Action::StopAndShowDialog:
                    unschedule(kLocationRetry);
                    showDialog(DialogMode::Message, locationFailureText(*failure));
                    break;
            }
            break;
        case LocationFailure::ServiceOff:
            showDialog(DialogMode::LocationNotice, locationFailureText(*failure));
            break;
        case LocationFailure::NoNetwork:
            showDialog(DialogMode::NetworkNotice, locationFailureText(*failure));
            break;
    }
}

void MyPageScene::getWeather(double latitude, double longitude) {
    const auto& settings = app::Settings::shared();
    engine::HttpRequest request =
        weatherRequest(settings.weatherService(), latitude, longitude, settings.weatherApiKey());
    engine::log("MyPageScene:getWeather %s", engine::maskSecretsInUrl(request.url).c_str());
    // The callback holds a bare `this`, which is good only while the scene lives. The owner ties
    // the request to the scene, so the two belong together.
    request.owner = engine::WeakRef<engine::Ref>(this);
    request.callback = [this](bool succeeded, int status, const std::string& body,
                              const std::string& error) {
        callbackHttpRequest(succeeded, status, body, error);
    };
    engine::HttpClient::shared().send(std::move(request));
}

// Only a reply that arrived and parsed reaches the store and the screen, so a failed request never
// overwrites the stored weather.
void MyPageScene::callbackHttpRequest(bool succeeded, int statusCode, const std::string& body,
                                      const std::string&) {
    if (!succeeded) {
        // The client's error text may quote the address, which carries the key: only the code.
        engine::log("HttpRequest failed (callbackHttpRequest) response code: %d", statusCode);
        showDialog(DialogMode::NetworkNotice, locationFailureText(LocationFailure::NoNetwork));
        return;
    }
    const WeatherReplyResult result = parseWeatherReply(body);
    if (!result.ok) {
        // The network worked, so no network dialog: the backdrop simply stays.
        engine::log("%s", result.logLine.c_str());
        return;
    }
    // Stored with the time of arrival, which weatherView later reads back and has weatherCacheUse
    // weigh against the clock.
    storeWeatherReply(result.reply, engine::Clock::shared().now());
    const WeatherReply& r = result.reply;
    showWeatherData(r.id, r.windSpeed, r.icon, r.main, r.location);
}

// The kind comes from the code and the wind alone: code 501 gives rain at wind 18 and a typhoon at
// 19. The header icon shows this real weather even when createWeather picks the room or a fixed
// kind for the layers.
void MyPageScene::showWeatherData(int id, int windSpeed, const std::string&, const std::string&,
                                  const std::string&) {
    const actors::WeatherType kind = weatherKindFor(id, windSpeed);
    engine::Sprite* bar = header();
    const engine::Size size = bar->contentSize();
    auto* now = engine::Sprite::create(kWeatherNowIcon);
    now->setPosition(size.width * 0.71f, size.height * 0.7f);
    bar->addChild(now, kIconZ);
    auto* icon = engine::Sprite::create(weatherIconFor(kind));
    icon->setPosition(size.width * 0.86f, size.height * 0.5f);
    bar->addChild(icon, kIconZ);
    createWeather(false, kind);
}

}  // namespace mypage
