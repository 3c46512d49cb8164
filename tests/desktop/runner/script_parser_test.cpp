/*
 * Checks that script text turns into the right commands and that faulty text is refused with the
 * right line and message. The tests call splitWords, parseScript and parseLocalDateTime directly,
 * so nothing here runs a script or starts an engine. Most are tables walked by a loop, with the
 * input streamed into the failure message so that a failing row can be found. Two helpers sit
 * between the tests and parseScript: one turns a parse error into a test failure, the other puts a
 * launch in front of a single line and hands back the command made from it.
 */
#include "runner/script_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace desktop {
namespace {

// A parse error is recorded as a non-fatal failure and an empty Script comes back, so the calling
// test runs on. Callers that index into commands must check the size first.
Script parsed(const std::string& text) {
    auto result = parseScript(text);
    if (auto* e = std::get_if<ParseError>(&result)) {
        ADD_FAILURE() << "line " << e->line << ": " << e->message << "\nin: " << text;
        return {};
    }
    return std::get<Script>(result);
}

Command one(const std::string& line) {
    // Acting commands need a launch before them.
    Script s = parsed("launch\n" + line);
    // After a failed parse the script is empty, and commands[1] would be out of range. A default
    // Command is returned instead; the failure itself is already recorded.
    if (s.commands.size() != 2)
        return {};
    return s.commands[1];
}

// words and quoted run in parallel and must have the same length, because the loop indexes both by
// the number of words found.
struct WordsCase {
    std::string line;
    std::vector<std::string> words;
    std::vector<bool> quoted;
};

TEST(DesktopScriptWords, SplitsOnBlanksAndReadsQuotedEscapes) {
    // The quoted flag is expected apart from the text, since "19" and 19 give the same text but
    // later parse differently. In the raw-string rows the parser itself sees the backslashes: a\nb
    // arrives as four characters and must come out as a, a real newline, b. An empty pair of
    // quotes still counts as a word, and a # after the first word does not start a comment.
    const std::vector<WordsCase> cases = {
        {"tap 10 20", {"tap", "10", "20"}, {false, false, false}},
        {"  tap\t10   20  ", {"tap", "10", "20"}, {false, false, false}},
        {"expect-text \"本日の 出勤\"", {"expect-text", "本日の 出勤"}, {false, true}},
        {R"(x "a\nb" "q\"q" "b\\s")", {"x", "a\nb", "q\"q", "b\\s"}, {false, true, true, true}},
        {R"(x "")", {"x", ""}, {false, true}},
        {"x \"19\" 19", {"x", "19", "19"}, {false, true, false}},
        {"x #notacomment", {"x", "#notacomment"}, {false, false}},
    };
    for (const auto& c : cases) {
        auto result = splitWords(c.line);
        // splitWords gives either the words or a message as a string. Stopping here keeps std::get
        // from throwing on the wrong alternative.
        ASSERT_TRUE(std::holds_alternative<std::vector<Word>>(result)) << c.line;
        const auto& words = std::get<std::vector<Word>>(result);
        ASSERT_EQ(words.size(), c.words.size()) << c.line;
        for (size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(words[i].text, c.words[i]) << c.line;
            EXPECT_EQ(words[i].quoted, c.quoted[i]) << c.line;
        }
    }
}

TEST(DesktopScriptWords, RejectsBrokenQuoting) {
    // In order: a quote left open, an escape that is not accepted (\t), a quote opening in the
    // middle of a word, text directly after a closing quote, and a line that ends on a backslash
    // inside an open quote.
    for (const char* line : {"x \"open", R"(x "bad\t")", "x ab\"c\"", "x \"a\"b", R"(x "end\)"}) {
        EXPECT_TRUE(std::holds_alternative<std::string>(splitWords(line))) << line;
    }
}

