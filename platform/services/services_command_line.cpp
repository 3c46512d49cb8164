#include "services/services_command_line.h"

#include <functional>
#include <map>

#include "services/request_fields.h"

namespace services {
namespace {
using Setter = std::function<std::optional<std::string>(CommandLine&, const std::string&)>;

std::optional<std::string> setPort(CommandLine& line, const std::string& value) {
    const auto port = parseBoundedInt(value, 0, 65535);
    if (!port)
        return "--port needs a port number from 0 to 65535, not '" + value + "'";
    line.server.port = *port;
    return std::nullopt;
}

std::optional<std::string> setBind(CommandLine& line, const std::string& value) {
    if (value.empty())
        return std::string("--bind needs an address");
    line.server.bind = value;
    return std::nullopt;
}

std::optional<std::string> setContent(CommandLine& line, const std::string& value) {
    if (value.empty())
        return std::string("--content needs a folder");
    line.server.content = value;
    return std::nullopt;
}

std::optional<std::string> setWeatherId(CommandLine& line, const std::string& value) {
    const auto id = parseBoundedInt(value, 0, 999999);
    if (!id)
        return "--weather-id needs a condition code such as 800, not '" + value + "'";
    line.weather.id = *id;
    return std::nullopt;
}

std::optional<std::string> setWind(CommandLine& line, const std::string& value) {
    const auto wind = parseBoundedDecimal(value, 0.0, 1000.0);
    if (!wind)
        return "--wind needs a speed in metres per second, not '" + value + "'";
    line.weather.windSpeed = *wind;
    return std::nullopt;
}

std::optional<std::string> setPlace(CommandLine& line, const std::string& value) {
    if (value.empty())
        return std::string("--place needs a name");
    line.weather.name = value;
    return std::nullopt;
}

std::optional<std::string> setKey(CommandLine& line, const std::string& value) {
    bool hex = value.size() == 32;
    for (char c : value) hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    if (!hex)
        return std::string("--key needs 32 lowercase hexadecimal characters");
    line.weatherKey = value;
    return std::nullopt;
}

std::optional<std::string> setDelay(CommandLine& line, const std::string& value) {
    const auto ms = parseBoundedInt(value, 0, 600000);
    if (!ms)
        return "--delay needs milliseconds from 0 to 600000, not '" + value + "'";
    line.delay = std::chrono::milliseconds(*ms);
    return std::nullopt;
}

const std::map<std::string, Setter>& setters() {
    static const std::map<std::string, Setter> table = {
        {"--port", setPort},       {"--bind", setBind},
        {"--content", setContent}, {"--weather-id", setWeatherId},
        {"--wind", setWind},       {"--place", setPlace},
        {"--key", setKey},         {"--delay", setDelay},
    };
    return table;
}
}  // namespace

std::variant<CommandLine, std::string> parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            line.help = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> value;
        if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        const auto it = setters().find(name);
        if (it == setters().end())
            return "unknown option '" + arg + "'";
        if (!value) {
            if (i + 1 >= args.size())
                return name + " needs a value";
            value = args[++i];
        }
        if (auto error = it->second(line, *value))
            return *error;
    }
    return line;
}

std::string usageText() {
    return "usage: pomuta-services [options]\n"
           "\n"
           "A test stand-in, not a production server: it stands in for the content server\n"
           "(date probe, configuration, talk count and talk documents) and for the\n"
           "current-weather service, answering from a content folder, for the tests and for\n"
           "running the app offline. In production the content is served by nginx\n"
           "(deploy/nginx). Runs until interrupted; logs one line per request to standard error.\n"
           "\n"
           "  --port N          port to listen on; 0 lets the system choose (default 0)\n"
           "  --bind ADDR       address to listen on (default 127.0.0.1)\n"
           "  --content DIR     content folder (default: the packaged assets/server/)\n"
           "  --weather-id ID   weather condition code reported (default 800)\n"
           "  --wind SPEED      wind speed in m/s reported (default 3.0)\n"
           "  --place NAME      place name reported (default Tokyo)\n"
           "  --key KEY         accept only this weather application key (default: any)\n"
           "  --delay MS        wait this long before every reply (default 0)\n"
           "  --help            show this text\n";
}

}  // namespace services
