#include "engine/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "engine/clock.h"
#include "engine/context.h"
#include "engine/data_file.h"
#include "engine/log.h"
#include "engine/store_internal.h"

namespace engine {
namespace fs = std::filesystem;

namespace store_detail {

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<std::string> queryText(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::optional<std::string> out;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        out = text ? text : "";
    }
    sqlite3_finalize(stmt);
    return out;
}

std::optional<std::string> queryLines(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::string out;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // Appended piece by piece: gcc 12 takes a text added in front of a string for an
        // overlapping copy.
        if (!out.empty())
            out += '\n';
        out += text ? text : "";
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return out;
}

bool pathExists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

std::string versionProblem(int version, int known) {
    if (version > known)
        return stringFormat(
            "written by a newer version of the app: store version %d, this one reads up to %d",
            version, known);
    if (version < 0)
        return stringFormat("store version %d, which no version of the app writes", version);
    return {};
}

}  // namespace store_detail

using store_detail::bindValue;
using store_detail::columnView;
using store_detail::exec;
using store_detail::integrityProblem;
using store_detail::kBusyTimeoutMs;
using store_detail::kCompanions;
using store_detail::kCreateTable;
using store_detail::kMemory;
using store_detail::pathExists;
using store_detail::queryLines;
using store_detail::queryText;
using store_detail::readValue;
using store_detail::typeOfValue;
using store_detail::versionProblem;

namespace {
// The launch waits less: a store that stays locked this long makes the app refuse to start, and
// the user should hear why without a long blank wait.
constexpr int kOpenBusyTimeoutMs = 1000;

// A renamed or newly created file only survives a power loss once its directory entry is on disk.
void syncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

std::string setAsideName(const std::string& path) {
    const LocalTime t = Clock::shared().localTime();
    const std::string base = stringFormat("%s.damaged-%04d%02d%02d-%02d%02d%02d", path.c_str(),
                                          t.year, t.month + 1, t.day, t.hour, t.minute, t.second);
    std::string name = base;
    for (int n = 2; pathExists(name); ++n) name = stringFormat("%s-%d", base.c_str(), n);
    return name;
}

// Moves the file and the journals that belong to it (the WAL may hold committed data), so SQLite
// can still open the kept copy. Returns the new name, or an empty text.
std::string setAside(const std::string& path) {
    const std::string aside = setAsideName(path);
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec)
        return {};
    for (const char* suffix : kCompanions) {
        if (pathExists(path + suffix))
            fs::rename(path + suffix, aside + suffix, ec);
    }
    syncDirectory(fs::path(path).parent_path());
    return aside;
}

// The store file and its journals that exist now.
std::vector<std::string> existingFiles(const std::string& path) {
    std::vector<std::string> out;
    if (pathExists(path))
        out.push_back(path);
    for (const char* suffix : kCompanions)
        if (pathExists(path + suffix))
            out.push_back(path + suffix);
    return out;
}

// Before SQLite opens anything: the store's files must be regular files of ours, private, and a
// new store file is made here, 0600 whatever the umask: SQLite gives its -wal and -shm the mode
// of the main file.
std::string prepareFiles(const std::string& path) {
    if (std::string error = Store::checkStoreFiles(path, true); !error.empty())
        return error;
    if (pathExists(path))
        return {};
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        // Something took the name meanwhile: it is used, or refused, as one found there.
        if (err == EEXIST)
            return Store::checkStoreFiles(path, true);
        return std::strerror(err);
    }
    const bool ok = ::fchmod(fd, 0600) == 0;
    const int err = errno;
    ::close(fd);
    return ok ? std::string() : std::strerror(err);
}

// Removes what an attempt to open `path` created, keeping everything in `before`.
void removeNew(const std::string& path, const std::vector<std::string>& before) {
    for (const std::string& p : existingFiles(path)) {
        std::error_code ec;
        if (std::find(before.begin(), before.end(), p) == before.end())
            fs::remove(p, ec);
    }
}

// In order: kSteps[i] turns version i into i + 1. A step must leave a file that has no table yet
// (a new store) as sound as one that has.
constexpr Store::SchemaStep kSteps[] = {
    // The key-value table as it was before versions were recorded: the step only records it.
    {0, "record the version of the key-value layout", [](sqlite3*) { return std::string(); }},
};
static_assert(std::size(kSteps) == Store::kSchemaVersion, "one step per version");
}  // namespace

std::span<const Store::SchemaStep> Store::schemaSteps() {
    return kSteps;
}

std::optional<int> Store::schemaVersion(sqlite3* db) {
    const auto text = queryText(db, "PRAGMA user_version");
    if (!text)
        return std::nullopt;
    return std::atoi(text->c_str());
}