TEST(DesktopScriptParser, ReadsEveryCommandForm) {
    struct Case {
        std::string line;
        Op op;
    };
    // Some words get an Op of their own instead of an argument value, as off, cancel and default
    // do. Quoting can decide which: a bare default gives ServiceTalkDefault, while "default" in
    // quotes is ordinary talk text and gives ServiceTalk.
    const std::vector<Case> cases = {
        {"set Key_X int 9", Op::Set},
        {"random 1 4294967295 0", Op::Random},
        {"network up", Op::NetworkUp},
        {"network down", Op::NetworkDown},
        {"service config rare_ratio 5", Op::ServiceConfig},
        {"service weather 500 12.5 Osaka", Op::ServiceWeather},
        {"service talk-count 3", Op::ServiceTalkCount},
        {"service talk \"{\\\"a\\\":1}\"", Op::ServiceTalk},
        {"service talk default", Op::ServiceTalkDefault},
        {"service talk \"default\"", Op::ServiceTalk},
        {"service fail /pomuta/talk/talk_file_select.php", Op::ServiceFail},
        {"service ok /pomuta/talk/talk_file_select.php", Op::ServiceOk},
        {"service raw /pomuta/date.php \"x\"", Op::ServiceRaw},
        {"host auto location 35.6812 139.7671", Op::HostAutoLocation},
        {"host auto location off", Op::HostAutoLocationOff},
        {"host auto density 3", Op::HostAutoDensity},
        {"host auto density off", Op::HostAutoDensityOff},
        {"now 2026-03-05 08:30", Op::Now},
        {"advance 1.5s", Op::Advance},
        {"tap 320 100.5", Op::Tap},
        {"tap-image bg_loading.jpg", Op::TapImage},
        {"tap-image button.png 2", Op::TapImage},
        {"tap-tag 3/-1/7", Op::TapTag},
        {"tap-cell 0", Op::TapCell},
        {"key back", Op::KeyBack},
        {"background", Op::Background},
        {"foreground", Op::Foreground},
        {"restart", Op::Restart},
        {"host picker 19 15", Op::HostPicker},
        {"host picker cancel", Op::HostPickerCancel},
        {"host location 35 139", Op::HostLocation},
        {"host location cancel", Op::HostLocationCancel},
        {"host tweet ok", Op::HostTweet},
        {"host auth fail", Op::HostAuth},
        {"host density 2.5", Op::HostDensity},
        {"host density fail", Op::HostDensityFail},
        {"host clear", Op::HostClear},
        {"screenshot out/a.png", Op::Screenshot},
        {"dump store", Op::DumpStore},
        {"dump tree", Op::DumpTree},
        {"dump host", Op::DumpHost},
        {"dump log", Op::DumpLog},
        {"expect-scene MyPageScene", Op::ExpectScene},
        {"expect-store Key_X double 1.5", Op::ExpectStore},
        {"expect-store-missing Key_X", Op::ExpectStoreMissing},
        {"expect-text \"a b\"", Op::ExpectText},
        {"expect-no-text x", Op::ExpectNoText},
        {"expect-text-contains x", Op::ExpectTextContains},
        {"expect-no-text-contains x", Op::ExpectNoTextContains},
        {"expect-image a.png", Op::ExpectImage},
        {"expect-no-image a.png", Op::ExpectNoImage},
        {"expect-node 1/2 hidden", Op::ExpectNode},
        {"expect-log \"MyPageScene:onEnter\"", Op::ExpectLog},
        {"expect-no-log x", Op::ExpectNoLog},
        {"expect-host getPicker 2 19 15", Op::ExpectHost},
        {"expect-host-count tweet 0", Op::ExpectHostCount},
        {"expect-messagebox \"t\" \"x\"", Op::ExpectMessagebox},
        {"expect-no-messagebox", Op::ExpectNoMessagebox},
        {"expect-audio sound/tw029.mp3 paused", Op::ExpectAudio},
        {"expect-ad-count banner 1", Op::ExpectAdCount},
        {"expect-ad-banner * 10.5", Op::ExpectAdBanner},
        {"expect-layout", Op::ExpectLayout},
        {"expect-ended", Op::ExpectEnded},
    };
    for (const auto& c : cases) {
        const Command cmd = one(c.line);
        EXPECT_EQ(cmd.op, c.op) << c.line;
        EXPECT_EQ(cmd.line, 2) << c.line;
        EXPECT_EQ(cmd.source, c.line);
    }
}

