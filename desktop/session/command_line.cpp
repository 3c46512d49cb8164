/*
 * Turns the program's arguments into a CommandLine, or into a one-line error text, and holds the
 * usage text. parseCommandLine walks the arguments once, checks each value as it meets it and
 * returns at the first mistake, dropping what it had filled in. Rules between options are tested
 * only after the walk, so their order on the command line does not matter. An option given twice
 * keeps its last value. Nothing is opened or started here: a script or directory name is only
 * stored.
 */
#include "session/command_line.h"

#include <charconv>
#include <cmath>

namespace desktop {
namespace {
// The subcommands (subcommands/subcommands.cpp), as the refusal of an unknown one lists them.
constexpr const char* kCommands = "export, backup and restore";

bool isServerAddress(const std::string& s) {
    const bool scheme = s.starts_with("http://") || s.starts_with("https://");
    return scheme && s.size() > s.find("//") + 2 && s.find_first_of(" \t\n") == std::string::npos;
}

// Both numbers must fill their side of the first 'x' completely, which is why the end pointers are
// compared as well as the error codes. "720x1280" passes; "720x1280px", "720 x1280" and "1x2x3"
// leave characters unread and are refused. A number too large for int comes back as an error code.
std::optional<engine::Size> toFrame(const std::string& s) {
    const size_t x = s.find('x');
    if (x == std::string::npos)
        return std::nullopt;
    int w = 0, h = 0;
    const char* end = s.data() + s.size();
    auto [we, wc] = std::from_chars(s.data(), s.data() + x, w);
    auto [he, hc] = std::from_chars(s.data() + x + 1, end, h);
    if (wc != std::errc() || we != s.data() + x || hc != std::errc() || he != end || w < 16 ||
        h < 16 || w > 16384 || h > 16384)
        return std::nullopt;
    return engine::Size{static_cast<float>(w), static_cast<float>(h)};
}

// from_chars also reads "inf" and "nan", and a NaN would slip through both range comparisons, so
// isfinite has to be asked too. "0.5" (slower than real time) and "1e3" are accepted, as is 100000
// itself.
std::optional<double> toScale(const std::string& s) {
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || v <= 0 ||
        v > 100000)
        return std::nullopt;
    return v;
}
}  // namespace

std::variant<CommandLine, std::string> parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        if (const size_t eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        // Taking the next argument moves `i` on, so the loop does not read the value as an option;
        // call this at most once per option. The next argument is taken whatever it looks like: in
        // "--script --headless" the script is named "--headless".
        const auto value = [&]() -> std::optional<std::string> {
            if (inlineValue)
                return inlineValue;
            if (i + 1 < args.size())
                return args[++i];
            return std::nullopt;
        };
        const bool flag =
            name == "--help" || name == "-h" || name == "--version" || name == "--headless";
        if (flag && inlineValue)
            return "option " + name + " takes no value";
        if (name == "--help" || name == "-h") {
            line.help = true;
        } else if (name == "--version") {
            line.version = true;
        } else if (name == "--headless") {
            line.headless = true;
        } else if (name == "--script" || name == "--data-dir" || name == "--frame" ||
                   name == "--content-server" || name == "--weather-server" || name == "--now" ||
                   name == "--time-scale" || name == "--host") {
            const auto v = value();
            // Refusing an empty value, as in "--data-dir=", lets an empty string in CommandLine
            // mean that the option was not given; the checks after the loop rely on this for the
            // script.
            if (!v || v->empty())
                return "option " + name + " needs a value";
            if (name == "--script") {
                line.script = *v;
            } else if (name == "--data-dir") {
                line.dataDir = *v;
            } else if (name == "--frame") {
                line.frame = toFrame(*v);
                if (!line.frame)
                    return "--frame wants WxH, each from 16 to 16384 pixels, not '" + *v + "'";
            } else if (name == "--content-server" || name == "--weather-server") {
                if (!isServerAddress(*v))
                    return name + " wants an http:// or https:// address, not '" + *v + "'";
                (name == "--content-server" ? line.contentServer : line.weatherServer) = *v;
            } else if (name == "--host") {
                if (*v == "desktop")
                    line.host = HostKind::Desktop;
                else if (*v == "jvm")
                    line.host = HostKind::Jvm;
                else
                    return "--host wants desktop or jvm, not '" + *v + "'";
            } else if (name == "--now") {
                line.now = parseLocalDateTime(*v);
                if (!line.now)
                    return "--now wants \"YYYY-MM-DD HH:MM\", not '" + *v + "'";
            } else {
                // Only --time-scale is left here. A name added to the condition above needs a
                // branch of its own, or its value would be read as a time scale.
                line.timeScale = toScale(*v);
                if (!line.timeScale)
                    return "--time-scale wants a number above 0, not '" + *v + "'";
            }
        } else if (!args[i].starts_with("-")) {
            // A plain word first is a command the program does not have (main runs the ones it
            // has before it reads options); anywhere else it belongs to no option.
            if (i == 0)
                return "unknown command '" + args[i] + "'; the commands are " + kCommands;
            return "unexpected argument '" + args[i] + "'";
        } else {
            // Quotes the argument as typed, with any "=value" that `name` has lost. A lone "-"
            // comes here as well; it is accepted only as the value of an option.
            return "unknown option '" + args[i] + "'";
        }
    }
    // Help and version skip the checks below, so "--headless --help" still answers; a mistake
    // found in the loop has already returned.
    if (line.help || line.version)
        return line;
    if (line.headless && line.script.empty())
        return "--headless needs --script FILE";
    if (!line.headless && !line.script.empty())
        return "--script runs only with --headless";
    // Tests whether the options were given, not their values, so even a time scale of 1 is refused
    // with --headless.
    if (line.headless && (line.now || line.timeScale))
        return "--now and --time-scale are for the window; a script sets its clock with `now`";
    return line;
}