std::string Store::upgradeSchema(sqlite3* db, std::span<const SchemaStep> steps) {
    const auto version = schemaVersion(db);
    if (!version)
        return failure(db).error;
    const int target = static_cast<int>(steps.size());
    if (std::string problem = versionProblem(*version, target); !problem.empty())
        return problem;
    if (*version == target)
        return {};
    for (const SchemaStep& step : steps.subspan(static_cast<size_t>(*version))) {
        if (std::string error = step.apply(db); !error.empty())
            return stringFormat("upgrading the store from version %d (%s): %s", step.from,
                                step.what, error.c_str());
    }
    // A pragma takes no bound parameter; the number is ours.
    if (!exec(db, stringFormat("PRAGMA user_version = %d", target).c_str()))
        return failure(db).error;
    return {};
}

Store& Store::shared() {
    return Context::current().store();
}

Store::Store() {
    tryOpen(kMemory);
}

Store::~Store() {
    close();
}

const char* Store::typeName(Type type) {
    switch (type) {
        case Type::Bool:
            return "bool";
        case Type::Int:
            return "int";
        case Type::Float:
            return "float";
        case Type::Double:
            return "double";
        case Type::Text:
            return "text";
    }
    return "?";
}

std::optional<Store::Type> Store::typeFromName(std::string_view name) {
    for (Type t : {Type::Bool, Type::Int, Type::Float, Type::Double, Type::Text})
        if (name == typeName(t))
            return t;
    return std::nullopt;
}

Store::Attempt Store::failure(sqlite3* db) {
    Attempt a;
    if (!db) {
        a.error = "out of memory";
        return a;
    }
    a.error = oneLine(sqlite3_errmsg(db));
    if (const int err = sqlite3_system_errno(db); err != 0)
        a.error += stringFormat(" (%s)", std::strerror(err));
    const int primary = sqlite3_extended_errcode(db) & 0xff;
    a.damaged = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
    return a;
}

Store::Attempt Store::tryOpen(const std::string& path) {
    const bool memory = path == kMemory;
    const auto fail = [&](Attempt a) {
        if (db_ && !sqlite3_get_autocommit(db_))
            exec(db_, "ROLLBACK");
        closeConnection();
        cache_.clear();
        return a;
    };
    // NOFOLLOW: openFile() found the files regular; a link put in place since is not followed.
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | (memory ? 0 : SQLITE_OPEN_NOFOLLOW);
    if (sqlite3_open_v2(memory ? kMemory : resolvedName(path).c_str(), &db_, flags, nullptr) !=
        SQLITE_OK)
        return fail(failure());
    sqlite3_extended_result_codes(db_, 1);
    // No function a file's schema names runs with the app's rights.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(db_, kOpenBusyTimeoutMs);
    if (!memory) {
        // SQLite quietly opens a file that it may not write read-only.
        if (sqlite3_db_readonly(db_, "main") == 1)
            return fail({"the file cannot be written", false});
        // The checks only read, so that a file found damaged is set aside as it was found.
        const auto check = queryLines(db_, "PRAGMA quick_check");
        if (!check)
            return fail(failure());
        if (*check != "ok")
            return fail({integrityProblem(*check), true});
        if (Attempt schema = checkSchema(db_); !schema.error.empty())
            return fail(schema);
        // Before anything is written, journal mode included.
        const auto version = schemaVersion(db_);
        if (!version)
            return fail(failure());
        if (std::string problem = versionProblem(*version, kSchemaVersion); !problem.empty())
            return fail({problem, false});
        // In WAL mode, synchronous=FULL syncs the log at every commit: a returned flush survives
        // a power loss, not only a crash of the process.
        const auto mode = queryText(db_, "PRAGMA journal_mode=WAL");
        if (!mode)
            return fail(failure());
        if (*mode != "wal")
            log("store: %s keeps journal mode %s", path.c_str(), mode->c_str());
    }
    // Taking the write lock now finds a store that another program holds, or that cannot be
    // written, before the app runs on it rather than at its first flush.
    if (!exec(db_, "PRAGMA synchronous=FULL") || !exec(db_, "BEGIN IMMEDIATE") ||
        !exec(db_, kCreateTable))
        return fail(failure());
    if (std::string upgrade = upgradeSchema(db_, kSteps); !upgrade.empty())
        return fail({upgrade, false});
    if (!exec(db_, "COMMIT") ||
        sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)",
                           -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db_, "DELETE FROM kv WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                           &erase_, nullptr) != SQLITE_OK)
        return fail(failure());
    if (Attempt loaded = loadAll(); !loaded.error.empty())
        return fail(loaded);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    return {};
}

