#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "session/command_line.h"

namespace desktop {

// `pomuta export|backup|restore ...`: runs the subcommand named by the first argument and gives
// its exit status (0 done, 1 it failed, 2 a bad command line); nullopt when the first argument
// names no subcommand. Errors are one line on standard error; `--help` (or `-h`) among the
// arguments prints the subcommand's usage on standard output instead and gives 0.
std::optional<int> runSubcommand(const std::vector<std::string>& args);

// What `pomuta`'s arguments ask: the command line to run with; or, for a subcommand, --help,
// --version or arguments that do not parse, the status to exit with, once what they ask for is
// done or the error is said on standard error.
std::variant<CommandLine, int> commandLineToRun(const std::vector<std::string>& args);

}  // namespace desktop
