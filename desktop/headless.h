#pragma once

#include "command_line.h"

namespace desktop {

// `pomuta --headless --script FILE`: reads and checks the whole script (exit 2 when it does not
// parse, with nothing run), then runs it on the data directory and returns its exit status.
int runHeadless(const CommandLine& line);

}  // namespace desktop
