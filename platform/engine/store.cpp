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
#include <limits>
#include <tuple>
#include <type_traits>

#include "engine/clock.h"
#include "engine/context.h"
#include "engine/data_file.h"
#include "engine/log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
constexpr const char* kMemory = ":memory:";
// A flush waits this long for a tool that holds the file's write lock before it gives up.
constexpr int kBusyTimeoutMs = 5000;
// The launch waits less: a store that stays locked this long makes the app refuse to start, and
// the user should hear why without a long blank wait.
constexpr int kOpenBusyTimeoutMs = 1000;
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
// The store's one table. SQLite keeps this text, with IF NOT EXISTS dropped, in sqlite_master,
// where checkLayout() compares it.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) "
    "WITHOUT ROWID";
// The most objects, and the longest name, a reason names: a file made to hide something may hold
// thousands of them, and the line stays short.
constexpr size_t kNamedObjects = 3;
constexpr size_t kNameLength = 60;

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs a statement that answers with one text row, such as a pragma.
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

// Every row of the first column of a statement, one line each.
std::optional<std::string> queryLines(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::string out;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        out += (out.empty() ? "" : "\n") + std::string(text ? text : "");
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return out;
}

// An integrity report ("*** in database main ***" and then a problem a line, as many as SQLite
// finds) as one line: its first problem, and how many more there are.
std::string integrityProblem(const std::string& report) {
    std::vector<std::string> problems;
    size_t start = 0;
    while (start <= report.size()) {
        size_t end = report.find('\n', start);
        if (end == std::string::npos)
            end = report.size();
        const std::string line =
            Store::oneLine(std::string_view(report).substr(start, end - start));
        if (!line.empty() && !line.starts_with("*** in database"))
            problems.push_back(line);
        start = end + 1;
    }
    if (problems.empty())
        return "integrity check: " + Store::oneLine(report);
    std::string out = "integrity check: " + problems.front();
    if (problems.size() > 1)
        out += stringFormat(" (and %zu more %s)", problems.size() - 1,
                            problems.size() == 2 ? "problem" : "problems");
    return out;
}

// A name found in a file, shown in a reason: on one line and of a bounded length.
std::string shownName(std::string_view name) {
    std::string out = Store::oneLine(name);
    if (out.size() > kNameLength) {
        size_t cut = kNameLength;
        // Cut between characters, not inside one.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out = out.substr(0, cut) + "...";
    }
    return out;
}

std::string withArticle(std::string_view type) {
    return (type == "index" ? "an " : "a ") + std::string(type);
}

// "a, b and c", naming at most kNamedObjects of them.
std::string listed(const std::vector<std::string>& items) {
    std::string out;
    const size_t named = std::min(items.size(), kNamedObjects);
    for (size_t i = 0; i < named; ++i) {
        if (i > 0)
            out += i + 1 == named && named == items.size() ? " and " : ", ";
        out += items[i];
    }
    if (named < items.size())
        out += stringFormat(" and %zu more", items.size() - named);
    return out;
}

// What the store's layout makes, as sqlite_master lists it: type, name, table, SQL (with whether
// there is any: SQLite's own objects have none).
using SchemaObject = std::tuple<std::string, std::string, std::string, bool, std::string>;

std::optional<std::vector<SchemaObject>> schemaObjects(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_master", -1, &stmt,
                           nullptr) != SQLITE_OK)
        return std::nullopt;
    std::vector<SchemaObject> out;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto text = [&](int column) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                     : std::string();
        };
        out.emplace_back(text(0), text(1), text(2), sqlite3_column_type(stmt, 3) != SQLITE_NULL,
                         text(3));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return std::nullopt;
    std::sort(out.begin(), out.end());
    return out;
}

// A renamed or newly created file only survives a power loss once its directory entry is on disk.
void syncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool pathExists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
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

void bindValue(sqlite3_stmt* stmt, int index, const Store::Value& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>)
                sqlite3_bind_text(stmt, index, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
            else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t>)
                sqlite3_bind_int(stmt, index, v);
            else
                // SQLite turns NaN into NULL; readValue turns it back.
                sqlite3_bind_double(stmt, index, static_cast<double>(v));
        },
        value);
}

std::optional<double> readReal(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_FLOAT:
        case SQLITE_INTEGER:
            return sqlite3_column_double(stmt, column);
        case SQLITE_NULL:
            return std::numeric_limits<double>::quiet_NaN();
        default:
            return std::nullopt;
    }
}

