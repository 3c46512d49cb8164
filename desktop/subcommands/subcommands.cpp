/*
 * Decides what a command line asks for and carries out the subcommands that work on a data
 * directory without starting the app. commandLineToRun offers the arguments to runSubcommand
 * first, and only when their first word is no subcommand does parseCommandLine read them. Within a
 * subcommand, a request for help is answered before the arguments are parsed, and recordsCsv,
 * backupStore or restoreStore then does the real work. Results travel back as exit statuses: 0
 * done, 1 failed, 2 a bad command line. Errors, warnings and the success lines of the copies go to
 * standard error, so an exported CSV can be piped on without them.
 */
#include "subcommands/subcommands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>
#include <variant>

#include "app/version.h"
#include "engine/data_file.h"
#include "engine/store.h"
#include "subcommands/records_export.h"
#include "subcommands/store_copy.h"

namespace desktop {
namespace {
namespace fs = std::filesystem;

// Option names keep their dashes as keys ("--from"), and parseArgs stores none without a non-empty
// value, so the run functions test only whether a key is present.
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
    // Starts at 1 because args[0] is the subcommand's own name.
    for (size_t i = 1; i < args.size(); ++i) {
        std::string name = args[i];
        // A word with a single dash, such as "-" or "-x", counts as positional.
        if (!name.starts_with("--")) {
            parsed.positional.push_back(name);
            continue;
        }
        std::optional<std::string> value;
        // Only the first '=' splits, so "--out=a=b" names the file "a=b". The value has to be
        // copied before resize cuts it off the name.
        if (const size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        // "--bom=1" carries a value and so falls through to the unknown-option error, as a plain
        // "--bom" does where allowBom is false.
        if (allowBom && name == "--bom" && !value) {
            parsed.bom = true;
            continue;
        }
        if (std::find(valueOptions.begin(), valueOptions.end(), name) == valueOptions.end())
            return "unknown option '" + args[i] + "'";
        // The next word is taken as the value whatever it looks like: in "--out --bom" the file is
        // named "--bom". asksForHelp skips values by the same rule, so the two must change
        // together.
        if (!value && i + 1 < args.size())
            value = args[++i];
        if (!value || value->empty())
            return "option " + name + " needs a value";
        if (!parsed.options.emplace(name, *value).second)
            return "option " + name + " given twice";
    }
    return parsed;
}

// Each subcommand's --help, on standard output.
const char* kExportHelp =
    "usage: pomuta export --data-dir DIR [--from YYYY-MM] [--to YYYY-MM] [--out FILE] [--bom]\n"
    "\n"
    "Writes the time card kept in the data directory DIR as CSV (RFC 4180, UTF-8, CRLF line\n"
    "ends) on standard output or in FILE. DIR is only read.\n"
    "\n"
    "  --data-dir DIR   the data directory whose store is read\n"
    "  --from YYYY-MM   the first month written (default: the first on record)\n"
    "  --to YYYY-MM     the last month written, included (default: the last on record)\n"
    "  --out FILE       the file to write ('-': standard output); it is replaced whole, and a\n"
    "                   failed write leaves it as it was\n"
    "  --bom            start with a byte-order mark, which some spreadsheet programs want\n"
    "  --help           this text\n"
    "\n"
    "One row per date that has a record, in date order, under the header\n"
    "date,weekday,state,roster_start,roster_end,clock_out,overtime_minutes\n"
    "  state              1 clocked in, 2 clocked out, 3 day off\n"
    "  roster_start, roster_end   the roster of that day, HH:MM\n"
    "  clock_out          when the day was clocked out, HH:MM\n"
    "  overtime_minutes   the day's overtime in minutes\n"
    "A value the store does not hold for the date is an empty field. A night shift's row\n"
    "carries the date of the evening it began.\n"
    "\n"
    "Exit status: 0 written, 1 it failed, 2 a bad command line.\n";

const char* kBackupHelp =
    "usage: pomuta backup --data-dir DIR FILE\n"
    "\n"
    "Copies the store kept in the data directory DIR to FILE through SQLite's online backup,\n"
    "so it may run while the app runs on DIR. The copy (mode 0600) is checked before it takes\n"
    "the name FILE; a failed backup leaves FILE as it was.\n"
    "\n"
    "  --data-dir DIR   the data directory whose store is copied\n"
    "  --help           this text\n"
    "\n"
    "Exit status: 0 copied, 1 it failed, 2 a bad command line.\n";

const char* kRestoreHelp =
    "usage: pomuta restore FILE --data-dir DIR\n"
    "\n"
    "Puts the store in FILE (a backup) in place in the data directory DIR, keeping the\n"
    "current one beside it as pomuta.sqlite3.before-restore-<stamp>. FILE must be a sound\n"
    "store of this app, and the app must not be running on DIR. Any failure leaves DIR as it\n"
    "was.\n"
    "\n"
    "  --data-dir DIR   the data directory to restore into\n"
    "  --help           this text\n"
    "\n"
    "Exit status: 0 restored, 1 it failed, 2 a bad command line.\n";

// --help or -h anywhere among a subcommand's arguments, except as an option's value, answers
// whatever else is wrong with them.
bool asksForHelp(const std::vector<std::string>& args,
                 const std::vector<std::string>& valueOptions) {
    // "--out --help" names a file and does not ask for help, hence the extra step over a value.
    // "--out=FILE" matches no entry of valueOptions and needs no step, as its value is in the same
    // word.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h")
            return true;
        if (std::find(valueOptions.begin(), valueOptions.end(), args[i]) != valueOptions.end())
            ++i;
    }
    return false;
}

// Hands back the status so that a caller can report and leave in one return statement. For
// mistakes in the arguments themselves; what goes wrong while doing the work goes through failure,
// which gives 1 and no hint at --help.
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
    // lstat looks at the name itself, so a link does not lend the mode of the file it leads to.
    // The mask 07777 drops the file type and keeps the permission bits.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    // The umask can be read only by setting it, so it is put back at once; it belongs to the whole
    // process, and nothing that creates files may come between the two calls. With a umask of 022
    // a new file gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Checks the whole command line, the output name included, before it looks at the data directory,
// so a status of 2 means that no store was read.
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
    // Equal months pass: both ends are included, so the same month in --from and --to exports just
    // that month.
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
        // Printed here and not through usageError, which would add its hint at --help; the status
        // is still that of a bad command line.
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

