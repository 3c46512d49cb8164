/*
 * Writes the weather service's JSON bodies as text: a current-weather reply for a chosen
 * condition, and an error. The reply looks the condition id up in a table of wordings, then
 * appends its members one after another, mixing the caller's values with fixed figures that do not
 * vary with the condition. Nothing is stored between calls; even the time comes in as an argument.
 */
#include "services/weather_reply_document.h"

#include "services/json_text.h"

namespace services {
namespace {
// The pointers refer to string literals, which live as long as the program, so the struct can be
// returned by value and used after describe() ends.
struct ConditionText {
    const char* main;
    const char* description;
    const char* icon;
};

// Group, wording and day icon of the weather service's condition codes; an id it does not
// define still gets a reply, so tests can send the app codes no real service would.
ConditionText describe(int id) {
    if (id >= 200 && id <= 232)
        return {"Thunderstorm", "thunderstorm", "11d"};
    if (id >= 300 && id <= 321)
        return {"Drizzle", "drizzle", "09d"};
    if (id == 500)
        return {"Rain", "light rain", "10d"};
    if (id == 501)
        return {"Rain", "moderate rain", "10d"};
    if (id >= 502 && id <= 504)
        return {"Rain", "heavy intensity rain", "10d"};
    if (id == 511)
        return {"Rain", "freezing rain", "13d"};
    // The whole span counts as shower rain, so 525 does too, while 505 to 510 and 512 to 519 fit
    // no test and reach the last return.
    if (id >= 520 && id <= 531)
        return {"Rain", "shower rain", "09d"};
    if (id == 611 || id == 612 || id == 613)
        return {"Snow", "sleet", "13d"};
    if (id == 615 || id == 616)
        return {"Snow", "rain and snow", "13d"};
    if (id == 620 || id == 621 || id == 622)
        return {"Snow", "shower snow", "13d"};
    if (id >= 600 && id <= 602)
        return {"Snow", "snow", "13d"};
    if (id == 701)
        return {"Mist", "mist", "50d"};
    if (id == 711)
        return {"Smoke", "smoke", "50d"};
    if (id == 721)
        return {"Haze", "haze", "50d"};
    if (id == 731 || id == 761)
        return {"Dust", "dust", "50d"};
    if (id == 741)
        return {"Fog", "fog", "50d"};
    if (id == 751)
        return {"Sand", "sand", "50d"};
    if (id == 762)
        return {"Ash", "volcanic ash", "50d"};
    if (id == 771)
        return {"Squall", "squalls", "50d"};
    if (id == 781)
        return {"Tornado", "tornado", "50d"};
    if (id == 800)
        return {"Clear", "clear sky", "01d"};
    if (id == 801)
        return {"Clouds", "few clouds", "02d"};
    if (id == 802)
        return {"Clouds", "scattered clouds", "03d"};
    if (id == 803)
        return {"Clouds", "broken clouds", "04d"};
    if (id == 804)
        return {"Clouds", "overcast clouds", "04d"};
    return {"Unknown", "unknown", "01d"};
}
}  // namespace

std::string weatherReply(const WeatherCondition& condition, double lat, double lon,
                         std::int64_t now) {
    const ConditionText text = describe(condition.id);
    std::string out = "{";
    out += "\"coord\":{\"lon\":" + jsonNumber(lon) + ",\"lat\":" + jsonNumber(lat) + "},";
    out += "\"weather\":[{\"id\":" + std::to_string(condition.id) +
           ",\"main\":" + jsonString(text.main) +
           ",\"description\":" + jsonString(text.description) +
           ",\"icon\":" + jsonString(text.icon) + "}],";
    out += "\"base\":\"stations\",";
    out +=
        "\"main\":{\"temp\":291.15,\"feels_like\":290.6,\"temp_min\":289.8,\"temp_max\":292.4,"
        "\"pressure\":1013,\"humidity\":62},";
    out += "\"visibility\":10000,";
    out += "\"wind\":{\"speed\":" + jsonNumber(condition.windSpeed) + ",\"deg\":200},";
    // Only exactly 800 reports no cloud cover; 801, 500 and an unknown id alike give 75. The
    // std::string wrapper is needed because a literal and a character pointer cannot be added.
    out += "\"clouds\":{\"all\":" + std::string(condition.id == 800 ? "0" : "75") + "},";
    out += "\"dt\":" + std::to_string(now) + ",";
    out += "\"timezone\":32400,";
    out += "\"id\":0,";
    out += "\"name\":" + jsonString(condition.name) + ",";
    // Here cod is a bare number, whereas weatherError() writes it as a JSON string, so a client
    // has to accept both forms: 200 against "401".
    out += "\"cod\":200}";
    return out;
}

std::string weatherError(int code, const std::string& message) {
    return "{\"cod\":" + jsonString(std::to_string(code)) + ",\"message\":" + jsonString(message) +
           "}";
}

}  // namespace services
