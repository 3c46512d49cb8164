/*
 * Keeps the app's settings in three layers and checks what enters the upper two against one table
 * of definitions. load reads the file through readPrivately and hands its content to loadText,
 * which turns each entry into text and keeps the valid ones; set puts overrides through the same
 * check. Lookups end in text, which tries overrides, then file values, then built-in values, so a
 * refused entry simply uncovers the layer below. load and loadText replace only the file layer, so
 * overrides survive them in either order.
 */
#include "app/settings.h"

#include <fcntl.h>
#include <picojson.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/context.h"
#include "engine/data_file.h"
#include "engine/files.h"
#include "engine/json_read.h"
#include "engine/log.h"
#include "engine/web_url.h"

namespace app {
namespace {

// The kind picks the check in valid and also the JSON type: Int is a number in the file, and the
// other kinds are strings.
enum class Kind { Address, Url, Hex, Digits, Text, Int };

// One row per setting. Loading, overriding, listing and masking all go through these rows, so a
// name without a row is refused or ignored everywhere.
struct Definition {
    const char* name;
    Kind kind;
    const char* fallback;
    bool secret = false;
    int length = 0;   // Hex and Digits: exact length; Int: smallest value
    int largest = 0;  // Int only
};

// The built-in values. The server addresses default to the stand-in services the app starts
// itself; the keys and ids are this build's own.
constexpr std::array kDefinitions{
    Definition{"contentServer", Kind::Address, Settings::kEmbedded},
    Definition{"weatherService", Kind::Address, Settings::kEmbedded},
    Definition{"weatherApiKey", Kind::Hex, "5cd99505c84545f953c7497e24658ca9", true, 32},
    Definition{"nendInterstitialApiKey", Kind::Hex, "8a2ec8a0de133ca2ea0c8bef038dd42bef4aac03",
               true, 40},
    Definition{"nendInterstitialSpotId", Kind::Digits, "482913", true, 6},
    Definition{"nendBannerApiKey", Kind::Hex, "e35eb092106c3b7f533d26687377d76468b2506b", true, 40},
    Definition{"nendBannerSpotId", Kind::Digits, "482907", true, 6},
    Definition{"imobilePublisherId", Kind::Digits, "38217", true, 5},
    Definition{"imobileMediaId", Kind::Digits, "214508", true, 6},
    Definition{"imobileSpotId", Kind::Digits, "593762", true, 6},
    Definition{"officialSite", Kind::Url, "https://pomuta.example/"},
    Definition{"howToPlay", Kind::Url, "https://pomuta.example/howtoplay/"},
    Definition{"filmStorePage", Kind::Url,
               "https://play.google.com/store/movies/details?id=pomuta_movie"},
    Definition{"dvdProductPage", Kind::Url, "https://pomuta.example/dvd/"},
    Definition{"moreAppsPage", Kind::Url, "https://pomuta.example/apps/"},
    Definition{"appStorePage", Kind::Url,
               "https://play.google.com/store/apps/details?id=jp.pomuta.app"},
    Definition{"musicCredit", Kind::Text, "BGM：ポムタ オリジナル"},
    Definition{"shortStoreLink", Kind::Url, "https://pomuta.example/app"},
    Definition{"frameWidth", Kind::Int, "720", false, 16, 16384},
    Definition{"frameHeight", Kind::Int, "1280", false, 16, 16384},
};

// Gives a pointer into the constant table, which stays good for the whole run, or null for an
// unknown name, which callers must test.
const Definition* findDefinition(std::string_view name) {
    auto it = std::find_if(kDefinitions.begin(), kDefinitions.end(),
                           [&](const Definition& s) { return name == s.name; });
    return it == kDefinitions.end() ? nullptr : &*it;
}

// True for empty text as well, so callers check the length first.
bool allOf(std::string_view text, const char* alphabet) {
    return text.find_first_not_of(alphabet) == std::string_view::npos;
}

// Accepts a whole decimal number and nothing else: "720" gives 720, while "", "+5", " 5" and a
// number too large for int give nullopt.
std::optional<int> parseInt(std::string_view text) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops quietly at the first character it cannot use, so "720px" would pass as 720
    // without the test of the end.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

// File entries and overrides both pass through here before they are stored, so the lookups need no
// checks of their own.
bool valid(const Definition& def, std::string_view value) {
    switch (def.kind) {
        case Kind::Address:
            return value == Settings::kEmbedded || engine::isWebUrl(value);
        case Kind::Url:
            return engine::isWebUrl(value);
        case Kind::Hex:
            return value.size() == static_cast<size_t>(def.length) &&
                   allOf(value, "0123456789abcdef");
        case Kind::Digits:
            return value.size() == static_cast<size_t>(def.length) && allOf(value, "0123456789");
        case Kind::Text:
            return !value.empty();
        // For this kind, length is the lower bound and both bounds are allowed: frameWidth takes
        // 16 and 16384 but not 15.
        case Kind::Int: {
            const auto v = parseInt(value);
            return v && *v >= def.length && *v <= def.largest;
        }
    }
    return false;
}

// Holds no digit or letter, so a mask already written can never match part of a secret, which is
// always of kind Hex or Digits.
constexpr const char* kMask = "****";

// Dereferences parseInt unchecked, so the fallback of every Int row must be a plain number.
std::string defaultsDocument() {
    picojson::object doc;
    for (const Definition& s : kDefinitions) {
        doc[s.name] = s.kind == Kind::Int
                          ? picojson::value(static_cast<double>(*parseInt(s.fallback)))
                          : picojson::value(std::string(s.fallback));
    }
    return picojson::value(doc).serialize(true);
}

// settings.json as every file of the data directory is read (engine/data_file.h), and made
// private on the descriptor when others could read it: it holds the keys. nullopt with `error`
// empty when there is no file.
std::optional<std::string> readPrivately(const std::string& file, std::string& error) {
    error.clear();
    const int fd = engine::openDataFile(file, O_RDONLY, error);
    if (fd < 0) {
        // load takes missing content with an empty error to mean that there is no file, and then
        // writes the defaults. Every other failure must therefore keep its message.
        if (errno == ENOENT && engine::dataFileKind(file).empty())
            error.clear();
        return std::nullopt;
    }
    struct stat st {};
    // 077 covers the group and other bits. Masking with 0700 keeps just the owner's: mode 0644
    // becomes 0600.
    if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) {
        engine::log("Settings: %s was readable by others; restricted to its owner", file.c_str());
        ::fchmod(fd, st.st_mode & 0700);
    }
    std::string content;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal may interrupt the read before any data arrives; that is no failure, so it is
        // tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // The size is tested before the chunk is appended, so content never grows past the limit.
        // A file of exactly kMaxFileBytes still passes, as the following read returns 0 and ends
        // the loop.
        if (n < 0)
            error = engine::stringFormat("cannot read %s (%s)", file.c_str(), std::strerror(errno));
        else if (content.size() + static_cast<size_t>(n) > Settings::kMaxFileBytes)
            error = engine::stringFormat("%s is larger than %zu bytes", file.c_str(),
                                         Settings::kMaxFileBytes);
        if (n <= 0 || !error.empty())
            break;
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // Whatever was read before a failure is dropped, so a partial file never reaches the parser.
    if (!error.empty())
        return std::nullopt;
    return content;
}

// An entry of the file as text, for validation like an override; nullopt for a JSON type the
// setting cannot hold.
std::optional<std::string> entryText(const Definition& def, const picojson::value& v) {
    // JSON numbers arrive as double: 720 becomes "720", while 720.5 and the string "720" are
    // refused.
    if (def.kind == Kind::Int) {
        if (!v.is<double>())
            return std::nullopt;
        // The range first: casting a double beyond long long (1e56) is undefined.
        const double d = v.get<double>();
        // The range test is written as a negation so that NaN, which fails every comparison, is
        // refused too.
        if (!(d >= -2147483648.0 && d <= 2147483647.0) || d != std::trunc(d))
            return std::nullopt;
        return std::to_string(static_cast<int>(d));
    }
    if (!v.is<std::string>())
        return std::nullopt;
    return v.get<std::string>();
}

}  // namespace

