/*
 * Turns the arguments into settings, starts the server and then waits for a stop signal. Bad
 * arguments or an absent content folder end the process with status 2, a failed start with 1, and
 * a signalled stop or a help request with 0. The signals are blocked before the server is built,
 * and the switches are set before it starts, so the first request already meets them.
 */
#include <csignal>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "services/server.h"
#include "services/services_command_line.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = services::parseCommandLine(args);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "pomuta-services: %s (see --help)\n", error->c_str());
        return 2;
    }
    const auto& line = std::get<services::CommandLine>(parsed);
    if (line.help) {
        std::fputs(services::usageText().c_str(), stdout);
        return 0;
    }

    // Blocked before the server's threads exist, so they inherit the mask and only the wait
    // below receives the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    services::Server server(line.server);
    if (!server.content().exists()) {
        std::fprintf(stderr, "pomuta-services: content folder not found: %s\n",
                     line.server.content.c_str());
        return 2;
    }
    server.switches().setWeather(line.weather);
    server.switches().setWeatherKey(line.weatherKey);
    server.switches().setDelay(line.delay);
    if (!server.start())
        return 1;
    std::fprintf(stderr, "pomuta-services: listening on %s (content %s)\n",
                 server.baseUrl().c_str(), line.server.content.c_str());

    int received = 0;
    // A stop signal that came during startup has stayed pending while blocked, so this returns at
    // once for it.
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}
