#pragma once

#include "session/command_line.h"

namespace desktop {

// `pomuta --headless --script FILE`: reads and checks the whole script (exit 2 when it does not
// parse, with nothing run), then runs it on the data directory and returns its exit status; 2
// with one line on stderr when the app refuses to start there. SIGTERM and SIGINT end the
// script where it is, and the app closes cleanly.
int runHeadless(const CommandLine& line);

}  // namespace desktop
