#include <cstdio>
#include <string>
#include <variant>
#include <vector>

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
    const auto asked = desktop::commandLineToRun(args);
    if (const auto* status = std::get_if<int>(&asked))
        return *status;
    const auto& line = std::get<desktop::CommandLine>(asked);
    // Before the JVM host starts, which leaves these signals to the app (-Xrs).
    desktop::Termination::install();
    if (std::string error; !desktop::chooseHost(line.host, error)) {
        std::fprintf(stderr, "pomuta: %s\n", error.c_str());
        return 2;
    }
    return line.headless ? desktop::runHeadless(line) : desktop::runWindow(line);
}