    // Warnings do not change the exit status: the rows are still written, and a run with warnings
    // can end with 0.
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
    // fwrite may only fill the stdio buffer, so a full disk or a closed output can first show in
    // fflush. Without that check a cut-off CSV could end with status 0.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return failure("export", "cannot write to standard output");
    return 0;
}

// Serves both backup and restore, which take the same arguments: one data directory and exactly
// one FILE. With two files given, the error names the second as the unexpected one.
int runCopy(const std::string& command, const Parsed& p) {
    const auto dir = p.options.find("--data-dir");
    if (dir == p.options.end())
        return usageError(command, "--data-dir DIR is required");
    if (p.positional.size() != 1)
        return usageError(command, p.positional.empty()
                                       ? "name the FILE"
                                       : "unexpected argument '" + p.positional[1] + "'");
    // FILE is the target of a backup but the source of a restore, so the two calls take their
    // arguments in opposite order.
    const CopyResult result = command == "backup" ? backupStore(dir->second, p.positional[0])
                                                  : restoreStore(p.positional[0], dir->second);
    if (!result.ok())
        return failure(command, result.error);
    std::fprintf(stderr, "pomuta %s: %s\n", command.c_str(), result.message.c_str());
    return 0;
}
}  // namespace

// nullopt means that the arguments are not for a subcommand and nothing has been done or printed.
// Only the first word is looked at, so "--data-dir DIR export" is not taken for an export here.
std::optional<int> runSubcommand(const std::vector<std::string>& args) {
    if (args.empty())
        return std::nullopt;
    const std::string& command = args.front();
    if (command != "export" && command != "backup" && command != "restore")
        return std::nullopt;
    const bool isExport = command == "export";
    // One list goes to both asksForHelp and parseArgs, so they agree on which words are values. An
    // option missing from it is refused as unknown.
    const std::vector<std::string> valueOptions =
        isExport ? std::vector<std::string>{"--data-dir", "--from", "--to", "--out"}
                 : std::vector<std::string>{"--data-dir"};
    if (asksForHelp(args, valueOptions)) {
        std::fputs(isExport              ? kExportHelp
                   : command == "backup" ? kBackupHelp
                                         : kRestoreHelp,
                   stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const auto parsed = parseArgs(args, valueOptions, isExport);
    if (const auto* error = std::get_if<std::string>(&parsed))
        return usageError(command, *error);
    const Parsed& p = std::get<Parsed>(parsed);
    return isExport ? runExport(p) : runCopy(command, p);
}

// An int tells the caller to end with that status, everything having been printed already; a
// CommandLine tells it to go on with those options.
std::variant<CommandLine, int> commandLineToRun(const std::vector<std::string>& args) {
    if (const auto status = runSubcommand(args))
        return *status;
    auto parsed = parseCommandLine(args);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "pomuta: %s (see --help)\n", error->c_str());
        return 2;
    }
    // This refers into `parsed`, so the move in the last return must stay after its final use.
    // When both help and version are asked for, help wins.
    const auto& line = std::get<CommandLine>(parsed);
    if (line.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (line.version) {
        std::printf("pomuta %s\n", app::versionString());
        return 0;
    }
    return std::get<CommandLine>(std::move(parsed));
}

}  // namespace desktop