// The constructor is private, so the instance is made in a lambda inside this member, where it can
// be reached; std::make_unique could not call it.
Settings& Settings::shared() {
    return engine::Context::current().part<Settings>(
        [] { return std::unique_ptr<Settings>(new Settings); });
}

// The name is appended with no separator, so writablePath has to end with one.
std::string Settings::path() {
    return engine::Files::shared().writablePath() + "settings.json";
}

// Drops the overrides as well, which load leaves in place.
void Settings::reset() {
    fromFile_.clear();
    damage_.clear();
    overrides_.clear();
}

bool Settings::load() {
    fromFile_.clear();
    damage_.clear();
    const std::string file = path();
    // Opened without following a link and without blocking, and read up to the cap: a FIFO, a
    // device or a folder under the name is refused at once, and nothing elsewhere is read or
    // changed.
    std::string error;
    const auto content = readPrivately(file, error);
    // A first run counts as success even if the defaults cannot be written, because the built-in
    // values are the same ones.
    if (!content && error.empty()) {
        // Created private from the start: the file holds the service and ad keys.
        if (!engine::writeFileAtomically(file, defaultsDocument(), error))
            engine::log("Settings: could not create %s (%s); using the built-in values",
                        file.c_str(), error.c_str());
        return true;
    }
    if (!content) {
        damage_ = error + "; kept as it is, using the built-in settings";
        engine::log("Settings: %s", damage_.c_str());
        return false;
    }
    return loadText(*content, file);
}

