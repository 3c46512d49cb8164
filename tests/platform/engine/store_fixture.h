#pragma once

// A temporary folder for the store's file, with the log kept quiet, for the store tests; and what
// they do to a file from outside the store, as another program would.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/log.h"
#include "engine/store.h"
#include "engine/testing.h"

namespace store_test {
namespace fs = std::filesystem;
using Type = engine::Store::Type;

inline std::string readWhole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeWhole(const fs::path& p, const std::string& bytes, std::streamoff at = 0) {
    std::fstream out(p, std::ios::binary | std::ios::in | std::ios::out);
    if (!out)
        out.open(p, std::ios::binary | std::ios::out | std::ios::trunc);
    out.seekp(at);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = engine::testing::makeTempDirectory("pomuta-store");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path file() const { return dir_ / engine::Store::kFileName; }

    fs::path dir_;
    engine::testing::FreshEngine engine_;
};

// Runs SQL on the file with a connection of its own, as another program would.
inline void runSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

inline void writeStore(const fs::path& dir, int count) {
    engine::Store store;
    ASSERT_TRUE(store.openFile(dir.string()).ok);
    for (int i = 0; i < count; ++i)
        store.setString(engine::stringFormat("Key_%d", i), std::string(40, 'v'));
}

}  // namespace store_test
