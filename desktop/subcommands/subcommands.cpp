#include "subcommands/subcommands.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <variant>

#include "engine/data_file.h"
#include "engine/store.h"
#include "subcommands/records_export.h"
#include "subcommands/store_copy.h"

namespace desktop {
namespace {
namespace fs = std::filesystem;

struct Parsed {
    std::map<std::string, std::string> options;
    std::vector<std::string> positional;
    bool bom = false;
};

// `--name value`, `--name=value`, `--bom` and plain words; an error text for anything else.
std::variant<Parsed, std::string> parseArgs(const std::vector<std::string>& args,
                                            const std::vector<std::string>& valueOptions,
                                            bool allowBom) {
    Parsed parsed;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string name = args[i];
        if (!name.starts_with("--")) {
            parsed.positional.push_back(name);
            continue;
        }
        std::optional<std::string> value;
        if (const size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        if (allowBom && name == "--bom" && !value) {
            parsed.bom = true;
            continue;
        }
        if (std::find(valueOptions.begin(), valueOptions.end(), name) == valueOptions.end())
            return "unknown option '" + args[i] + "'";
        if (!value && i + 1 < args.size())
            value = args[++i];
        if (!value || value->empty())
            return "option " + name + " needs a value";
        if (!parsed.options.emplace(name, *value).second)
            return "option " + name + " given twice";
    }
    return parsed;
}

int usageError(const std::string& command, const std::string& error) {
    std::fprintf(stderr, "pomuta %s: %s (see --help)\n", command.c_str(), error.c_str());
    return 2;
}

int failure(const std::string& command, const std::string& error) {
    std::fprintf(stderr, "pomuta %s: %s\n", command.c_str(), error.c_str());
    return 1;
}

// The mode a file written for the user gets: the one of the file it replaces, or what a new file
// of any program gets (0666 less the umask). It lies outside the data folder and is the user's to
// share.
mode_t userFileMode(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

int runExport(const Parsed& p) {
    if (!p.positional.empty())
        return usageError("export", "unexpected argument '" + p.positional.front() + "'");
    const auto dir = p.options.find("--data-dir");
    if (dir == p.options.end())
        return usageError("export", "--data-dir DIR is required");
    ExportRange range;
    for (const char* name : {"--from", "--to"}) {
        if (const auto it = p.options.find(name); it != p.options.end()) {
            const auto month = parseCalendarMonth(it->second);
            if (!month)
                return usageError("export",
                                  std::string(name) + " wants YYYY-MM, not '" + it->second + "'");
            (std::string(name) == "--from" ? range.from : range.to) = month;
        }
    }
    if (range.from && range.to && *range.from > *range.to)
        return usageError("export", "--from " + p.options.at("--from") + " is after --to " +
                                        p.options.at("--to"));
    // "-" is standard output, as for most programs.
    std::optional<std::string> outFile;
    if (const auto out = p.options.find("--out"); out != p.options.end() && out->second != "-")
        outFile = out->second;
    // The CSV replaces a regular file by a rename; a device, a FIFO, a link or a folder named
    // there is refused and left as it is, before anything is read.
    if (std::string notRegular; outFile && !engine::checkDataFile(*outFile, notRegular)) {
        std::fprintf(stderr, "pomuta export: %s; it is left as it is\n", notRegular.c_str());
        return 2;
    }
    std::error_code ec;
    if (!fs::is_directory(dir->second, ec))
        return failure("export", "no data directory " + dir->second);
    const std::string storePath = (fs::path(dir->second) / engine::Store::kFileName).string();
    if (!fs::exists(storePath, ec))
        return failure("export", "no store in " + dir->second);
    const auto entries = engine::Store::readFile(storePath);
    if (const auto* error = std::get_if<std::string>(&entries))
        return failure("export", "cannot read the store " + storePath + ": " + *error);

    const RecordsCsv csv = recordsCsv(std::get<std::vector<engine::Store::Entry>>(entries), range);
    for (const std::string& warning : csv.warnings)
        std::fprintf(stderr, "pomuta export: %s\n", warning.c_str());
    const std::string text = (p.bom ? "\xEF\xBB\xBF" : "") + csv.text;
    if (outFile) {
        // A failed write leaves FILE as it was and no temporary file beside it.
        if (std::string error;
            !engine::writeFileAtomically(*outFile, text, error, userFileMode(*outFile)))
            return failure("export", error);
        return 0;
    }
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return failure("export", "cannot write to standard output");
    return 0;
}

int runCopy(const std::string& command, const Parsed& p) {
    const auto dir = p.options.find("--data-dir");
    if (dir == p.options.end())
        return usageError(command, "--data-dir DIR is required");
    if (p.positional.size() != 1)
        return usageError(command, p.positional.empty()
                                       ? "name the FILE"
                                       : "unexpected argument '" + p.positional[1] + "'");
    const CopyResult result = command == "backup" ? backupStore(dir->second, p.positional[0])
                                                  : restoreStore(p.positional[0], dir->second);
    if (!result.ok())
        return failure(command, result.error);
    std::fprintf(stderr, "pomuta %s: %s\n", command.c_str(), result.message.c_str());
    return 0;
}
}  // namespace

std::optional<int> runSubcommand(const std::vector<std::string>& args) {
    if (args.empty())
        return std::nullopt;
    const std::string& command = args.front();
    if (command != "export" && command != "backup" && command != "restore")
        return std::nullopt;
    const bool isExport = command == "export";
    const auto parsed =
        parseArgs(args,
                  isExport ? std::vector<std::string>{"--data-dir", "--from", "--to", "--out"}
                           : std::vector<std::string>{"--data-dir"},
                  isExport);
    if (const auto* error = std::get_if<std::string>(&parsed))
        return usageError(command, *error);
    const Parsed& p = std::get<Parsed>(parsed);
    return isExport ? runExport(p) : runCopy(command, p);
}

}  // namespace desktop
