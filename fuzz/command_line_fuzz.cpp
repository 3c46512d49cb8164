// `pomuta`'s command line: the arguments after the program name, split at NUL bytes as the
// kernel hands them over. The window's options are parsed as main parses them; the subcommands'
// arguments are parsed too, but only where they cannot reach a data directory: backup and restore
// without --data-dir, export with it pointed at a folder that does not exist. Their one-line
// errors go to a closed standard error.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "session/command_line.h"
#include "subcommands/subcommands.h"

namespace {
namespace fs = std::filesystem;

const std::string& missingDir() {
    static const std::string dir = [] {
        // mkdtemp replaces the six trailing X's with a name of its own.
        std::string made =
            (fs::temp_directory_path() / ("pomuta-fuzz-cl-" + std::string(6, 'X'))).string();
        if (!mkdtemp(made.data()))
            std::abort();
        // The folder itself is removed at once: the name is then one that no one uses.
        fs::remove(made);
        return made + "/none";
    }();
    return dir;
}

void checkParsed(const std::vector<std::string>& args) {
    const auto parsed = desktop::parseCommandLine(args);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        if (error->empty())
            __builtin_trap();
        return;
    }
    const auto& line = std::get<desktop::CommandLine>(parsed);
    if (line.help || line.version)
        return;
    if (line.headless == line.script.empty())
        __builtin_trap();
    if (line.frame && (line.frame->width < 16 || line.frame->width > 16384 ||
                       line.frame->height < 16 || line.frame->height > 16384))
        __builtin_trap();
    if (line.timeScale && !(std::isfinite(*line.timeScale) && *line.timeScale > 0))
        __builtin_trap();
    for (const std::string* server : {&line.contentServer, &line.weatherServer})
        if (!server->empty() && !server->starts_with("http://") && !server->starts_with("https://"))
            __builtin_trap();
}

void checkSubcommand(std::vector<std::string> args) {
    if (args.empty())
        return;
    const bool isExport = args.front() == "export";
    for (std::string& arg : args) {
        if (!arg.starts_with("--data-dir"))
            continue;
        if (!isExport)
            return;
        arg = "--data-dir=" + missingDir();
    }
    // A subcommand's --help goes to standard output, closed as well.
    std::fflush(stdout);
    const int saved = dup(2);
    const int savedOut = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    dup2(null, 1);
    const auto status = desktop::runSubcommand(args);
    std::fflush(stderr);
    std::fflush(stdout);
    dup2(saved, 2);
    dup2(savedOut, 1);
    close(saved);
    close(savedOut);
    close(null);
    const std::string& command = args.front();
    const bool named = command == "export" || command == "backup" || command == "restore";
    // 0 only for a subcommand's --help, which reaches no data directory either.
    const bool help = std::find(args.begin(), args.end(), "--help") != args.end() ||
                      std::find(args.begin(), args.end(), "-h") != args.end();
    if (status.has_value() != named ||
        (status && *status != 1 && *status != 2 && !(help && *status == 0)))
        __builtin_trap();
    if (fs::exists(missingDir()) || fs::exists(fs::path(missingDir()).parent_path()))
        __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    std::vector<std::string> args;
    const std::string all = fuzz::text(data, size);
    for (size_t start = 0; start <= all.size() && !all.empty();) {
        const size_t nul = all.find('\0', start);
        args.push_back(all.substr(start, nul == std::string::npos ? nul : nul - start));
        if (nul == std::string::npos)
            break;
        start = nul + 1;
    }
    checkParsed(args);
    checkSubcommand(args);
    return 0;
}
