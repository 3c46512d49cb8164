#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/geometry.h"
#include "session/local_date_time.h"

namespace desktop {

// The host activity the app talks to: the desktop host in-process, or the Java host on an
// in-process JVM, reached through real JNI.
enum class HostKind { Desktop, Jvm };

// What `pomuta` was asked to do.
struct CommandLine {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::string script;   // with --headless; "-" reads standard input
    std::string dataDir;  // empty: the user's data directory (headless: a temporary one)
    std::optional<engine::Size> frame;
    std::string contentServer;  // empty: the settings' value (the embedded services by default)
    std::string weatherServer;
    // The window's virtual clock: where it starts and how much faster than real time it runs.
    std::optional<LocalDateTime> now;
    std::optional<double> timeScale;
    HostKind host = HostKind::Desktop;
};

// The arguments after the program name (`--name value` or `--name=value`); an error text for an
// unknown option, a plain word first (a command the program does not have, with the list of those
// it has) or elsewhere, a missing or bad value, or options that do not go together.
std::variant<CommandLine, std::string> parseCommandLine(const std::vector<std::string>& args);

std::string usageText();

}  // namespace desktop
