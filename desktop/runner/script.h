#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/ad_networks.h"
#include "engine/audio.h"
#include "engine/store.h"
#include "session/local_date_time.h"

namespace desktop {

// One command of a runner script (the language of scripting.md), checked and converted by the
// parser so that running it needs no more text handling. Its group and order rules are its entry
// in opTraits(), not its place here.
enum class Op {
    // setting up
    Tz,
    Now,
    Frame,
    Set,
    Random,
    NetworkUp,
    NetworkDown,
    ServiceConfig,
    ServiceWeather,
    ServiceTalkCount,
    ServiceTalk,
    ServiceTalkDefault,
    ServiceFail,
    ServiceOk,
    ServiceRaw,
    HostAutoLocation,
    HostAutoLocationOff,
    HostAutoDensity,
    HostAutoDensityOff,
    Launch,
    // acting
    Advance,
    Tap,
    TapImage,
    TapTag,
    TapCell,
    KeyBack,
    Background,
    Foreground,
    Restart,
    HostPicker,
    HostPickerCancel,
    HostLocation,
    HostLocationCancel,
    HostTweet,
    HostAuth,
    HostDensity,
    HostDensityFail,
    HostClear,
    Screenshot,
    DumpStore,
    DumpTree,
    DumpHost,
    DumpLog,
    // expecting
    ExpectScene,
    ExpectStore,
    ExpectStoreMissing,
    ExpectText,
    ExpectNoText,
    ExpectTextContains,
    ExpectNoTextContains,
    ExpectImage,
    ExpectNoImage,
    ExpectNode,
    ExpectLog,
    ExpectNoLog,
    ExpectHost,
    ExpectHostCount,
    ExpectMessagebox,
    ExpectNoMessagebox,
    ExpectAudio,
    ExpectAdCount,
    ExpectAdBanner,
    ExpectLayout,
    ExpectEnded,  // last: the table of opTraits() is checked against it
};

// How the runner carries a command out.
enum class OpGroup { SetUp, Act, Dump, Expect };

struct OpTraits {
    Op op;
    OpGroup group;
    // Allowed only after `launch`.
    bool needsLaunch;
    // Still runs once the app has ended.
    bool afterEnd;
};

// The entry of every command, one per Op.
const OpTraits& opTraits(Op op);

enum class NodeState { Visible, Hidden, Missing };

// An argument of `expect-host`: a number, or a string (a quoted word, or one that is not a
// number).
struct HostArg {
    bool isNumber = false;
    double number = 0;
    std::string text;
};

struct Command {
    int line = 0;
    Op op = Op::Launch;
    // The line as written, for failure messages.
    std::string source;

    // The main word: zone, key, file, path, field, scene or method name, message box title, the
    // searched text, a latitude (host commands keep coordinates as written).
    std::string text;
    // A second word: message box text, weather place name, raw body, talk document, longitude.
    std::string text2;
    // Coordinates, sizes, durations (seconds), counts, indexes, the hour and minute, densities,
    // weather id and wind, config numbers, `tap-image`'s N (0 when not given).
    std::vector<double> numbers;
    std::vector<int> tags;
    std::vector<uint32_t> randoms;
    bool flag = false;  // `host tweet ok`, `host auth ok`
    engine::Store::Type storeType = engine::Store::Type::Int;
    engine::Store::Value storeValue;
    std::vector<HostArg> hostArgs;
    // `expect-ad-banner`: nullopt matches any value (`*`).
    std::optional<double> bannerX, bannerY;
    NodeState nodeState = NodeState::Visible;
    engine::AudioState audioState = engine::AudioState::None;
    ads::AdKind adKind = ads::AdKind::Interstitial;
    LocalDateTime when;
};

// Store types as scripts spell them: bool, int, float, double, string.
const char* storeTypeName(engine::Store::Type type);
std::optional<engine::Store::Type> storeTypeFromName(std::string_view name);
std::string storeTypeWithArticle(engine::Store::Type type);

struct Script {
    std::vector<Command> commands;
};

struct ParseError {
    int line = 0;
    std::string message;
};

}  // namespace desktop