// The value of a row, or nullopt when the stored value does not fit the row's type.
std::optional<Store::Value> readValue(sqlite3_stmt* stmt, int column, Store::Type type) {
    const int storage = sqlite3_column_type(stmt, column);
    switch (type) {
        case Store::Type::Bool: {
            if (storage != SQLITE_INTEGER)
                return std::nullopt;
            const sqlite3_int64 v = sqlite3_column_int64(stmt, column);
            if (v != 0 && v != 1)
                return std::nullopt;
            return Store::Value(v == 1);
        }
        case Store::Type::Int: {
            if (storage != SQLITE_INTEGER)
                return std::nullopt;
            const sqlite3_int64 v = sqlite3_column_int64(stmt, column);
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
                return std::nullopt;
            return Store::Value(static_cast<int32_t>(v));
        }
        case Store::Type::Float:
            if (auto d = readReal(stmt, column))
                return Store::Value(static_cast<float>(*d));
            return std::nullopt;
        case Store::Type::Double:
            if (auto d = readReal(stmt, column))
                return Store::Value(*d);
            return std::nullopt;
        case Store::Type::Text: {
            if (storage != SQLITE_TEXT)
                return std::nullopt;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            return Store::Value(std::string(text, sqlite3_column_bytes(stmt, column)));
        }
    }
    return std::nullopt;
}

std::string_view columnView(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string_view(text, sqlite3_column_bytes(stmt, column)) : std::string_view();
}

Store::Type typeOfValue(const Store::Value& value) {
    return Store::Type(value.index());
}

