#pragma once

#include <string>
#include <vector>

// The content server's configuration reply: read as a whole or not at all, so that a damaged
// reply can never leave the readers with half of a new configuration.
namespace mypage {

// One talk link, in the order of the reply's `talk_link_url`.
struct TalkLinkUrl {
    std::string link_url_ios;      // kept, not opened on this platform
    std::string link_url_android;  // opened by a talk balloon's link button
};

// One numeric field of the reply with the store key it is kept under.
struct ConfigValue {
    const char* field;
    const char* key;
    int value;
};

struct RemoteConfig {
    std::vector<ConfigValue> values;  // every stored field, in the reply's documented order
    std::vector<TalkLinkUrl> links;
};

struct RemoteConfigReply {
    bool ok = false;
    RemoteConfig config;
    std::string logLine;  // why the reply was ignored, when !ok
};

// Parses and checks a configuration reply: a body that is not a JSON object, a missing field, a
// field of another type or out of the int range, or fewer usable links than `talk_link_max`
// fails the whole reply. Numbers are truncated toward zero.
RemoteConfigReply parseRemoteConfig(const std::string& body);

// Writes every value under its key and flushes once, so the set lands together.
void storeRemoteConfig(const RemoteConfig& config);

// What the scene's reply callback does with a successful transfer: a valid reply is stored and
// replaces `links`; a malformed one changes nothing and logs its one line. True when applied.
bool applyRemoteConfigReply(const std::string& body, std::vector<TalkLinkUrl>& links);

}  // namespace mypage