TEST(DesktopScriptParser, ConvertsArguments) {
    struct Case {
        std::string line;
        std::vector<double> numbers;
    };
    // Durations are stored in seconds whatever the unit: 500ms gives 0.5, 10m gives 10 * 60 = 600
    // and 2h gives 2 * 3600 = 7200.
    const std::vector<Case> durations = {
        {"advance 500ms", {0.5}}, {"advance 1.5s", {1.5}}, {"advance 10m", {600}},
        {"advance 2h", {7200}},   {"advance 0s", {0}},
    };
    for (const auto& c : durations) EXPECT_EQ(one(c.line).numbers, c.numbers) << c.line;

    // With no index given, numbers holds a single 0 and is not empty. An explicit 0 is refused in
    // the error table below, so 0 can only mean that the index was left out.
    EXPECT_EQ(one("tap-image b.png").numbers, std::vector<double>{0});
    EXPECT_EQ(one("tap-image b.png 3").numbers, std::vector<double>{3});
    EXPECT_EQ(one("tap-tag 3/-1/7").tags, (std::vector<int>{3, -1, 7}));
    EXPECT_EQ(one("random 0 4294967295").randoms, (std::vector<uint32_t>{0, 4294967295u}));

    // After C++ has read the literal, the value is "a \"b\"" with its outer quotes. The parser
    // drops those and undoes the escapes, leaving a "b".
    const Command set = one("set Key_S string \"a \\\"b\\\"\"");
    EXPECT_EQ(set.storeType, engine::Store::Type::Text);
    EXPECT_EQ(std::get<std::string>(set.storeValue), "a \"b\"");
    // The type word in the line decides which alternative storeValue holds; std::get throws if it
    // is another one. The float check can be exact because 0.25 has an exact binary form.
    EXPECT_EQ(std::get<bool>(one("set K bool false").storeValue), false);
    EXPECT_EQ(std::get<int32_t>(one("set K int -2147483648").storeValue), INT32_MIN);
    EXPECT_EQ(std::get<float>(one("set K float 0.25").storeValue), 0.25f);

    // 2024 is a leap year, so 29 February is accepted; the same day in 2026 is among the errors
    // below.
    const Command now = one("now 2024-02-29 23:59:58");
    EXPECT_EQ(now.when.year, 2024);
    EXPECT_EQ(now.when.month, 2);
    EXPECT_EQ(now.when.day, 29);
    EXPECT_EQ(now.when.second, 58);

    // The method name is not counted in hostArgs, which leaves four. Quoted 19 stays text, bare 19
    // becomes a number, and a bare word that is no number, such as the address, is kept as text.
    const Command host = one("expect-host webView \"19\" 19 https://x 2.5");
    ASSERT_EQ(host.hostArgs.size(), 4u);
    EXPECT_FALSE(host.hostArgs[0].isNumber);
    EXPECT_TRUE(host.hostArgs[1].isNumber);
    EXPECT_EQ(host.hostArgs[1].number, 19);
    EXPECT_FALSE(host.hostArgs[2].isNumber);
    EXPECT_EQ(host.hostArgs[3].number, 2.5);

    // A * leaves the coordinate without a value, which differs from a coordinate of 0.
    const Command banner = one("expect-ad-banner * 10.5");
    EXPECT_FALSE(banner.bannerX.has_value());
    EXPECT_EQ(banner.bannerY, 10.5);

    // Coordinates are kept as typed, so the trailing zeros survive; a round trip through double
    // would lose them.
    const Command loc = one("host location 35.681200 139.767100");
    EXPECT_EQ(loc.text, "35.681200");
    EXPECT_EQ(loc.text2, "139.767100");
}

TEST(DesktopScriptParser, SkipsCommentsBlankLinesAndCarriageReturns) {
    const Script s = parsed("# a comment\n\n   \n  # indented comment\r\nlaunch\r\nkey back\n");
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[0].line, 5);
    EXPECT_EQ(s.commands[1].line, 6);
    EXPECT_EQ(s.commands[1].op, Op::KeyBack);
    EXPECT_TRUE(parsed("").commands.empty());
}

