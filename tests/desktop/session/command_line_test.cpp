/*
 * Checks how an argument list turns into settings or a refusal. The parser returns a variant
 * holding either a filled CommandLine or the refusal's text, so a test has to settle which one it
 * got before reading it. One test reads fields back from accepted lists; the other walks a table
 * of bad lists and looks for a telling piece of each message.
 */
#include "session/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace desktop {
namespace {

TEST(DesktopCommandLine, ReadsEveryOption) {
    // Mixes both spellings on purpose: a value may follow as its own argument or be joined by '=',
    // so --frame=640x960 must give width 640 and height 960.
    const auto parsed =
        parseCommandLine({"--data-dir", "/tmp/d", "--frame=640x960", "--content-server",
                          "http://127.0.0.1:8080", "--weather-server=https://weather.example",
                          "--now", "2026-03-05 17:50", "--time-scale", "60", "--host", "jvm"});
    // The streamed std::get runs only when the assertion fails, which is when the variant holds
    // the message; on success it would throw.
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << std::get<std::string>(parsed);
    const auto& line = std::get<CommandLine>(parsed);
    EXPECT_FALSE(line.headless);
    EXPECT_EQ(line.dataDir, "/tmp/d");
    // Asserted rather than expected, since the lines below dereference the optional.
    ASSERT_TRUE(line.frame.has_value());
    EXPECT_EQ(line.frame->width, 640);
    EXPECT_EQ(line.frame->height, 960);
    EXPECT_EQ(line.contentServer, "http://127.0.0.1:8080");
    EXPECT_EQ(line.weatherServer, "https://weather.example");
    ASSERT_TRUE(line.now.has_value());
    EXPECT_EQ(line.now->hour, 17);
    EXPECT_EQ(line.timeScale, 60);
    EXPECT_EQ(line.host, HostKind::Jvm);

    const auto headless = parseCommandLine({"--headless", "--script", "-"});
    ASSERT_TRUE(std::holds_alternative<CommandLine>(headless));
    EXPECT_TRUE(std::get<CommandLine>(headless).headless);
    EXPECT_EQ(std::get<CommandLine>(headless).script, "-");
    // With no --host given, the desktop host is the default.
    EXPECT_EQ(std::get<CommandLine>(headless).host, HostKind::Desktop);
    EXPECT_EQ(std::get<CommandLine>(parseCommandLine({"--host=desktop"})).host, HostKind::Desktop);
    // --help and --version answer whatever else is missing.
    EXPECT_TRUE(std::get<CommandLine>(parseCommandLine({"--headless", "--help"})).help);
    EXPECT_TRUE(std::get<CommandLine>(parseCommandLine({"--version"})).version);
}

TEST(DesktopCommandLine, RefusesWhatItCannotDo) {
    struct Case {
        std::vector<std::string> args;
        std::string fragment;
    };
    // Position matters for plain words: 'run' in front is an unknown command, while 'extra' after
    // options is an unexpected argument. An empty value, as in --data-dir=, counts as missing.
    const std::vector<Case> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        // A plain word is no option: first, it is taken for a command.
        {{"run"}, "unknown command 'run'; the commands are export, backup and restore"},
        {{"frobnicate", "--headless"}, "unknown command 'frobnicate'; the commands are"},
        {{"--headless", "--script", "a.txt", "extra"}, "unexpected argument 'extra'"},
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--data-dir="}, "--data-dir needs a value"},
        {{"--frame", "720"}, "--frame wants WxH"},
        {{"--frame", "720x12800000"}, "--frame wants WxH"},
        {{"--frame", "0x0"}, "--frame wants WxH"},
        {{"--content-server", "ftp://x"}, "--content-server wants an http://"},
        {{"--weather-server", "http://"}, "--weather-server wants"},
        {{"--now", "17:50"}, "--now wants"},
        {{"--time-scale", "0"}, "--time-scale wants a number above 0"},
        {{"--time-scale", "fast"}, "--time-scale wants"},
        {{"--headless"}, "--headless needs --script"},
        {{"--script", "a.txt"}, "--script runs only with --headless"},
        {{"--headless", "--script", "a.txt", "--time-scale", "2"}, "for the window"},
        {{"--version=1"}, "takes no value"},
        {{"--host", "android"}, "--host wants desktop or jvm, not 'android'"},
        {{"--host"}, "--host needs a value"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseCommandLine(c.args);
        // Naming the case by its first argument means no row may have an empty list.
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.args.front();
        // Only a fragment is matched, so the wording around it may change freely.
        EXPECT_NE(std::get<std::string>(parsed).find(c.fragment), std::string::npos)
            << std::get<std::string>(parsed);
    }
}

}  // namespace
}  // namespace desktop