// Clears the earlier file values itself because it can be called without load. After damaged text,
// the previous file's values are therefore gone too.
bool Settings::loadText(const std::string& content, const std::string& file) {
    fromFile_.clear();
    damage_.clear();
    picojson::value doc;
    std::string error = engine::parseJson(content, doc);
    if (error.empty() && !doc.is<picojson::object>())
        error = "not a JSON object";
    if (!error.empty()) {
        // Only the first line of the parser's message is used, which keeps damage() to a single
        // line.
        damage_ =
            engine::stringFormat("%s is damaged (%s); kept as it is, using the built-in settings",
                                 file.c_str(), error.substr(0, error.find('\n')).c_str());
        engine::log("Settings: %s", damage_.c_str());
        return false;
    }

    for (const auto& [name, v] : doc.get<picojson::object>()) {
        const Definition* def = findDefinition(name);
        if (!def) {
            engine::log("Settings: unknown setting \"%s\" in %s ignored", name.c_str(),
                        file.c_str());
            continue;
        }
        // A bad entry is skipped by itself and the loop goes on, so the remaining entries still
        // count and the result stays true.
        const auto text = entryText(*def, v);
        if (!text || !valid(*def, *text)) {
            engine::log("Settings: invalid %s in %s; using the built-in value", name.c_str(),
                        file.c_str());
            continue;
        }
        fromFile_[name] = *text;
    }
    return true;
}

// A refused value leaves any earlier override of that name in force.
bool Settings::set(std::string_view name, std::string_view value) {
    const Definition* def = findDefinition(name);
    if (!def) {
        // A string_view need not end in a null character, so its length is passed along with the
        // pointer.
        engine::log("Settings: unknown setting \"%.*s\"", static_cast<int>(name.size()),
                    name.data());
        return false;
    }
    if (!valid(*def, value)) {
        engine::log("Settings: invalid value %s for %s",
                    def->secret ? kMask : std::string(value).c_str(), def->name);
        return false;
    }
    // Stored before the log line, since displayValue looks up the value now in effect.
    overrides_[def->name] = std::string(value);
    engine::log("Settings: %s = %s", def->name, displayValue(name).c_str());
    return true;
}

std::vector<std::string> Settings::names() const {
    std::vector<std::string> out;
    for (const Definition& s : kDefinitions) out.emplace_back(s.name);
    std::sort(out.begin(), out.end());
    return out;
}

// Checks the name first because text answers an unknown one with an empty string rather than a
// failure.
std::optional<std::string> Settings::value(std::string_view name) const {
    if (!findDefinition(name))
        return std::nullopt;
    return text(name);
}

bool Settings::isSecret(std::string_view name) const {
    const Definition* def = findDefinition(name);
    return def && def->secret;
}

// The mask has a fixed length, so it does not show how long the secret is. An unknown name gives
// an empty string.
std::string Settings::displayValue(std::string_view name) const {
    const Definition* def = findDefinition(name);
    if (!def)
        return {};
    return def->secret ? kMask : text(name);
}

// Works on its own copy of the text and looks for the values now in effect, overrides included.
std::string Settings::masked(std::string out) const {
    for (const Definition& s : kDefinitions) {
        if (!s.secret)
            continue;
        const std::string& secret = text(s.name);
        // An empty search string matches at every position, so the loop below would insert masks
        // without end.
        if (secret.empty())
            continue;
        // The search resumes behind the mask just written: a six-digit secret found at 3 in
        // "id=..." becomes four stars, and the next search starts at 7.
        for (size_t at = out.find(secret); at != std::string::npos;
             at = out.find(secret, at + std::strlen(kMask)))
            out.replace(at, secret.size(), kMask);
    }
    return out;
}

// Returns a reference into one of the maps. Copy the string if it must outlast a later set, load,
// loadText or reset, which may change or destroy it.
const std::string& Settings::text(std::string_view name) const {
    if (auto it = overrides_.find(name); it != overrides_.end())
        return it->second;
    if (auto it = fromFile_.find(name); it != fromFile_.end())
        return it->second;
    // Built-in values are kept as strings so every setting reads the same way.
    static const std::map<std::string, std::string, std::less<>> builtIn = [] {
        std::map<std::string, std::string, std::less<>> m;
        for (const Definition& s : kDefinitions) m[s.name] = s.fallback;
        return m;
    }();
    static const std::string none;
    auto it = builtIn.find(name);
    return it == builtIn.end() ? none : it->second;
}

// Int settings always parse, as their stored values passed valid; the 0 is for names whose text is
// no number.
int Settings::number(std::string_view name) const {
    return parseInt(text(name)).value_or(0);
}

}  // namespace app
