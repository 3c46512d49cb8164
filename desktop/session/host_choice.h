#pragma once

#include <string>

#include "session/command_line.h"

namespace desktop {

// Puts the chosen host in place for the rest of the process. For the JVM host: starts the VM
// (once per process; a restart keeps it), binds the activity's natives, plugs the Java host into
// the runner and sends every host call through JNI. False with a one-line reason when that
// cannot be done.
bool chooseHost(HostKind kind, std::string& error);

}  // namespace desktop