Store::Attempt Store::loadAll() {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM kv", -1, &stmt, nullptr) != SQLITE_OK)
        return failure();
    int unreadable = 0;
    std::string firstUnreadable;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const std::string_view key = columnView(stmt, 0);
        const auto type = typeFromName(columnView(stmt, 1));
        auto value = type ? readValue(stmt, 2, *type) : std::nullopt;
        if (!value) {
            if (unreadable++ == 0)
                firstUnreadable = key;
            continue;
        }
        cache_.insert_or_assign(std::string(key), std::move(*value));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return failure();
    // Such rows stay in the file untouched until their key is written again.
    if (unreadable > 0)
        log("store: ignored %d entries whose value does not match their type (first: '%s')",
            unreadable, firstUnreadable.c_str());
    return {};
}

void Store::closeConnection() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    upsert_ = erase_ = nullptr;
    // Closing the last connection checkpoints the WAL into the file and removes it.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

Store::OpenResult Store::openFile(const std::string& dir) {
    close();
    // A folder made here is private; one that exists is the owner's to vouch for.
    if (!pathExists(dir)) {
        bool tightened = false;
        std::string error;
        makePrivateFolder(dir, tightened, error);
    }
    const std::string path = (fs::path(dir) / kFileName).string();
    const std::vector<std::string> before = existingFiles(path);
    // A file that is not the app's to open is refused as it is, like any that cannot be opened.
    const auto attempt = [&]() -> Attempt {
        if (std::string error = prepareFiles(path); !error.empty())
            return {std::move(error), false};
        return tryOpen(path);
    };
    const Attempt first = attempt();
    if (first.error.empty()) {
        path_ = path;
        if (before.empty())
            syncDirectory(dir);
        return {};
    }

    OpenResult result;
    result.ok = false;
    result.refused = true;
    if (!first.damaged) {
        // A file that could not even be created leaves nothing behind.
        removeNew(path, before);
        result.message =
            before.empty()
                ? stringFormat("cannot create the store %s (%s)", path.c_str(), first.error.c_str())
                : stringFormat("cannot open the store %s (%s); it is left as it is", path.c_str(),
                               first.error.c_str());
    } else if ((result.setAsidePath = setAside(path)).empty()) {
        result.message = stringFormat(
            "the store %s is damaged (%s) but cannot be moved aside; it is left as it is",
            path.c_str(), first.error.c_str());
    } else if (const Attempt again = attempt(); again.error.empty()) {
        path_ = path;
        result.refused = false;
        syncDirectory(dir);
        result.message =
            stringFormat("the store %s was damaged (%s); kept it as %s and started a fresh store",
                         path.c_str(), first.error.c_str(), result.setAsidePath.c_str());
    } else {
        removeNew(path, {});
        result.message = stringFormat(
            "the store %s was damaged (%s); kept it as %s, but a fresh store cannot be created "
            "(%s)",
            path.c_str(), first.error.c_str(), result.setAsidePath.c_str(), again.error.c_str());
    }
    if (!db_)
        tryOpen(kMemory);
    return result;
}

void Store::openInMemory() {
    close();
    tryOpen(kMemory);
}

void Store::close() {
    if (!flush())
        log("store: %zu writes could not be saved before closing and are lost", dirty_.size());
    closeConnection();
    cache_.clear();
    dirty_.clear();
    path_.clear();
    flushFailing_ = false;
}

bool Store::flush() {
    if (dirty_.empty())
        return true;
    if (!db_) {
        dirty_.clear();
        return true;
    }
    const auto fail = [&](const char* step) {
        const std::string reason = failure().error;
        log("store: flush failed at %s (%s); %zu writes kept for the next flush", step,
            reason.c_str(), dirty_.size());
        if (!sqlite3_get_autocommit(db_))
            exec(db_, "ROLLBACK");
        if (!flushFailing_) {
            flushFailing_ = true;
            if (flushFailureHandler_)
                flushFailureHandler_(reason);
        }
        return false;
    };
    if (!exec(db_, "BEGIN IMMEDIATE"))
        return fail("begin");
    for (const std::string& key : dirty_) {
        const auto it = cache_.find(key);
        sqlite3_stmt* stmt = it == cache_.end() ? erase_ : upsert_;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (it != cache_.end()) {
            sqlite3_bind_text(stmt, 2, typeName(typeOfValue(it->second)), -1, SQLITE_STATIC);
            bindValue(stmt, 3, it->second);
        }
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_DONE)
            return fail("write");
    }
    if (!exec(db_, "COMMIT"))
        return fail("commit");
    dirty_.clear();
    if (flushFailing_) {
        flushFailing_ = false;
        log("store: the writes kept after a failed flush are saved now");
    }
    return true;
}

}  // namespace engine
