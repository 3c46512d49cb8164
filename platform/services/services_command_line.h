#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "services/server.h"
#include "services/weather_reply_document.h"

namespace services {

// What the pomuta-services program was asked to do.
struct CommandLine {
    Server::Options server;
    WeatherCondition weather;
    std::optional<std::string> weatherKey;
    std::chrono::milliseconds delay{0};
    bool help = false;
};

// The arguments after the program name; an error text for an unknown option or a bad value.
std::variant<CommandLine, std::string> parseCommandLine(const std::vector<std::string>& args);

std::string usageText();

}  // namespace services
