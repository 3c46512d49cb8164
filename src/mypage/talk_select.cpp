/*
 * Decides where a tap's talk script comes from, loads the packaged ones, and works out what a talk
 * pays. chooseTalkSource sends nothing itself: it takes the reply to the talkCountPath request and
 * returns either a POST for the caller to send or a look and weather for loadPackagedTalk. The
 * random choices draw on one shared generator, so the order of calls decides which value each
 * choice gets. Points are read raw by talkPointsForLook and bounded only when talkAwardPoints is
 * applied.
 */
#include "mypage/talk_select.h"

#include <cctype>
#include <limits>

#include "app/store_keys.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/store.h"

namespace mypage {

namespace keys = app::keys;

namespace {

TalkSource packaged(int look, int weather, std::string why) {
    TalkSource source;
    source.look = look;
    source.weather = weather;
    source.logLine = "MyPageScene:talkSelect packaged script: " + why;
    return source;
}

TalkSource server(std::string path, std::string body) {
    TalkSource source;
    source.kind = TalkSource::Kind::Server;
    source.path = std::move(path);
    source.body = std::move(body);
    return source;
}

// Gives 0 to choices - 1, so callers add 1 where numbers count from 1. choices must be at least 1,
// since the remainder by zero is undefined; each caller checks its count first.
int draw(int choices) {
    return static_cast<int>(engine::Random::shared().next() % static_cast<uint32_t>(choices));
}

}  // namespace

// With backWeather 3, a random value of 8 gives 99 and 7 gives 3; backWeather 0 stays 0 for
// either.
int talkWeatherKind(int backWeather, uint32_t random) {
    if (backWeather != 0 && random % 2 == 0)
        return kTalkGenericWeather;
    return backWeather;
}

int drawTalkWeather(int backWeather) {
    if (backWeather == 0)
        return backWeather;
    return talkWeatherKind(backWeather, engine::Random::shared().next());
}

int talkPointsForLook(int look) {
    // Looks outside 1 to 5 share key 6, so look 0 and look 9 read the same setting.
    const int key = look >= 1 && look <= 5 ? look : 6;
    return engine::Store::shared().getInt(keys::pointAddTalk(key),
                                          keys::defaults::pointAddTalk(key));
}

int talkAwardPoints(int addPoint) {
    // Both bounds are kept: 0 and 100 pass unchanged, while -1 and 101 become 20.
    return addPoint < 0 || addPoint > 100 ? kTalkFallbackPoints : addPoint;
}

std::string talkCountPath(int look, int weather) {
    return engine::stringFormat("/pomuta/talk/talk_max.php?chara_type=%d&weather_type=%d", look,
                                weather);
}

std::optional<int> parseTalkCount(const std::string& reply) {
    size_t begin = 0;
    size_t end = reply.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(reply[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(reply[end - 1]))) --end;
    if (begin == end)
        return std::nullopt;
    long long count = 0;
    for (size_t i = begin; i < end; ++i) {
        // Signs and decimal points are refused along with letters, so "+5" and "3.0" fail while
        // "007" gives 7. The cast is needed because isdigit is undefined for negative char values.
        if (!std::isdigit(static_cast<unsigned char>(reply[i])))
            return std::nullopt;
        count = count * 10 + (reply[i] - '0');
        // Checked after each digit, so count never grows far past the int range and a very long
        // run of digits cannot overflow it. "2147483648" is refused at its last digit.
        if (count > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    if (count < 1)
        return std::nullopt;
    return static_cast<int>(count);
}

WankoSettings readWankoSettings() {
    const auto& store = engine::Store::shared();
    return {store.getInt(keys::kConfWankoStatus, keys::defaults::kConfWankoStatus),
            store.getInt(keys::kConfWankoFileMax, keys::defaults::kConfWankoFileMax),
            store.getInt(keys::kConfWankoRatio, keys::defaults::kConfWankoRatio)};
}

TalkSource chooseTalkSource(int look, int backWeather, int talkWeather,
                            const std::optional<std::string>& countReply,
                            const WankoSettings& settings) {
    if (!countReply)
        return packaged(look, talkWeather, "the talk count request failed");
    const auto count = parseTalkCount(*countReply);
    if (!count)
        return packaged(look, backWeather, "the talk count is not a number of at least 1");
    // Drawn even if the second source is then taken and the number goes unused; moving it below
    // that branch would change which random value the percentage gets.
    const int number = draw(*count) + 1;
    const int r = draw(100);
    // r runs from 0 to 99, so a ratio of 50 matches 0 to 49, a ratio of 0 matches nothing and 100
    // matches every draw.
    if (r < settings.ratio && settings.status == 0) {
        if (settings.fileMax < 1)
            return packaged(look, backWeather, "Key_Conf_Wanko_File_Max is below 1");
        return server(kTalkSelectSecondPath,
                      engine::stringFormat("number=%d", draw(settings.fileMax) + 1));
    }
    return server(kTalkSelectPath, engine::stringFormat("chara_type=%d&weather_type=%d&number=%d",
                                                        look, talkWeather, number));
}

int packagedTalkCount(int look, int weather) {
    const bool generic = weather == kTalkGenericWeather;
    // The generic weather 99 lies outside 0 to 5 and has to be let through before the range test.
    // Look 5 has 4 scripts for weather 1 and 9 for weather 2; looks outside 1 to 5 have 4 for any
    // accepted weather, 99 included.
    if (!generic && (weather < 0 || weather > 5))
        return 0;
    if (look >= 1 && look <= 4)
        return generic ? 12 : 4;
    if (look == 5) {
        if (generic)
            return 22;
        return weather <= 1 ? 4 : 9;
    }
    return 4;
}

std::string packagedTalkFile(int look, int weather, int number) {
    return engine::stringFormat("talk/talk_%02d_%02d_%02d.json", look, weather, number);
}

TalkScript loadPackagedTalk(int look, int weather) {
    const int count = packagedTalkCount(look, weather);
    // Must return before the draw below, which cannot take a count of 0. The new script's ok is
    // false by default, so setting the log line is enough to report failure.
    if (count < 1) {
        TalkScript script;
        script.logLine =
            engine::stringFormat("no packaged talk for look %d and weather %d", look, weather);
        return script;
    }
    const std::string file = packagedTalkFile(look, weather, draw(count) + 1);
    const auto text = engine::Files::shared().readText(file);
    if (!text) {
        TalkScript script;
        script.logLine = "packaged talk missing: " + file;
        return script;
    }
    // The parser knows only the text, so the file name is put in front of its reason here.
    TalkScript script = parseTalkScript(*text);
    if (!script.ok)
        script.logLine = file + ": " + script.logLine;
    return script;
}

}  // namespace mypage