TEST(DesktopScriptParser, ReportsTheFirstBadLine) {
    struct Case {
        std::string script;
        int line;
        std::string fragment;
    };
    // Each fragment is only part of the expected message, so the wording around it may change
    // freely. Numeric limits are tested one step outside: 2147483648 is one above the largest
    // int32_t, and 4294967296 one above the largest uint32_t. The rows about order hold
    // well-formed commands that are refused for their place in the script, except the last, whose
    // quote is never closed.
    const std::vector<Case> cases = {
        {"launch\nfly away", 2, "unknown command 'fly'"},
        {"\"launch\"", 1, "unknown command"},
        {"launch\ntap 1", 2, "tap X Y"},
        {"launch\ntap 1 two", 2, "not a number"},
        {"launch\ntap 1 nan", 2, "not a number"},
        {"launch\nadvance 5", 2, "not a duration"},
        {"launch\nadvance -1s", 2, "not a duration"},
        {"launch\nadvance 1d", 2, "not a duration"},
        {"now 2026-02-29 08:00", 1, "not a date"},
        {"now 2026-03-05 24:00", 1, "not a date"},
        {"now 2026-3-5 08:00", 1, "not a date"},
        {"now 2026-03-05", 1, "now YYYY-MM-DD"},
        {"frame 720", 1, "WxH"},
        {"frame 8x8", 1, "WxH"},
        {"set K int 1.5", 1, "whole number"},
        {"set K int 2147483648", 1, "whole number"},
        {"set K bool yes", 1, "true or false"},
        {"set K text x", 1, "unknown store type"},
        {"set K int", 1, "set KEY TYPE VALUE"},
        {"random", 1, "random V"},
        {"random 4294967296", 1, "whole number"},
        {"random -1", 1, "whole number"},
        {"network sideways", 1, "network up|down"},
        {"service config no_such_field 1", 1, "no numeric field"},
        {"service fail /etc/passwd", 1, "serve no path"},
        {"service weather 800 -1 Tokyo", 1, "negative"},
        {"host auto location 91 0", 1, "latitude"},
        {"host auto density 0", 1, "above 0"},
        {"launch\nhost picker 24 0", 2, "hour"},
        {"launch\nhost picker 9 60", 2, "minute"},
        {"launch\nhost tweet maybe", 2, "ok|fail"},
        {"launch\ntap-image", 2, "tap-image FILE"},
        {"launch\ntap-image b.png 0", 2, "N must be"},
        {"launch\ntap-tag 1//2", 2, "tag path"},
        {"launch\ntap-tag a", 2, "tag path"},
        {"launch\nkey home", 2, "key back"},
        {"dump memory", 1, "dump store"},
        {"expect-node 1 shown", 1, "visible|hidden|missing"},
        {"expect-host fetch", 1, "no method 'fetch'"},
        {"expect-host-count tweet -1", 1, "whole number"},
        {"expect-messagebox \"only title\"", 1, "TITLE"},
        {"expect-audio a.mp3 loud", 1, "playing|paused|none"},
        {"expect-ad-count popup 1", 1, "interstitial"},
        {"expect-ad-banner 1", 1, "X Y"},
        {"expect-ended now", 1, "wrong arguments"},
        {"tz ../etc", 1, "time zone"},
        // order
        {"launch\ntz Asia/Tokyo", 2, "tz after launch"},
        {"launch\nframe 720x1280", 2, "frame after launch"},
        {"tz Asia/Tokyo\ntz UTC", 2, "a second tz"},
        {"frame 720x1280\nframe 720x1280", 2, "a second frame"},
        {"launch\nlaunch", 2, "a second launch"},
        {"tap 1 2", 1, "before launch"},
        {"advance 1s", 1, "before launch"},
        {"restart", 1, "before launch"},
        {"host picker 9 0", 1, "before launch"},
        {"screenshot a.png", 1, "before launch"},
        {"launch\nline \"broken", 2, "not closed"},
    };
    for (const auto& c : cases) {
        auto result = parseScript(c.script);
        ASSERT_TRUE(std::holds_alternative<ParseError>(result)) << c.script;
        const auto& e = std::get<ParseError>(result);
        EXPECT_EQ(e.line, c.line) << c.script;
        EXPECT_NE(e.message.find(c.fragment), std::string::npos) << c.script << " -> " << e.message;
    }
}

TEST(DesktopScriptParser, AllowsSettingUpAndExpectingBeforeLaunch) {
    // Eleven commands come before launch and five after it, 17 in all. now, set and random appear
    // on both sides because they are allowed in either place, unlike tz and frame.
    const Script s = parsed(
        "tz Asia/Tokyo\nframe 720x1280\nnow 2026-03-05 08:30\nset K int 1\nrandom 5\n"
        "network down\nservice talk default\nhost auto density off\nhost clear\n"
        "expect-store K int 1\ndump store\nlaunch\nnow 2026-03-06 08:30\nset K int 2\n"
        "random 7\nexpect-ended\nrestart\n");
    EXPECT_EQ(s.commands.size(), 17u);
}

TEST(DesktopLocalDateTime, ParsesTheCommandLineForm) {
    // Seconds are optional in this form: both HH:MM and HH:MM:SS are read.
    EXPECT_TRUE(parseLocalDateTime("2026-03-05 18:45").has_value());
    EXPECT_EQ(parseLocalDateTime("2026-03-05 18:45:30")->second, 30);
    // A missing time, a month 13 and free text are refused, and so is a real date before 1970.
    for (const char* bad : {"2026-03-05", "2026-13-01 00:00", "1969-12-31 23:59", "tomorrow 9:00"})
        EXPECT_FALSE(parseLocalDateTime(bad).has_value()) << bad;
}

}  // namespace
}  // namespace desktop
