#pragma once

// What the store's source files share; nothing outside the store includes it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/store.h"

namespace engine::store_detail {

inline constexpr const char* kMemory = ":memory:";
// A flush waits this long for a tool that holds the file's write lock before it gives up.
inline constexpr int kBusyTimeoutMs = 5000;
inline constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
// The store's one table. SQLite keeps this text, with IF NOT EXISTS dropped, in sqlite_master,
// where checkLayout() compares it.
inline constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) "
    "WITHOUT ROWID";

bool exec(sqlite3* db, const char* sql);
// Runs a statement that answers with one text row, such as a pragma.
std::optional<std::string> queryText(sqlite3* db, const char* sql);
// Every row of the first column of a statement, one line each.
std::optional<std::string> queryLines(sqlite3* db, const char* sql);
bool pathExists(const std::filesystem::path& p);
// An integrity report ("*** in database main ***" and then a problem a line, as many as SQLite
// finds) as one line: its first problem, and how many more there are.
std::string integrityProblem(const std::string& report);
// Why a file of `version` cannot be used by an app that knows versions up to `known`; empty
// when it can. Neither file is changed: a newer one holds the user's records as a newer app
// wrote them.
std::string versionProblem(int version, int known);

void bindValue(sqlite3_stmt* stmt, int index, const Store::Value& value);
// The value of a row, or nullopt when the stored value does not fit the row's type.
std::optional<Store::Value> readValue(sqlite3_stmt* stmt, int column, Store::Type type);
std::string_view columnView(sqlite3_stmt* stmt, int column);
inline Store::Type typeOfValue(const Store::Value& value) {
    return Store::Type(value.index());
}

}  // namespace engine::store_detail
