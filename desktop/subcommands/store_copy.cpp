#include "subcommands/store_copy.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/clock.h"
#include "engine/data_file.h"
#include "engine/log.h"
#include "engine/store.h"
#include "session/data_dir_lock.h"

namespace desktop {
namespace {
namespace fs = std::filesystem;
constexpr int kBusyTimeoutMs = 5000;
constexpr const char* kJournalSuffixes[] = {"-wal", "-shm", "-journal"};

bool pathExists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool syncPath(const fs::path& p, bool directory) {
    const int fd = ::open(p.c_str(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void removeWithJournals(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
    for (const char* suffix : kJournalSuffixes) fs::remove(p.string() + suffix, ec);
}

// A connection that closes itself.
struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close_v2(db); }
    std::string error() const {
        return db ? engine::Store::oneLine(sqlite3_errmsg(db)) : "out of memory";
    }
};

// Opens the store file at `path` of a data folder read-only and checks that it is a sound store;
// an error text otherwise.
std::string openSoundStore(Db& source, const fs::path& path) {
    if (std::string error = engine::Store::openReader(path, source.db); !error.empty())
        return error;
    return engine::Store::checkFile(source.db);
}

// Opens the file a restore is to take its store from: the user's own file, so a link they name
// is followed, but what it names must be a regular file, found so without blocking (a FIFO
// would hold the open until someone writes to it). Then it must be a sound store holding
// nothing but the store's own layout: a trigger in it would act on every write of the app.
// An error text for the user, on one line.
std::string openRestoreInput(Db& source, const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            return file + " is not a sound Pomuta store (no such file)";
        return "cannot read " + file + " (" + std::strerror(err) + ")";
    }
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    const int err = errno;
    ::close(fd);
    if (!statted)
        return "cannot read " + file + " (" + std::strerror(err) + ")";
    if (!S_ISREG(st.st_mode)) {
        const char* kind = S_ISDIR(st.st_mode)    ? "a folder"
                           : S_ISFIFO(st.st_mode) ? "a FIFO"
                           : S_ISSOCK(st.st_mode) ? "a socket"
                                                  : "a device";
        return file + " is " + kind + ", not a regular file";
    }
    // SQLite keeps a file's journals beside the file a link leads to; those are checked and
    // opened, never followed.
    char* resolved = ::realpath(file.c_str(), nullptr);
    if (!resolved)
        return "cannot read " + file + " (" + std::strerror(errno) + ")";
    const std::string real = resolved;
    ::free(resolved);
    const auto notSound = [&](const std::string& why) {
        return file + " is not a sound Pomuta store (" + why + ")";
    };
    if (std::string error = engine::Store::openReader(real, source.db); !error.empty())
        return notSound(error);
    if (std::string error = engine::Store::checkFile(source.db); !error.empty())
        return notSound(error);
    if (std::string error = engine::Store::checkLayout(source.db); !error.empty())
        return notSound(error);
    return {};
}

// Writes a checked, synced copy of the open store `source` to a new file in `dir`; returns its
// path, or nullopt with `error` set (nothing left behind).
std::optional<fs::path> copyToTemporary(sqlite3* source, const fs::path& dir,
                                        const std::string& stem, std::string& error) {
    // mkstemp replaces the six trailing X's with a name of its own.
    std::string pattern = (dir / (stem + ".part-" + std::string(6, 'X'))).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error = std::string("cannot write in ") + dir.string() + " (" + std::strerror(errno) + ")";
        return std::nullopt;
    }
    ::close(fd);
    const fs::path temp = pattern;
    const auto fail = [&](std::string why) -> std::optional<fs::path> {
        error = std::move(why);
        removeWithJournals(temp);
        return std::nullopt;
    };
    {
        Db dest;
        if (sqlite3_open_v2(engine::Store::resolvedName(temp).c_str(), &dest.db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK)
            return fail(dest.error());
        sqlite3_busy_timeout(dest.db, kBusyTimeoutMs);
        sqlite3_backup* backup = sqlite3_backup_init(dest.db, "main", source, "main");
        if (!backup)
            return fail(dest.error());
        // All pages in one step: the source stays in one read transaction, so a flush of the app
        // lands wholly before or wholly after the copy.
        const int rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            return fail(rc == SQLITE_FULL ? "the disk is full" : dest.error());
        if (std::string check = engine::Store::checkFile(dest.db); !check.empty())
            return fail("the copy does not check out: " + check);
        // The copy carries the source's WAL mode; a file that stands alone, with no -wal or -shm
        // to go with it, is what a backup should be. The app turns WAL on again when it opens it.
        if (sqlite3_exec(dest.db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            return fail(dest.error());
    }
    // Closing the copy's connection folded any journal into it; only the file itself remains.
    if (!syncPath(temp, false))
        return fail("cannot sync " + temp.string());
    return temp;
}

std::string stamp() {
    const engine::LocalTime t = engine::Clock::shared().localTime();
    return engine::stringFormat("%04d%02d%02d-%02d%02d%02d", t.year, t.month + 1, t.day, t.hour,
                                t.minute, t.second);
}

// Renames a store file with its journals; all or nothing.
bool moveWithJournals(const fs::path& from, const fs::path& to) {
    std::vector<std::pair<fs::path, fs::path>> done;
    const auto rename = [&](const fs::path& a, const fs::path& b) {
        std::error_code ec;
        fs::rename(a, b, ec);
        if (!ec)
            done.emplace_back(a, b);
        return !ec;
    };
    bool ok = rename(from, to);
    for (const char* suffix : kJournalSuffixes) {
        const fs::path journal = from.string() + suffix;
        if (ok && pathExists(journal))
            ok = rename(journal, to.string() + suffix);
    }
    if (!ok) {
        std::error_code ec;
        for (auto it = done.rbegin(); it != done.rend(); ++it)
            fs::rename(it->second, it->first, ec);
    }
    return ok;
}
}  // namespace

CopyResult backupStore(const std::string& dataDir, const std::string& file) {
    if (!isDirectory(dataDir))
        return {"no data directory " + dataDir, {}};
    const fs::path storePath = fs::path(dataDir) / engine::Store::kFileName;
    if (!pathExists(storePath))
        return {"no store in " + dataDir, {}};
    const fs::path target = fs::absolute(file);
    // The copy takes the name FILE by a rename, so it is never written through a link there; but
    // a link, a FIFO or a device named as FILE is not replaced either: it is refused as it is.
    std::string notRegular;
    if (isDirectory(target))
        return {file + " is a directory; name the file to write", {}};
    if (!engine::checkDataFile(file, notRegular))
        return {notRegular + "; it is left as it is", {}};
    if (!isDirectory(target.parent_path()))
        return {"no directory " + target.parent_path().string() + " to write " + file + " in", {}};

    Db source;
    if (std::string error = openSoundStore(source, storePath); !error.empty())
        return {"cannot read the store " + storePath.string() + ": " + error, {}};
    std::string error;
    std::string hiddenName = ".";
    hiddenName += target.filename().string();
    const auto temp = copyToTemporary(source.db, target.parent_path(), hiddenName, error);
    if (!temp)
        return {"cannot write " + file + ": " + error, {}};
    // Again just before the rename: what stands there now is what gets replaced.
    if (!engine::checkDataFile(file, notRegular)) {
        removeWithJournals(*temp);
        return {notRegular + "; it is left as it is", {}};
    }
    std::error_code ec;
    fs::rename(*temp, target, ec);
    if (ec) {
        removeWithJournals(*temp);
        return {"cannot write " + file + ": " + ec.message(), {}};
    }
    syncPath(target.parent_path(), true);
    return {{}, "backed up " + storePath.string() + " to " + file};
}

CopyResult restoreStore(const std::string& file, const std::string& dataDir) {
    if (!isDirectory(dataDir))
        return {"no data directory " + dataDir, {}};
    Db source;
    if (std::string error = openRestoreInput(source, file); !error.empty())
        return {error + "; nothing was changed", {}};

    // Held to the end, so the app cannot start on the directory halfway through.
    DataDirLock lock;
    switch (lock.acquire(dataDir)) {
        case DataDirLock::Outcome::Held:
            break;
        case DataDirLock::Outcome::InUse:
            return {"the app is running on " + dataDir + " (" + lock.error() +
                        "); end it first; nothing was changed",
                    {}};
        case DataDirLock::Outcome::Failed:
            return {"cannot use " + dataDir + " (" + lock.error() + "); nothing was changed", {}};
    }
    const fs::path dir = dataDir;
    const fs::path storePath = dir / engine::Store::kFileName;
    // The store in place is kept, not followed: a link, a FIFO or a folder at one of its names is
    // refused as the app refuses it.
    if (std::string error = engine::Store::checkStoreFiles(storePath, false); !error.empty())
        return {"cannot restore into " + dataDir + ": " + error + "; nothing was changed", {}};
    std::string error;
    const auto temp = copyToTemporary(source.db, dir, std::string(engine::Store::kFileName), error);
    if (!temp)
        return {"cannot restore into " + dataDir + ": " + error + "; nothing was changed", {}};

    std::string kept;
    if (pathExists(storePath)) {
        // The kept copy is as private as the store the app would have made.
        if (std::string problem = engine::Store::checkStoreFiles(storePath, true);
            !problem.empty()) {
            removeWithJournals(*temp);
            return {"cannot restore into " + dataDir + ": " + problem + "; nothing was changed",
                    {}};
        }
        const std::string base = storePath.string() + ".before-restore-" + stamp();
        kept = base;
        for (int n = 2; pathExists(kept); ++n) kept = base + "-" + std::to_string(n);
        if (!moveWithJournals(storePath, kept)) {
            removeWithJournals(*temp);
            return {"cannot set the current store aside in " + dataDir + "; nothing was changed",
                    {}};
        }
    }
    std::error_code ec;
    fs::rename(*temp, storePath, ec);
    if (ec) {
        if (!kept.empty())
            moveWithJournals(kept, storePath);
        removeWithJournals(*temp);
        return {
            "cannot put the restored store in place (" + ec.message() + "); nothing was changed",
            {}};
    }
    syncPath(dir, true);
    return {{},
            "restored " + file + " into " + dataDir +
                (kept.empty() ? std::string() : "; the previous store is kept as " + kept)};
}

}  // namespace desktop