// One literal joined from adjacent pieces, so every line needs its own \n. It is kept by hand: a
// change to the options, the frame default or kCommands has to be repeated here.
std::string usageText() {
    return "usage: pomuta [options]\n"
           "       pomuta --headless --script FILE [options]\n"
           // The record subcommands (subcommands/subcommands.cpp), which the program runs before
           // it reads any of these options.
           "       pomuta export --data-dir DIR [--from YYYY-MM] [--to YYYY-MM] [--out FILE] "
           "[--bom]\n"
           "       pomuta backup --data-dir DIR FILE\n"
           "       pomuta restore FILE --data-dir DIR\n"
           "\n"
           "The Pomuta time card on the desktop: a window, or a script run without one.\n"
           "\n"
           "  --data-dir DIR         where the store, settings and outbox live\n"
           "                         (default: the user's data directory; headless, a fresh\n"
           "                         temporary one, removed at the end)\n"
           "  --frame WxH            frame size in pixels (default: the settings', 720x1280)\n"
           "  --content-server URL   the content server (default: built-in services)\n"
           "  --weather-server URL   the weather service (default: built-in services)\n"
           "  --now \"YYYY-MM-DD HH:MM\"  start a virtual clock at this local time\n"
           "  --time-scale N         run the virtual clock N times faster than real time\n"
           "  --host desktop|jvm     the host activity: the desktop's own (default), or the\n"
           "                         Java one on an in-process JVM, reached through JNI\n"
           "  --headless             run without a window, driven by --script\n"
           "  --script FILE          the script to run headless ('-' reads standard input)\n"
           "  --help                 this text\n"
           "  --version              the version\n"
           "\n"
           "Records and backups (each with --help of its own):\n"
           "  export                 the time card as CSV (RFC 4180, UTF-8) on standard output\n"
           "                         or in --out FILE; --from/--to limit the months, both\n"
           "                         included; --bom starts the file with a byte-order mark;\n"
           "                         the state column: 1 clocked in, 2 clocked out, 3 day off\n"
           "  backup                 a checked copy of the store in FILE, safe while the app runs\n"
           "  restore                puts the store in FILE in place, keeping the current one as\n"
           "                         pomuta.sqlite3.before-restore-<stamp>; not while the app "
           "runs\n"
           "\n"
           "In the window: mouse = touches, Escape or Backspace = back key, closing the window\n"
           "ends the app. With --now or --time-scale, M moves the clock 10 minutes on and H one\n"
           "hour, running every timer on the way.\n";
}

}  // namespace desktop
