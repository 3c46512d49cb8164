// Readers beside the app and the copy commands: the store's files held to regular files of its
// own, a read-only connection, and one flushed state read in one transaction.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/data_file.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/store_internal.h"

namespace engine {
namespace fs = std::filesystem;

using store_detail::columnView;
using store_detail::exec;
using store_detail::kBusyTimeoutMs;
using store_detail::kCompanions;
using store_detail::pathExists;
using store_detail::readValue;

std::string Store::checkStoreFiles(const std::string& path, bool tighten) {
    std::vector<std::string> files = {path};
    for (const char* suffix : kCompanions) files.push_back(path + suffix);
    for (const std::string& file : files) {
        if (!pathExists(file))
            continue;
        std::string error;
        const int fd = openDataFile(file, O_RDONLY, error);
        if (fd < 0)
            return error;
        struct stat st {};
        if (tighten && ::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0 &&
            ::fchmod(fd, st.st_mode & 0700) != 0)
            error = stringFormat("cannot make %s private (%s)", file.c_str(), std::strerror(errno));
        ::close(fd);
        if (!error.empty())
            return error;
    }
    return {};
}

std::string Store::openReader(const std::string& path, sqlite3*& db) {
    db = nullptr;
    if (!pathExists(path))
        return "no such file";
    if (std::string error = checkStoreFiles(path, false); !error.empty())
        return error;
    if (sqlite3_open_v2(resolvedName(path).c_str(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
        std::string error = failure(db).error;
        sqlite3_close_v2(db);
        db = nullptr;
        return error;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return {};
}

std::string Store::resolvedName(const std::string& path) {
    const fs::path p(path);
    const fs::path folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    char* resolved = ::realpath(folder.c_str(), nullptr);
    // A folder that cannot be resolved cannot be opened either; SQLite then says why.
    if (!resolved)
        return path;
    std::string out = (fs::path(resolved) / p.filename()).string();
    std::free(resolved);
    return out;
}

std::variant<std::vector<Store::Entry>, std::string> Store::readFile(const std::string& path) {
    sqlite3* db = nullptr;
    if (std::string error = openReader(path, db); !error.empty())
        return error;
    const auto fail = [&](std::string error) -> std::variant<std::vector<Entry>, std::string> {
        exec(db, "ROLLBACK");
        sqlite3_close_v2(db);
        return error;
    };
    // One read transaction for the checks and the rows: a flush of the app lands wholly before or
    // wholly after it.
    if (!exec(db, "BEGIN"))
        return fail(failure(db).error);
    if (std::string error = checkFile(db); !error.empty())
        return fail(error);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM kv ORDER BY key", -1, &stmt,
                           nullptr) != SQLITE_OK)
        return fail(failure(db).error);
    std::vector<Entry> out;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto type = typeFromName(columnView(stmt, 1));
        if (auto value = type ? readValue(stmt, 2, *type) : std::nullopt)
            out.push_back({std::string(columnView(stmt, 0)), *type, valueText(*value)});
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return fail(failure(db).error);
    exec(db, "COMMIT");
    sqlite3_close_v2(db);
    // The cache orders keys by byte order too; SQLite's BINARY collation is memcmp, the same.
    return out;
}

}  // namespace engine
