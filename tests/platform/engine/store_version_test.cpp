// The version of the store's layout: what today's files read, how an upgrade runs its steps, and
// a file of a newer app refused.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/store.h"
#include "store_fixture.h"

namespace store_test {
namespace {

int fileVersion(const fs::path& file) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const auto version = engine::Store::schemaVersion(db);
    sqlite3_close(db);
    return version.value_or(-1);
}

// Every row as SQL sees it, storage class of the value included.
std::string rowsOf(const fs::path& file) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT key, type, typeof(value), quote(value) FROM kv "
                                 "ORDER BY key",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    std::string out;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < 4; ++c)
            out += reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)) +
                   std::string(c == 3 ? "\n" : "|");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// Files from before the version was recorded read version 0: they open with every row as it was
// (an unreadable one included) and are version 1 from then on, as is a new store.
TEST_F(StoreTest, TodaysFilesOpenAsVersionOneWithTheirRowsUnchanged) {
    runSql(file(),
           "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT "
           "ROWID;"
           "INSERT INTO kv VALUES ('Key_Int', 'int', 42), ('Key_Text', 'text', 'ポムタ'),"
           "('Key_Double', 'double', 0.1), ('Key_Odd', 'bool', 7);");
    const std::string rows = rowsOf(file());
    ASSERT_EQ(fileVersion(file()), 0);
    {
        engine::Store store;
        const auto opened = store.openFile(dir_.string());
        ASSERT_TRUE(opened.ok) << opened.message;
        EXPECT_EQ(store.getInt("Key_Int", 0), 42);
        EXPECT_EQ(store.getString("Key_Text", ""), "ポムタ");
        EXPECT_EQ(store.entries().size(), 3u);
    }
    EXPECT_EQ(fileVersion(file()), engine::Store::kSchemaVersion);
    EXPECT_EQ(rowsOf(file()), rows);
    // Opening it again changes nothing more.
    {
        engine::Store store;
        ASSERT_TRUE(store.openFile(dir_.string()).ok);
    }
    EXPECT_EQ(rowsOf(file()), rows);

    const fs::path fresh = dir_ / "fresh";
    {
        engine::Store store;
        ASSERT_TRUE(store.openFile(fresh.string()).ok);
    }
    EXPECT_EQ(fileVersion(fresh / engine::Store::kFileName), engine::Store::kSchemaVersion);
}

// The upgrade runs the steps from the file's version on, in order, and records the last one's
// version; a failing step or a newer file gives a reason and the caller's rollback leaves the file
// as it was.
TEST_F(StoreTest, UpgradeRunsTheStepsFromTheFilesVersionInOrder) {
    static std::vector<int> ran;
    static bool failSecond = false;
    const engine::Store::SchemaStep steps[] = {
        {0, "first",
         [](sqlite3* db) {
             ran.push_back(0);
             sqlite3_exec(db, "CREATE TABLE one (x)", nullptr, nullptr, nullptr);
             return std::string();
         }},
        {1, "second",
         [](sqlite3*) {
             ran.push_back(1);
             return failSecond ? std::string("no room") : std::string();
         }},
        {2, "third",
         [](sqlite3*) {
             ran.push_back(2);
             return std::string();
         }},
    };
    struct Case {
        int version;
        bool failSecond;
        std::vector<int> ran;
        int after;
        const char* error;  // part of the reason; empty for none
    };
    const Case cases[] = {
        {0, false, {0, 1, 2}, 3, ""},
        {1, false, {1, 2}, 3, ""},
        {3, false, {}, 3, ""},
        {0, true, {0, 1}, 0, "from version 1 (second): no room"},
        {4, false, {}, 4, "newer version of the app: store version 4, this one reads up to 3"},
        {-1, false, {}, -1, "store version -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " fail " << c.failSecond);
        ran.clear();
        failSecond = c.failSecond;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(db, engine::stringFormat("PRAGMA user_version = %d", c.version).c_str(),
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        const std::string error = engine::Store::upgradeSchema(db, steps);
        sqlite3_exec(db, error.empty() ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(engine::Store::schemaVersion(db), c.after);
        if (*c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        else
            EXPECT_EQ(error, "");
        sqlite3_close(db);
    }
    // The app's own list: one step per version, in order.
    const auto own = engine::Store::schemaSteps();
    ASSERT_EQ(own.size(), static_cast<size_t>(engine::Store::kSchemaVersion));
    for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(own[i].from, static_cast<int>(i));
}

// The readers and the copy commands refuse a newer file too: its layout is not known here.
TEST_F(StoreTest, ReadersRefuseAStoreOfANewerApp) {
    writeStore(dir_, 2);
    runSql(file(), "PRAGMA user_version = 99");
    const auto read = engine::Store::readFile(file().string());
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    EXPECT_NE(std::get<std::string>(read).find("newer version"), std::string::npos);
}

}  // namespace
}  // namespace store_test
