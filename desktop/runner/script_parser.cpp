/*
 * Turns script text into a list of checked commands, or into the first error with its line number.
 * parseScript() cuts the text into lines, splitWords() cuts a line into words, and a LineParser
 * looks up the first word in a table of member functions and lets the one it finds fill a Command.
 * OrderRules then judges the command's op against those that came before it. Helpers report
 * trouble by throwing a Problem, so handlers read as straight lines of steps; splitWords() and
 * OrderRules return their error text instead. Nothing is executed here.
 */
#include "runner/script_parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>

#include "services/config_document.h"
#include "services/switches.h"

namespace desktop {
namespace {

// The names hostMethod() accepts, compared exactly, so "Tweet" is refused where "tweet" passes. A
// host method that scripts should be able to expect has to be listed here.
constexpr std::array kHostMethods{
    "getPicker", "deleteTimePicker", "getLocation", "alarmSetting", "alarmCanceling",
    "tweet",     "tweet2",           "getDensity",  "webView",      "linkView",
    "setup",     "sendScreen",       "sendEvent",
};

// Reads the whole string as one finite decimal number: "1e3" gives 1000, while "12px" and "" give
// nothing.
std::optional<double> toNumber(std::string_view s) {
    if (s.empty())
        return std::nullopt;
    // from_chars takes no leading '+'; a script may still write one.
    if (s.front() == '+')
        s.remove_prefix(1);
    double v = 0;
    // A lone "+" has become an empty range by now; from_chars reports that as an invalid argument,
    // so it is refused too.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops quietly at the first character it cannot use, hence the test of end. It
    // also accepts "inf" and "nan", which isfinite() turns away.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The whole-number twin of toNumber(), in base 10. "1.0" is refused because reading stops at the
// dot, and a value beyond 64 bits comes back as an error in ec. Narrower limits are left to the
// callers.
std::optional<int64_t> toInteger(std::string_view s) {
    if (s.empty())
        return std::nullopt;
    if (s.front() == '+')
        s.remove_prefix(1);
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

// Gives a duration in seconds: "500ms" is 500 * 0.001 = 0.5 and "10m" is 10 * 60 = 600. The unit
// is required, so a bare "5" matches no suffix and gives nothing.
std::optional<double> toDuration(std::string_view s) {
    struct Unit {
        std::string_view suffix;
        double seconds;
    };
    // "ms" before "s", so "500ms" is not read as 500 "m" followed by junk.
    constexpr std::array units{Unit{"ms", 0.001}, Unit{"s", 1}, Unit{"m", 60}, Unit{"h", 3600}};
    for (const Unit& u : units) {
        if (!s.ends_with(u.suffix))
            continue;
        // A bare unit such as "s" leaves an empty number, which toNumber() refuses.
        const auto n = toNumber(s.substr(0, s.size() - u.suffix.size()));
        // The first suffix that matches decides. A bad number before "ms" ends the search here
        // instead of being tried again with "s".
        if (!n || *n < 0)
            return std::nullopt;
        return *n * u.seconds;
    }
    return std::nullopt;
}

// Thrown inside this file only, to leave a command's parsing at its first problem; parseScript
// turns it into a ParseError.
struct Problem {
    std::string message;
};

// Parses the words of one line into the Command it was given. words_[0] is the command word, and
// argument i is words_[i + 1]. The Command is filled step by step, so after a Problem it may be
// half written and must be dropped, as parseScript() does.
class LineParser {
  public:
    LineParser(std::vector<Word> words, Command& cmd) : words_(std::move(words)), cmd_(cmd) {}

    using Handler = void (LineParser::*)();
    // Every command word with the member that parses its lines.
    static const std::map<std::string, Handler, std::less<>>& commandTable() {
        // Built on the first call and shared from then on. The map's sorted keys are what give
        // commandWords() its order, so a hash map would not do here.
        static const std::map<std::string, Handler, std::less<>> handlers{
            {"tz", &LineParser::tz},
            {"now", &LineParser::now},
            {"frame", &LineParser::frame},
            {"set", &LineParser::set},
            {"random", &LineParser::random},
            {"network", &LineParser::network},
            {"service", &LineParser::service},
            {"host", &LineParser::host},
            {"launch", &LineParser::bare<Op::Launch>},
            {"advance", &LineParser::advance},
            {"tap", &LineParser::tap},
            {"tap-image", &LineParser::tapImage},
            {"tap-tag", &LineParser::tapTag},
            {"tap-cell", &LineParser::tapCell},
            {"key", &LineParser::key},
            {"background", &LineParser::bare<Op::Background>},
            {"foreground", &LineParser::bare<Op::Foreground>},
            {"restart", &LineParser::bare<Op::Restart>},
            {"screenshot", &LineParser::screenshot},
            {"dump", &LineParser::dump},
            {"expect-scene", &LineParser::oneWord<Op::ExpectScene>},
            {"expect-store", &LineParser::expectStore},
            {"expect-store-missing", &LineParser::oneWord<Op::ExpectStoreMissing>},
            {"expect-text", &LineParser::oneWord<Op::ExpectText>},
            {"expect-no-text", &LineParser::oneWord<Op::ExpectNoText>},
            {"expect-text-contains", &LineParser::oneWord<Op::ExpectTextContains>},
            {"expect-no-text-contains", &LineParser::oneWord<Op::ExpectNoTextContains>},
            {"expect-image", &LineParser::oneWord<Op::ExpectImage>},
            {"expect-no-image", &LineParser::oneWord<Op::ExpectNoImage>},
            {"expect-node", &LineParser::expectNode},
            {"expect-log", &LineParser::oneWord<Op::ExpectLog>},
            {"expect-no-log", &LineParser::oneWord<Op::ExpectNoLog>},
            {"expect-host", &LineParser::expectHost},
            {"expect-host-count", &LineParser::expectHostCount},
            {"expect-messagebox", &LineParser::expectMessagebox},
            {"expect-no-messagebox", &LineParser::bare<Op::ExpectNoMessagebox>},
            {"expect-audio", &LineParser::expectAudio},
            {"expect-ad-count", &LineParser::expectAdCount},
            {"expect-ad-banner", &LineParser::expectAdBanner},
            {"expect-layout", &LineParser::bare<Op::ExpectLayout>},
            {"expect-ended", &LineParser::bare<Op::ExpectEnded>},
        };
        return handlers;
    }

    // Needs at least one word, since words_[0] is read unchecked. parseScript() sees to that by
    // skipping blank lines first.
    void parse() {
        const std::string name = words_[0].text;
        const auto& handlers = commandTable();
        auto it = handlers.find(name);
        // A command word in quotes is refused even when its text is in the table.
        if (it == handlers.end() || words_[0].quoted)
            throw Problem{"unknown command '" + name + "'"};
        (this->*it->second)();
    }

  private:
    // Leaves the handler by throwing, so code after a call to it can rely on the arguments having
    // been right.
    [[noreturn]] void usage(const char* form) const {
        throw Problem{"wrong arguments, expected: " + std::string(form)};
    }
    // n counts the arguments without the command word: count(2, ...) wants three words in all.
    void count(size_t n, const char* form) const {
        if (words_.size() != n + 1)
            usage(form);
    }
    // Has no check on i, so a handler must settle the number of words, by count() or by its own
    // test, before it calls this.
    const std::string& arg(size_t i) const { return words_[i + 1].text; }
    // Unlike arg(), this may be asked about an argument that is not there; the answer is then
    // false. A quoted word does not count as a keyword, which lets a script pass the same letters
    // as plain text.
    bool argIs(size_t i, std::string_view keyword) const {
        return words_.size() > i + 1 && !words_[i + 1].quoted && words_[i + 1].text == keyword;
    }
    double number(size_t i, const char* what) const {
        const auto n = toNumber(arg(i));
        if (!n)
            throw Problem{std::string(what) + " is not a number: '" + arg(i) + "'"};
        return *n;
    }
    // Both limits are included. Text that is no whole number and a number outside the limits get
    // the same message. Callers choose limits that fit the type they cast to afterwards.
    int64_t integer(size_t i, const char* what, int64_t lo, int64_t hi) const {
        const auto n = toInteger(arg(i));
        if (!n || *n < lo || *n > hi)
            throw Problem{std::string(what) + " must be a whole number from " + std::to_string(lo) +
                          " to " + std::to_string(hi) + ": '" + arg(i) + "'"};
        return *n;
    }
    // Coordinates stay as written: the host hands them over as text.
    void coordinates(size_t i) {
        const double lat = number(i, "latitude"), lon = number(i + 1, "longitude");
        // The limits themselves pass: a latitude of -90 or a longitude of 180 is accepted.
        if (std::fabs(lat) > 90 || std::fabs(lon) > 180)
            throw Problem{"latitude must be within 90 and longitude within 180 degrees"};
        cmd_.text = arg(i);
        cmd_.text2 = arg(i + 1);
    }

    // The op is a template argument so that commands without arguments can share one body and
    // still have a plain member pointer for the table.
    template <Op op>
    void bare() {
        // With no arguments to show, the command word itself serves as the expected form.
        count(0, words_[0].text.c_str());
        cmd_.op = op;
    }
    // For commands with one free argument. A quoted empty word still counts as a word, so
    // expect-text "" gets through with empty text.
    template <Op op>
    void oneWord() {
        if (words_.size() != 2)
            throw Problem{"wrong arguments, expected: " + words_[0].text + " ARGUMENT"};
        cmd_.op = op;
        cmd_.text = arg(0);
    }

    // Judges the shape of the name alone. Whether such a zone is installed is looked up later, by
    // ScriptRunner::check().
    void tz() {
        count(1, "tz ZONE");
        const std::string& zone = arg(0);
        // The name is later joined to the zone directory as a path. A leading '/' would replace
        // that directory and ".." would climb out of it, so both are refused here.
        const bool plausible = !zone.empty() && zone.front() != '/' &&
                               zone.find("..") == std::string::npos &&
                               std::all_of(zone.begin(), zone.end(), [](char c) {
                                   // isalnum() is undefined for negative values, which a plain
                                   // char can hold for bytes above 127; the cast keeps the
                                   // argument in range.
                                   return std::isalnum(static_cast<unsigned char>(c)) || c == '/' ||
                                          c == '_' || c == '-' || c == '+';
                               });
        if (!plausible)
            throw Problem{"not a time zone name: '" + zone + "'"};
        cmd_.op = Op::Tz;
        cmd_.text = zone;
    }
    // Date and time are two words, hence two arguments. Whether that local time exists depends on
    // the zone, which ScriptRunner::check() follows through the script.
    void now() {
        count(2, "now YYYY-MM-DD HH:MM[:SS]");
        const auto when = toLocalDateTime(arg(0), arg(1));
        if (!when)
            throw Problem{"not a date and time: '" + arg(0) + " " + arg(1) + "'"};
        cmd_.op = Op::Now;
        cmd_.when = *when;
    }
    void frame() {
        count(1, "frame WxH");
        const std::string& s = arg(0);
        // The cut is at the first 'x': "640x960" gives 640 and 960. In "640x960x2" the second part
        // is "960x2", which is no whole number, so the size is refused.
        const size_t x = s.find('x');
        // substr() makes a temporary string that lives until the end of this statement. That is
        // long enough, as toInteger() returns a number and keeps no view of the text.
        const auto w = x == std::string::npos ? std::nullopt : toInteger(s.substr(0, x));
        const auto h = x == std::string::npos ? std::nullopt : toInteger(s.substr(x + 1));
        if (!w || !h || *w < 16 || *h < 16 || *w > 16384 || *h > 16384)
            throw Problem{"frame size must be WxH with each from 16 to 16384: '" + s + "'"};
        cmd_.op = Op::Frame;
        cmd_.numbers = {static_cast<double>(*w), static_cast<double>(*h)};
    }
    engine::Store::Type storeType(size_t i) const {
        const auto type = storeTypeFromName(arg(i));
        if (!type)
            throw Problem{"unknown store type '" + arg(i) +
                          "' (bool, int, float, double or string)"};
        return *type;
    }
    // Reads argument i as the given type. The type held by the returned variant matters as much as
    // the value, since the runner picks the store's setter by it; that is why the branches cast
    // exactly.
    engine::Store::Value storeValue(engine::Store::Type type, size_t i) const {
        using T = engine::Store::Type;
        const std::string& s = arg(i);
        switch (type) {
            case T::Bool:
                if (s != "true" && s != "false")
                    throw Problem{"a bool is true or false: '" + s + "'"};
                return s == "true";
            case T::Int:
                return static_cast<int32_t>(integer(i, "an int", INT32_MIN, INT32_MAX));
            case T::Float: {
                const double v = number(i, "a float");
                // Tested before the cast, because converting a double beyond float's range is
                // undefined. 1e39 is refused here, while 3e38 still fits.
                if (std::fabs(v) > std::numeric_limits<float>::max())
                    throw Problem{"out of a float's range: '" + s + "'"};
                return static_cast<float>(v);
            }
            case T::Double:
                return number(i, "a double");
            // Text is taken as written, quoted or not, so 19 becomes the string "19".
            case T::Text:
                return s;
        }
        return s;
    }
    void set() {
        count(3, "set KEY TYPE VALUE");
        cmd_.op = Op::Set;
        cmd_.text = arg(0);
        cmd_.storeType = storeType(1);
        // Has to follow the line above: the value is read according to the type just stored.
        cmd_.storeValue = storeValue(cmd_.storeType, 2);
    }
    void random() {
        if (words_.size() < 2)
            usage("random V...");
        cmd_.op = Op::Random;
        // i counts arguments, so the bound is one less than the number of words: "random 5 7" has
        // three words and i takes 0 and 1.
        for (size_t i = 0; i + 1 < words_.size(); ++i)
            cmd_.randoms.push_back(
                static_cast<uint32_t>(integer(i, "a random value", 0, UINT32_MAX)));
    }
    void network() {
        count(1, "network up|down");
        if (argIs(0, "up"))
            cmd_.op = Op::NetworkUp;
        else if (argIs(0, "down"))
            cmd_.op = Op::NetworkDown;
        else
            usage("network up|down");
    }
    // Refuses a path the services do not know while the script is still being parsed, so a
    // misspelt one is caught before the run starts.
    void servedPath(size_t i) {
        if (!services::isServedPath(arg(i)))
            throw Problem{"the services serve no path '" + arg(i) + "'"};
        cmd_.text = arg(i);
    }
    // The first argument picks the form. Its number of words is checked inside the branch, because
    // the forms differ in length and the narrower message helps more than the full list.
    void service() {
        constexpr const char* form =
            "service config FIELD NUMBER | weather ID WIND NAME | talk-count N | talk \"DOC\" | "
            "talk default | fail PATH | ok PATH | raw PATH \"BODY\"";
        if (words_.size() < 2)
            usage(form);
        if (argIs(0, "config")) {
            count(3, "service config FIELD NUMBER");
            // Checked by name here, before the value is read, so an unknown field is reported
            // ahead of a bad number.
            if (!services::isConfigNumericField(arg(1)))
                throw Problem{"the configuration has no numeric field '" + arg(1) + "'"};
            cmd_.op = Op::ServiceConfig;
            cmd_.text = arg(1);
            cmd_.numbers = {number(2, "the value")};
        } else if (argIs(0, "weather")) {
            count(4, "service weather ID WIND NAME");
            // Held as a double because cmd_.numbers holds doubles. Whole numbers of this size are
            // exact there, so the runner can cast the id back to int without loss.
            const double id = static_cast<double>(integer(1, "the condition id", 0, 9999));
            const double wind = number(2, "the wind speed");
            if (wind < 0)
                throw Problem{"the wind speed cannot be negative"};
            cmd_.op = Op::ServiceWeather;
            cmd_.numbers = {id, wind};
            cmd_.text = arg(3);
        } else if (argIs(0, "talk-count")) {
            count(2, "service talk-count N");
            cmd_.op = Op::ServiceTalkCount;
            // The upper limit is that of a 32-bit int, as the runner casts the count to int.
            cmd_.numbers = {static_cast<double>(integer(1, "the talk count", 0, INT32_MAX))};
        } else if (argIs(0, "talk")) {
            count(2, "service talk \"DOC\" | service talk default");
            // The bare word default asks for the standard document; "default" in quotes is a
            // document with that text, because argIs() ignores quoted words. The text is stored in
            // both cases, but the runner uses it for ServiceTalk alone.
            cmd_.op = argIs(1, "default") ? Op::ServiceTalkDefault : Op::ServiceTalk;
            cmd_.text = arg(1);
        } else if (argIs(0, "fail") || argIs(0, "ok")) {
            count(2, "service fail|ok PATH");
            cmd_.op = argIs(0, "fail") ? Op::ServiceFail : Op::ServiceOk;
            servedPath(1);
        } else if (argIs(0, "raw")) {
            count(3, "service raw PATH \"BODY\"");
            cmd_.op = Op::ServiceRaw;
            servedPath(1);
            cmd_.text2 = arg(2);
        } else {
            usage(form);
        }
    }
    // Covers standing answers (auto), answers to one request, and clear. Where a keyword such as
    // off or cancel stands in place of values, the shorter form is tested first.
    void host() {
        constexpr const char* form =
            "host auto location|density ... | picker | location | tweet | auth | density | clear";
        if (words_.size() < 2)
            usage(form);
        if (argIs(0, "auto")) {
            // "host auto location off" is four words, while the form with LAT and LON is five.
            // With a stray word behind it, off is read as a latitude in the next branch and
            // refused as no number.
            if (argIs(1, "location") && argIs(2, "off") && words_.size() == 4) {
                cmd_.op = Op::HostAutoLocationOff;
            } else if (argIs(1, "location")) {
                count(4, "host auto location LAT LON | host auto location off");
                cmd_.op = Op::HostAutoLocation;
                coordinates(2);
            } else if (argIs(1, "density") && argIs(2, "off") && words_.size() == 4) {
                cmd_.op = Op::HostAutoDensityOff;
            } else if (argIs(1, "density")) {
                count(3, "host auto density D | host auto density off");
                cmd_.op = Op::HostAutoDensity;
                cmd_.numbers = {density(2)};
            } else {
                usage("host auto location ... | host auto density ...");
            }
        } else if (argIs(0, "picker")) {
            // "host picker cancel" is three words and must be handled before count(3), which
            // demands four.
            if (argIs(1, "cancel") && words_.size() == 3) {
                cmd_.op = Op::HostPickerCancel;
                return;
            }
            count(3, "host picker H M | host picker cancel");
            cmd_.op = Op::HostPicker;
            // The hour is on a 24-hour clock, so 23 59 is the last time accepted and 24 0 is
            // refused.
            cmd_.numbers = {static_cast<double>(integer(1, "the hour", 0, 23)),
                            static_cast<double>(integer(2, "the minute", 0, 59))};
        } else if (argIs(0, "location")) {
            if (argIs(1, "cancel") && words_.size() == 3) {
                cmd_.op = Op::HostLocationCancel;
                return;
            }
            count(3, "host location LAT LON | host location cancel");
            cmd_.op = Op::HostLocation;
            coordinates(1);
        } else if (argIs(0, "tweet") || argIs(0, "auth")) {
            // tweet and auth differ just in their op and usage text, so they share one branch.
            const bool tweet = argIs(0, "tweet");
            count(2, tweet ? "host tweet ok|fail" : "host auth ok|fail");
            if (!argIs(1, "ok") && !argIs(1, "fail"))
                usage(tweet ? "host tweet ok|fail" : "host auth ok|fail");
            cmd_.op = tweet ? Op::HostTweet : Op::HostAuth;
            cmd_.flag = argIs(1, "ok");
        } else if (argIs(0, "density")) {
            if (argIs(1, "fail") && words_.size() == 3) {
                cmd_.op = Op::HostDensityFail;
                return;
            }
            count(2, "host density D | host density fail");
            cmd_.op = Op::HostDensity;
            cmd_.numbers = {density(1)};
        } else if (argIs(0, "clear")) {
            count(1, "host clear");
            cmd_.op = Op::HostClear;
        } else {
            usage(form);
        }
    }
    // Zero is refused as well as negative values. All three commands that take a density come
    // through here.
    double density(size_t i) const {
        const double d = number(i, "the density");
        if (d <= 0)
            throw Problem{"the density must be above 0"};
        return d;
    }
    void advance() {
        count(1, "advance DURATION (such as 500ms, 1.5s, 10m, 2h)");
        const auto d = toDuration(arg(0));
        if (!d)
            throw Problem{"not a duration (such as 500ms, 1.5s, 10m, 2h): '" + arg(0) + "'"};
        cmd_.op = Op::Advance;
        // The amount is stored in seconds whatever unit was written: "2h" becomes 7200.
        cmd_.numbers = {*d};
    }
    // Any finite numbers will do, fractions and negatives included; they are not compared with the
    // frame size.
    void tap() {
        count(2, "tap X Y");
        cmd_.op = Op::Tap;
        cmd_.numbers = {number(0, "X"), number(1, "Y")};
    }
    void tapImage() {
        if (words_.size() != 2 && words_.size() != 3)
            usage("tap-image FILE [N]");
        cmd_.op = Op::TapImage;
        cmd_.text = arg(0);
        // 0 stands for "no N given". N itself starts at 1, so the two cannot be confused when the
        // runner reads this.
        cmd_.numbers = {words_.size() == 3 ? static_cast<double>(integer(1, "N", 1, INT32_MAX))
                                           : 0.0};
    }
    // Splits a path such as "12/7" into the tags 12 and 7 and keeps the written form for the
    // runner's messages. The tags are appended, so it expects cmd_.tags to be empty.
    void tagPath(size_t i) {
        const std::string& s = arg(i);
        size_t start = 0;
        while (true) {
            const size_t slash = s.find('/', start);
            // For "12/7" the first round takes two characters from 0 and sets start to 3; the
            // second finds no slash and takes the rest. An empty piece, as in "12//7" or "12/", is
            // no number and is refused.
            const auto tag = toInteger(std::string_view(s).substr(
                start, slash == std::string::npos ? s.npos : slash - start));
            if (!tag || *tag < INT32_MIN || *tag > INT32_MAX)
                throw Problem{"a tag path is whole numbers separated by '/': '" + s + "'"};
            cmd_.tags.push_back(static_cast<int>(*tag));
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
        cmd_.text = s;
    }
    void tapTag() {
        count(1, "tap-tag T[/T...]");
        cmd_.op = Op::TapTag;
        tagPath(0);
    }
    // The index counts from 0. Whether the table has that many cells is known just at run time, so
    // tapCell() in the runner tests it.
    void tapCell() {
        count(1, "tap-cell INDEX");
        cmd_.op = Op::TapCell;
        cmd_.numbers = {static_cast<double>(integer(0, "the index", 0, INT32_MAX))};
    }
    void key() {
        count(1, "key back");
        if (!argIs(0, "back"))
            usage("key back");
        cmd_.op = Op::KeyBack;
    }
    void screenshot() {
        count(1, "screenshot FILE");
        cmd_.op = Op::Screenshot;
        cmd_.text = arg(0);
    }
    void dump() {
        count(1, "dump store|tree|host|log");
        if (argIs(0, "store"))
            cmd_.op = Op::DumpStore;
        else if (argIs(0, "tree"))
            cmd_.op = Op::DumpTree;
        else if (argIs(0, "host"))
            cmd_.op = Op::DumpHost;
        else if (argIs(0, "log"))
            cmd_.op = Op::DumpLog;
        else
            usage("dump store|tree|host|log");
    }
    // Takes the same arguments as set and reads them in the same order, type before value, so an
    // expected value ends up with the same type as a stored one.
    void expectStore() {
        count(3, "expect-store KEY TYPE VALUE");
        cmd_.op = Op::ExpectStore;
        cmd_.text = arg(0);
        cmd_.storeType = storeType(1);
        cmd_.storeValue = storeValue(cmd_.storeType, 2);
    }
    void expectNode() {
        count(2, "expect-node T[/T...] visible|hidden|missing");
        cmd_.op = Op::ExpectNode;
        tagPath(0);
        if (argIs(1, "visible"))
            cmd_.nodeState = NodeState::Visible;
        else if (argIs(1, "hidden"))
            cmd_.nodeState = NodeState::Hidden;
        else if (argIs(1, "missing"))
            cmd_.nodeState = NodeState::Missing;
        else
            usage("expect-node T[/T...] visible|hidden|missing");
    }
    // Refuses an unknown name at parse time. Otherwise a misspelt method in a count of 0 could
    // look like a success.
    void hostMethod(size_t i) {
        if (std::find(kHostMethods.begin(), kHostMethods.end(), arg(i)) == kHostMethods.end())
            throw Problem{"the host has no method '" + arg(i) + "'"};
        cmd_.text = arg(i);
    }
    void expectHost() {
        if (words_.size() < 2)
            usage("expect-host METHOD [ARG...]");
        cmd_.op = Op::ExpectHost;
        hostMethod(0);
        // Starts at 2, after the command word and the method. With no further words the list stays
        // empty.
        for (size_t i = 2; i < words_.size(); ++i) {
            HostArg a;
            a.text = words_[i].text;
            // An unquoted word that reads as a number is marked as one; any other stays text. So
            // 19 is a number, "19" in quotes is not, and the text is kept either way.
            if (!words_[i].quoted)
                if (const auto n = toNumber(a.text)) {
                    a.isNumber = true;
                    a.number = *n;
                }
            cmd_.hostArgs.push_back(std::move(a));
        }
    }
    void expectHostCount() {
        count(2, "expect-host-count METHOD N");
        cmd_.op = Op::ExpectHostCount;
        hostMethod(0);
        cmd_.numbers = {static_cast<double>(integer(1, "N", 0, INT32_MAX))};
    }
    void expectMessagebox() {
        count(2, "expect-messagebox \"TITLE\" \"TEXT\"");
        cmd_.op = Op::ExpectMessagebox;
        cmd_.text = arg(0);
        cmd_.text2 = arg(1);
    }
    void expectAudio() {
        count(2, "expect-audio FILE playing|paused|none");
        cmd_.op = Op::ExpectAudio;
        cmd_.text = arg(0);
        if (argIs(1, "playing"))
            cmd_.audioState = engine::AudioState::Playing;
        else if (argIs(1, "paused"))
            cmd_.audioState = engine::AudioState::Paused;
        else if (argIs(1, "none"))
            cmd_.audioState = engine::AudioState::None;
        else
            usage("expect-audio FILE playing|paused|none");
    }
    void expectAdCount() {
        count(2, "expect-ad-count interstitial|banner|registration|spot N");
        // The call both tests the name and fills cmd_.adKind, so it has to come before the rest of
        // the command is used.
        if (!ads::AdNetworks::kindFromName(arg(0), cmd_.adKind))
            usage("expect-ad-count interstitial|banner|registration|spot N");
        cmd_.op = Op::ExpectAdCount;
        cmd_.text = arg(0);
        cmd_.numbers = {static_cast<double>(integer(1, "N", 0, INT32_MAX))};
    }
    // An unquoted * gives an empty optional, which is distinct from 0. A quoted one goes on to
    // number() and is refused.
    std::optional<double> numberOrAny(size_t i, const char* what) const {
        if (argIs(i, "*"))
            return std::nullopt;
        return number(i, what);
    }
    void expectAdBanner() {
        count(2, "expect-ad-banner X Y");
        cmd_.op = Op::ExpectAdBanner;
        cmd_.bannerX = numberOrAny(0, "X");
        cmd_.bannerY = numberOrAny(1, "Y");
    }

    std::vector<Word> words_;
    // A reference to the caller's Command, which must therefore outlive the parser.
    Command& cmd_;
};

// The order rules need the whole script: they are checked as the commands come.
class OrderRules {
  public:
    // Returns the text of the broken rule, or nothing. A call also records what it has seen, so it
    // must be made once per command, in script order.
    std::optional<std::string> check(Op op) {
        if (op == Op::Launch) {
            if (launched_)
                return "a second launch";
            launched_ = true;
            return std::nullopt;
        }
        if (op == Op::Tz || op == Op::Frame) {
            const char* name = op == Op::Tz ? "tz" : "frame";
            // Tested before the repeat, so a second tz that comes after launch is reported as "tz
            // after launch".
            if (launched_)
                return std::string(name) + " after launch";
            // A reference, so that setting seen below changes the member for the right command.
            bool& seen = op == Op::Tz ? tzSeen_ : frameSeen_;
            if (seen)
                return std::string("a second ") + name;
            seen = true;
            return std::nullopt;
        }
        // The other ops are judged by their traits alone; one that does not need the launch may
        // stand on either side of it.
        if (opTraits(op).needsLaunch && !launched_)
            return "an acting command before launch";
        return std::nullopt;
    }

  private:
    // Stays true once set: a restart in the script does not allow tz, frame or another launch.
    bool launched_ = false;
    bool tzSeen_ = false;
    bool frameSeen_ = false;
};

}  // namespace

// One cursor, i, walks the line. '#' has no meaning here, so a remark behind a command is split
// into words like anything else and will usually upset the number of arguments.
std::variant<std::vector<Word>, std::string> splitWords(std::string_view line) {
    std::vector<Word> words;
    size_t i = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < line.size()) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        Word w;
        if (line[i] != '"') {
            while (i < line.size() && !blank(line[i])) {
                // Whether a word is quoted holds for the whole of it, so a mixed form such as ab"c
                // d" is refused instead of being joined as a shell would.
                if (line[i] == '"')
                    return std::string("a quote inside a word (quote the whole word)");
                w.text += line[i++];
            }
            words.push_back(std::move(w));
            continue;
        }
        // Set before any character is read, so "" yields a word that is empty but quoted.
        w.quoted = true;
        ++i;
        bool closed = false;
        while (i < line.size()) {
            // The cursor moves past the character at once. After the closing quote it therefore
            // stands on the character behind it, which the check after the loop relies on.
            const char c = line[i++];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c != '\\') {
                w.text += c;
                continue;
            }
            // Without this test the next read would go past the end of the line.
            if (i >= line.size())
                return std::string("a backslash at the end of the line");
            const char e = line[i++];
            if (e == 'n')
                w.text += '\n';
            else if (e == '"')
                w.text += '"';
            else if (e == '\\')
                w.text += '\\';
            else
                return std::string("unknown escape '\\") + e + "' (\\n, \\\" and \\\\ only)";
        }
        if (!closed)
            return std::string("a quote that is not closed");
        // Refuses "a"b and also "a""b", which could otherwise pass as two words with no blank
        // between them.
        if (i < line.size() && !blank(line[i]))
            return std::string("a closing quote followed by other characters");
        words.push_back(std::move(w));
    }
    return words;
}

std::vector<std::string> commandWords() {
    std::vector<std::string> words;
    for (const auto& entry : LineParser::commandTable()) words.push_back(entry.first);
    return words;
}

std::variant<Script, ParseError> parseScript(std::string_view text) {
    Script script;
    OrderRules order;
    int lineNo = 0;
    size_t start = 0;
    // The test is <= so that the text behind the last newline gets its turn, even if empty. With
    // "launch\n", 7 characters long, start becomes 7, the empty second line is skipped, and start
    // becomes 8, which ends the loop.
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++lineNo;
        // Lets scripts with Windows line ends through; the '\r' would otherwise stick to the last
        // word.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const size_t first = line.find_first_not_of(" \t");
        // A '#' opens a comment as the first character that is not blank, so comments may be
        // indented. Skipped lines have been counted already, which keeps the numbers in errors
        // right.
        if (first == std::string_view::npos || line[first] == '#')
            continue;

        // The line holds something other than blanks, so on success there is at least one word, as
        // LineParser::parse() requires.
        auto split = splitWords(line);
        if (auto* error = std::get_if<std::string>(&split))
            return ParseError{lineNo, *error};
        Command cmd;
        cmd.line = lineNo;
        // Kept from the first character that is not blank; blanks at the end of the line stay.
        cmd.source = std::string(line.substr(first));
        try {
            LineParser(std::move(std::get<std::vector<Word>>(split)), cmd).parse();
        } catch (const Problem& p) {
            return ParseError{lineNo, p.message};
        }
        // The op is known just after parsing, so when a line has both a bad argument and a wrong
        // place, the argument is what gets reported.
        if (auto problem = order.check(cmd.op))
            return ParseError{lineNo, *problem};
        script.commands.push_back(std::move(cmd));
    }
    return script;
}

}  // namespace desktop
