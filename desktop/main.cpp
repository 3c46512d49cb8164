#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "app/version.h"
#include "engine/context.h"
#include "runner/headless.h"
#include "session/command_line.h"
#include "session/host_choice.h"
#include "session/termination.h"
#include "subcommands/subcommands.h"
#include "window/window.h"

int main(int argc, char** argv) {
    // The engine of this run: every service the program uses, torn down in its order when main
    // returns (the scenes, then the store's last flush, then the log), before the process's
    // statics go. A relaunch in the same process (the script's `restart`) stays on it.
    engine::Context context;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const auto status = desktop::runSubcommand(args))
        return *status;
    const auto parsed = desktop::parseCommandLine(args);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "pomuta: %s (see --help)\n", error->c_str());
        return 2;
    }
    const auto& line = std::get<desktop::CommandLine>(parsed);
    if (line.help) {
        std::fputs(desktop::usageText().c_str(), stdout);
        return 0;
    }
    if (line.version) {
        std::printf("pomuta %s\n", app::versionString());
        return 0;
    }
    // Before the JVM host starts, which leaves these signals to the app (-Xrs).
    desktop::Termination::install();
    if (std::string error; !desktop::chooseHost(line.host, error)) {
        std::fprintf(stderr, "pomuta: %s\n", error.c_str());
        return 2;
    }
    return line.headless ? desktop::runHeadless(line) : desktop::runWindow(line);
}
