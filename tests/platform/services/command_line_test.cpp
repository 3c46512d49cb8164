/*
 * Checks how a list of arguments becomes either a CommandLine or an error text, the two
 * alternatives of the variant that parseCommandLine returns. The tests cover a line with the value
 * options set, the defaults of an empty line, and a table of lines that must be refused. Each one
 * asserts which alternative is held before reading it in full.
 */
#include "services/services_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {
using services::CommandLine;
using services::parseCommandLine;

TEST(ServicesCommandLineTest, ReadsEveryOptionInBothForms) {
    const auto parsed =
        parseCommandLine({"--port", "8080", "--bind=0.0.0.0", "--content", "/srv/c", "--weather-id",
                          "500", "--wind=19.5", "--place", "Sapporo", "--key",
                          "0123456789abcdef0123456789abcdef", "--delay", "250"});
    // The message is built only when the assertion fails, which is just when the variant holds the
    // string.
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << std::get<std::string>(parsed);
    const auto& line = std::get<CommandLine>(parsed);
    EXPECT_EQ(line.server.port, 8080);
    EXPECT_EQ(line.server.bind, "0.0.0.0");
    EXPECT_EQ(line.server.content, "/srv/c");
    EXPECT_EQ(line.weather, (services::WeatherCondition{500, 19.5, "Sapporo"}));
    EXPECT_EQ(line.weatherKey, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(line.delay.count(), 250);
    EXPECT_FALSE(line.help);
}

TEST(ServicesCommandLineTest, DefaultsServeThePackagedContentOnLoopback) {
    const auto parsed = parseCommandLine({});
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed));
    const auto& line = std::get<CommandLine>(parsed);
    EXPECT_EQ(line.server.port, 0);
    EXPECT_EQ(line.server.bind, "127.0.0.1");
    EXPECT_EQ(line.server.content, services::Server::defaultContentFolder());
    EXPECT_EQ(line.weather, services::WeatherCondition{});
    EXPECT_FALSE(line.weatherKey);
    EXPECT_TRUE(std::get<CommandLine>(parseCommandLine({"--help"})).help);
}

// Covers a word without dashes, a missing value, empty values, numbers out of range (70000 is
// above the highest port, 65535) or with trailing letters, and keys that are too short or in upper
// case.
TEST(ServicesCommandLineTest, RejectsUnknownOptionsAndBadValues) {
    const std::vector<std::vector<std::string>> cases = {
        {"--nope"},
        {"port"},
        {"--port"},
        {"--port", "70000"},
        {"--port", "-1"},
        {"--port", "80x"},
        {"--bind", ""},
        {"--content="},
        {"--weather-id", "abc"},
        {"--wind", "fast"},
        {"--wind", "-3"},
        {"--place", ""},
        {"--key", "short"},
        {"--key", "0123456789ABCDEF0123456789ABCDEF"},
        {"--delay", "1s"},
    };
    for (const auto& args : cases) {
        const auto parsed = parseCommandLine(args);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << args[0];
        EXPECT_FALSE(std::get<std::string>(parsed).empty());
    }
    // The error has to name the option it refuses, not merely be non-empty.
    EXPECT_NE(std::get<std::string>(parseCommandLine({"--nope"})).find("--nope"),
              std::string::npos);
}

}  // namespace
