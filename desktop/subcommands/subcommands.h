#pragma once

#include <optional>
#include <string>
#include <vector>

namespace desktop {

// `pomuta export|backup|restore ...`: runs the subcommand named by the first argument and gives
// its exit status (0 done, 1 it failed, 2 a bad command line); nullopt when the first argument
// names no subcommand. Errors are one line on standard error; `--help` (or `-h`) among the
// arguments prints the subcommand's usage on standard output instead and gives 0.
std::optional<int> runSubcommand(const std::vector<std::string>& args);

}  // namespace desktop
