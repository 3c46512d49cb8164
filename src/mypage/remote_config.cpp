/*
 * Turns the body of a configuration reply into stored settings and a list of talk links. The body
 * goes through readJsonObject to readRemoteConfig, which collects the numeric fields first and the
 * links after them. The first problem ends the reading with a fresh failure reply, so values
 * gathered up to then are dropped. Nothing touches the store or the caller's links until the whole
 * reply has passed, which is why parsing and storing are separate steps.
 */
#include "mypage/remote_config.h"

#include <picojson.h>
#include <array>

#include "app/store_keys.h"
#include "engine/log.h"
#include "engine/store.h"
#include "mypage/json_number.h"

namespace mypage {

namespace keys = app::keys;

namespace {

struct FieldKey {
    const char* field;
    const char* key;
};

// The numeric fields in the order the reply documents them; `talk_link_max` is read but not kept.
const std::array<FieldKey, 20>& storedFields() {
    // The table below holds bare pointers into these strings, and parsed values carry the same
    // pointers on to storeRemoteConfig. The strings are therefore static, and must be built before
    // the table that takes their c_str().
    static const std::string talk[5] = {keys::pointAddTalk(1), keys::pointAddTalk(2),
                                        keys::pointAddTalk(3), keys::pointAddTalk(4),
                                        keys::pointAddTalk(5)};
    static const std::string twitter[3] = {keys::pointRangeTwitter(1), keys::pointRangeTwitter(2),
                                           keys::pointRangeTwitter(3)};
    static const std::string clockout[4] = {keys::pointAddClockout(1), keys::pointAddClockout(2),
                                            keys::pointAddClockout(3), keys::pointAddClockout(4)};
    static const std::array<FieldKey, 20> fields = {{
        {"ad_onoff", keys::kConfAdOnoff},
        {"moreapps_onoff", keys::kConfMoreappsOnoff},
        {"review_onoff", keys::kConfReviewOnoff},
        {"rare_ratio", keys::kConfRareRatio},
        {"talk_interval_time", keys::kTalkIntervalTime},
        {"point_add_talk_01", talk[0].c_str()},
        {"point_add_talk_02", talk[1].c_str()},
        {"point_add_talk_03", talk[2].c_str()},
        {"point_add_talk_04", talk[3].c_str()},
        {"point_add_talk_05", talk[4].c_str()},
        {"point_range_twitter_01", twitter[0].c_str()},
        {"point_range_twitter_02", twitter[1].c_str()},
        {"point_range_twitter_03", twitter[2].c_str()},
        {"point_add_clockout_01", clockout[0].c_str()},
        {"point_add_clockout_02", clockout[1].c_str()},
        {"point_add_clockout_03", clockout[2].c_str()},
        {"point_add_clockout_04", clockout[3].c_str()},
        {"wanko_status", keys::kConfWankoStatus},
        {"wanko_talk_file_max", keys::kConfWankoFileMax},
        {"wanko_talk_ratio", keys::kConfWankoRatio},
    }};
    return fields;
}

// Builds a new reply whose ok stays false and whose config is empty; only the log line is filled.
RemoteConfigReply failure(const std::string& why) {
    RemoteConfigReply reply;
    reply.logLine = "MyPageScene:callbackHttpRequestConfig ignored the reply: " + why;
    return reply;
}

// The integer field `name` of `root`, or the reason it cannot be used.
std::optional<int> intField(const picojson::object& root, const char* name, std::string& why) {
    const auto it = root.find(name);
    if (it == root.end()) {
        why = std::string("missing ") + name;
        return std::nullopt;
    }
    // A fraction is cut, so 2.9 is kept as 2; a value of another type or beyond int comes back
    // empty.
    const auto value = truncatedInt(it->second);
    if (!value)
        why = std::string(name) + " is not a number in range";
    return value;
}

// Entry `index` of the link array as a pair of strings, or the reason it cannot be used.
std::optional<TalkLinkUrl> linkAt(const picojson::array& urls, size_t index, std::string& why) {
    // The reason is written before the checks so that each early return can share it; after a
    // success it still holds this text, so read it only when the result is empty.
    why = "talk_link_url[" + std::to_string(index) + "] is not a pair of strings";
    if (!urls[index].is<picojson::array>())
        return std::nullopt;
    const auto& pair = urls[index].get<picojson::array>();
    // The size is tested before either element is read. Elements after the second are ignored.
    if (pair.size() < 2 || !pair[0].is<std::string>() || !pair[1].is<std::string>())
        return std::nullopt;
    return TalkLinkUrl{pair[0].get<std::string>(), pair[1].get<std::string>()};
}

RemoteConfigReply readRemoteConfig(const picojson::object& object) {
    RemoteConfigReply reply;
    std::string why;
    for (const auto& [field, key] : storedFields()) {
        const auto value = intField(object, field, why);
        if (!value)
            return failure(why);
        reply.config.values.push_back({field, key, *value});
    }
    // Serves only as the number of links to read below, yet a reply without it fails like one
    // missing a stored field.
    const auto linkMax = intField(object, "talk_link_max", why);
    if (!linkMax)
        return failure(why);
    const auto urls = object.find("talk_link_url");
    if (urls == object.end())
        return failure("missing talk_link_url");
    if (!urls->second.is<picojson::array>())
        return failure("talk_link_url is not an array");
    const auto& list = urls->second.get<picojson::array>();
    // The sign is tested first because a negative count cast to size_t would become huge and
    // refuse every list. With a count of 3 and two entries the reply fails; with 2 and five
    // entries, only entries 0 and 1 are read, so a bad later entry does no harm. Zero or less
    // passes with no links, though the array itself must still be present.
    if (*linkMax > 0 && list.size() < static_cast<size_t>(*linkMax))
        return failure("talk_link_url holds " + std::to_string(list.size()) +
                       " links, fewer than talk_link_max " + std::to_string(*linkMax));
    for (int i = 0; i < *linkMax; ++i) {
        const auto link = linkAt(list, static_cast<size_t>(i), why);
        if (!link)
            return failure(why);
        reply.config.links.push_back(*link);
    }
    reply.ok = true;
    return reply;
}

}  // namespace

RemoteConfigReply parseRemoteConfig(const std::string& body) {
    return readJsonObject(body, readRemoteConfig, failure);
}

void storeRemoteConfig(const RemoteConfig& config) {
    auto& store = engine::Store::shared();
    for (const auto& value : config.values) store.setInt(value.key, value.value);
    store.flush();
}

bool applyRemoteConfigReply(const std::string& body, std::vector<TalkLinkUrl>& links) {
    RemoteConfigReply reply = parseRemoteConfig(body);
    if (!reply.ok) {
        engine::log("%s", reply.logLine.c_str());
        return false;
    }
    storeRemoteConfig(reply.config);
    // Reached only after a valid reply, so old links survive a refused one. The list is replaced,
    // not extended, and a reply with no links empties it.
    links = std::move(reply.config.links);
    return true;
}

}  // namespace mypage