// Why a file of `version` cannot be used by an app that knows versions up to `known`; empty
// when it can. Neither file is changed: a newer one holds the user's records as a newer app
// wrote them.
std::string versionProblem(int version, int known) {
    if (version > known)
        return stringFormat(
            "written by a newer version of the app: store version %d, this one reads up to %d",
            version, known);
    if (version < 0)
        return stringFormat("store version %d, which no version of the app writes", version);
    return {};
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

std::string Store::valueText(const Value& value) {
    switch (typeOfValue(value)) {
        case Type::Bool:
            return std::get<bool>(value) ? "true" : "false";
        case Type::Int:
            return std::to_string(std::get<int32_t>(value));
        case Type::Float:
            return stringFormat("%.9g", static_cast<double>(std::get<float>(value)));
        case Type::Double:
            return stringFormat("%.17g", std::get<double>(value));
        case Type::Text:
            return std::get<std::string>(value);
    }
    return {};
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

// A valid database that holds something other than a store (another program's file, a store
// whose table was renamed) would otherwise pass for a fresh store and hide the user's records:
// it is treated as damaged. So is a store with a trigger, which acts on every write of the app
// (one that deletes each row as it is written loses every later record without a word), or a
// view, which only a trigger would make anything of. An empty database is a store that was
// never written.
Store::Attempt Store::checkSchema(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    // SQLite's own objects are left out by name; a trigger or a view is never SQLite's, whatever
    // its name.
    if (sqlite3_prepare_v2(db,
                           "SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view') "
                           "OR substr(name, 1, 7) <> 'sqlite_' ORDER BY type = 'table' DESC, name",
                           -1, &stmt, nullptr) != SQLITE_OK)
        return failure(db);
    std::vector<std::string> objects, acting;
    bool hasTable = false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const std::string_view type = columnView(stmt, 0), name = columnView(stmt, 1);
        hasTable = hasTable || (type == "table" && name == "kv");
        const std::string object = withArticle(type) + " " + shownName(name);
        objects.push_back(object);
        if (type == "trigger" || type == "view")
            acting.push_back(object);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return failure(db);
    if (objects.empty())
        return {};
    if (!hasTable)
        return {"not a store: it holds " + listed(objects), true};
    if (!acting.empty())
        return {"it has " + listed(acting) + " that the app's store does not have", true};

    if (sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('kv') ORDER BY cid", -1,
                           &stmt, nullptr) != SQLITE_OK)
        return failure(db);
    std::string columns;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        columns += (columns.empty() ? "" : ",") + shownName(columnView(stmt, 0));
        if (sqlite3_column_int(stmt, 1) != 0)
            columns += "*";
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return failure(db);
    if (columns != "key*,type,value")
        return {"not a store: its table kv has the columns " + columns, true};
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

template <typename T>
T Store::get(std::string_view key, T defaultValue) const {
    const auto it = cache_.find(key);
    if (it == cache_.end())
        return defaultValue;
    if (const T* value = std::get_if<T>(&it->second))
        return *value;
    log("store: '%.*s' holds %s, read as %s; using the default", static_cast<int>(key.size()),
        key.data(), typeName(typeOfValue(it->second)), typeName(typeOfValue(Value(defaultValue))));
    return defaultValue;
}

bool Store::getBool(std::string_view key, bool defaultValue) const {
    return get<bool>(key, defaultValue);
}
int32_t Store::getInt(std::string_view key, int32_t defaultValue) const {
    return get<int32_t>(key, defaultValue);
}
float Store::getFloat(std::string_view key, float defaultValue) const {
    return get<float>(key, defaultValue);
}
double Store::getDouble(std::string_view key, double defaultValue) const {
    return get<double>(key, defaultValue);
}
std::string Store::getString(std::string_view key, const std::string& defaultValue) const {
    return get<std::string>(key, defaultValue);
}

void Store::set(std::string_view key, Value value) {
    const auto it = cache_.find(key);
    if (it == cache_.end()) {
        cache_.emplace(std::string(key), std::move(value));
    } else {
        if (it->second.index() != value.index())
            log("store: '%.*s' changes from %s to %s", static_cast<int>(key.size()), key.data(),
                typeName(typeOfValue(it->second)), typeName(typeOfValue(value)));
        it->second = std::move(value);
    }
    dirty_.emplace(key);
}

void Store::setBool(std::string_view key, bool value) {
    set(key, Value(value));
}
void Store::setInt(std::string_view key, int32_t value) {
    set(key, Value(value));
}
void Store::setFloat(std::string_view key, float value) {
    set(key, Value(value));
}
void Store::setDouble(std::string_view key, double value) {
    set(key, Value(value));
}
void Store::setString(std::string_view key, std::string value) {
    set(key, Value(std::move(value)));
}

void Store::remove(std::string_view key) {
    if (const auto it = cache_.find(key); it != cache_.end())
        cache_.erase(it);
    // Marked even when unknown: the file may still hold a row that was unreadable at load.
    dirty_.emplace(key);
}

bool Store::has(std::string_view key) const {
    return cache_.find(key) != cache_.end();
}

std::optional<Store::Type> Store::typeOf(std::string_view key) const {
    const auto it = cache_.find(key);
    if (it == cache_.end())
        return std::nullopt;
    return typeOfValue(it->second);
}

std::vector<Store::Entry> Store::entries() const {
    std::vector<Entry> out;
    out.reserve(cache_.size());
    for (const auto& [key, value] : cache_)
        out.push_back({key, typeOfValue(value), valueText(value)});
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

std::string Store::checkFile(sqlite3* db) {
    const auto check = queryLines(db, "PRAGMA integrity_check");
    if (!check)
        return failure(db).error;
    if (*check != "ok")
        return integrityProblem(*check);
    if (Attempt schema = checkSchema(db); !schema.error.empty())
        return schema.error;
    const auto version = schemaVersion(db);
    if (!version)
        return failure(db).error;
    if (std::string problem = versionProblem(*version, kSchemaVersion); !problem.empty())
        return problem;
    // An empty database passes for a store that was never written when the app opens it; as a
    // file to read or to restore it holds no store at all.
    if (!queryText(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'kv'"))
        return "not a store: it holds nothing";
    return {};
}

std::string Store::checkLayout(sqlite3* db) {
    // The layout as a fresh store gets it, made once in memory by the same statements.
    static const std::optional<std::vector<SchemaObject>> layout = [] {
        sqlite3* reference = nullptr;
        std::optional<std::vector<SchemaObject>> objects;
        if (sqlite3_open_v2(kMemory, &reference, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            exec(reference, kCreateTable) && upgradeSchema(reference, kSteps).empty())
            objects = schemaObjects(reference);
        sqlite3_close_v2(reference);
        return objects;
    }();
    if (!layout)
        return "the store's own layout cannot be made";
    const auto found = schemaObjects(db);
    if (!found)
        return failure(db).error;

    const auto key = [](const SchemaObject& o) { return std::tie(std::get<0>(o), std::get<1>(o)); };
    const auto find = [&](const std::vector<SchemaObject>& in, const SchemaObject& o) {
        return std::find_if(in.begin(), in.end(),
                            [&](const SchemaObject& other) { return key(other) == key(o); });
    };
    std::vector<std::string> extra, changed, missing;
    for (const SchemaObject& o : *found) {
        const std::string named = withArticle(std::get<0>(o)) + " " + shownName(std::get<1>(o));
        const auto own = find(*layout, o);
        if (own == layout->end())
            extra.push_back(named);
        else if (*own != o)
            changed.push_back(named);
    }
    for (const SchemaObject& o : *layout)
        if (find(*found, o) == found->end())
            missing.push_back(withArticle(std::get<0>(o)) + " " + shownName(std::get<1>(o)));
    if (!extra.empty())
        return "it has " + listed(extra) + " that the app's store does not have";
    if (!changed.empty())
        return "it has " + listed(changed) + " declared otherwise than in the app's store";
    if (!missing.empty())
        return "it lacks " + listed(missing) + " of the app's store";
    return {};
}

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

std::string Store::oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        if (!control)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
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
