/*
 * Takes a script from text to exit status. The whole text is read, parsed and checked before a
 * session is built, so a bad script ends with status 2 before the app is touched. The session then
 * gets its options and must agree to prepare before a ScriptRunner plays the commands, whose
 * result becomes the return value. A run without a data directory borrows a temporary one that has
 * to outlive the session.
 */
#include "runner/headless.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "runner/script_parser.h"
#include "runner/script_runner.h"
#include "session/app_session.h"

namespace desktop {
namespace {
std::optional<std::string> readScript(const std::string& name) {
    if (name == "-")
        return std::string(std::istreambuf_iterator<char>(std::cin), {});
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (in.bad())
        return std::nullopt;
    return text;
}

// A data directory of the run's own, so a script without --data-dir means the same every time
// and leaves nothing behind; removed when the run ends.
class TemporaryDataDir {
  public:
    TemporaryDataDir() {
        std::error_code ec;
        // mkdtemp replaces the six trailing X's with a name of its own.
        const std::string name = "pomuta-run-" + std::string(6, 'X');
        std::string pattern = std::filesystem::temp_directory_path(ec) / name;
        // On an error temp_directory_path gives an empty path, which would leave a relative
        // pattern and put the directory in the working directory.
        if (ec)
            pattern = "/tmp/" + name;
        // mkdtemp writes the final name into the buffer, so path_ is set only on success; an empty
        // path() tells the caller that it failed.
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TemporaryDataDir() {
        // The error_code overload keeps the destructor from throwing when something cannot be
        // removed.
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same directory a second time, perhaps while the other is still in
    // use.
    TemporaryDataDir(const TemporaryDataDir&) = delete;
    TemporaryDataDir& operator=(const TemporaryDataDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The folder that holds every screenshot the script takes, so that whoever ran a demo is told
// where its pictures went; nullopt for a script that takes none.
std::optional<std::filesystem::path> screenshotFolder(const Script& script) {
    std::optional<std::filesystem::path> shared;
    for (const Command& c : script.commands) {
        if (c.op != Op::Screenshot)
            continue;
        std::error_code ec;
        // Made absolute and normalised first, as the comparison below is purely textual; symbolic
        // links are not resolved.
        const auto folder = std::filesystem::absolute(c.text, ec).lexically_normal().parent_path();
        if (!shared) {
            shared = folder;
            continue;
        }
        std::filesystem::path common;
        // Compares whole path components, not characters: /a/shots and /a/shop share /a, not
        // /a/sho.
        for (auto a = shared->begin(), b = folder.begin();
             a != shared->end() && b != folder.end() && *a == *b; ++a, ++b)
            common /= *a;
        shared = common;
    }
    return shared;
}

int parseFailure(const std::string& name, const ParseError& e) {
    std::fprintf(stderr, "pomuta: %s:%d: %s\n", name == "-" ? "<stdin>" : name.c_str(), e.line,
                 e.message.c_str());
    return 2;
}
}  // namespace

int runHeadless(const CommandLine& line) {
    const auto text = readScript(line.script);
    if (!text) {
        std::fprintf(stderr, "pomuta: cannot read the script %s\n", line.script.c_str());
        return 2;
    }
    auto parsed = parseScript(*text);
    if (const auto* error = std::get_if<ParseError>(&parsed))
        return parseFailure(line.script, *error);
    const Script& script = std::get<Script>(parsed);
    if (const auto problem = ScriptRunner::check(script))
        return parseFailure(line.script, *problem);

    // Declared before the session so that it is destroyed after it: the directory goes once the
    // app has closed.
    std::optional<TemporaryDataDir> temporary;
    AppSession::Options options;
    options.dataDir = line.dataDir;
    if (options.dataDir.empty()) {
        temporary.emplace();
        if (temporary->path().empty()) {
            std::fprintf(stderr, "pomuta: cannot make a temporary data directory\n");
            return 1;
        }
        options.dataDir = temporary->path();
    }
    if (line.frame)
        options.frame = *line.frame;
    options.contentServer = line.contentServer;
    options.weatherService = line.weatherServer;
    options.settleNetwork = true;
    AppSession session(options);
    if (const auto refused = session.prepare()) {
        std::fprintf(stderr, "pomuta: %s\n", refused->line.c_str());
        return 2;
    }
    const int status = ScriptRunner(session, std::cout).run(script);
    if (const auto folder = screenshotFolder(script))
        std::cout << "pomuta: screenshots in " << folder->string() << "\n" << std::flush;
    return status;
}

}  // namespace desktop
