/*
 * Copies a store out to a backup file and back into a data directory, using real SQLite files in a
 * temporary directory. The tests seed a store, run a backup or restore, then compare entries, raw
 * bytes and directory listings. Accepted copies must carry the same entries and leave no stray
 * files. Refused ones must leave the existing store or backup exactly as it was, whether the cause
 * is a bad file, a bad path or a running app that holds the directory.
 */
#include "store_copy.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "data_dir_lock.h"
#include "engine/store.h"
#include "engine/testing.h"

namespace desktop {
namespace {
namespace fs = std::filesystem;
using Entries = std::vector<engine::Store::Entry>;

// Opens a new Store on the directory, so the entries come from the file and not from memory that
// an earlier Store held.
Entries entriesIn(const std::string& dir) {
    engine::Store store;
    EXPECT_TRUE(store.openFile(dir).ok);
    return store.entries();
}

// Writes at least one value of each type the store knows. `points` lets a test seed the same
// directory twice and tell the two states apart.
void seed(const std::string& dir, int points) {
    engine::Store store;
    ASSERT_TRUE(store.openFile(dir).ok);
    store.setInt("Key_Recored_2026_2_5", 2);
    store.setInt("Key_Point_Bone", points);
    store.setDouble("Key_Record_Time2", 1772700000.25);
    store.setString("Key_Weather_Location", "東京");
    store.setBool("Key_BGM_Flag", false);
    store.setFloat("Key_F", 0.1f);
    // The tests copy or read the file next, so the values have to be on disk by then.
    store.flush();
}

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    // Directory iteration has no fixed order; sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

class StoreCopy : public ::testing::Test {
  protected:
    // Must stay the first member: the paths below are built from it, and members are initialised
    // in the order they are declared.
    engine::testing::TempDirectory tmp_{"pomuta-copy"};
    std::string app_ = tmp_.path() + "/app";
    std::string other_ = tmp_.path() + "/other";
    std::string backup_ = tmp_.path() + "/backup.sqlite3";
};

TEST_F(StoreCopy, ABackupRestoredElsewhereGivesTheSameEntries) {
    seed(app_, 120);
    const CopyResult backup = backupStore(app_, backup_);
    ASSERT_TRUE(backup.ok()) << backup.error;
    // A restore doesn't create its target directory, so the test has to.
    fs::create_directories(other_);
    const CopyResult restore = restoreStore(backup_, other_);
    ASSERT_TRUE(restore.ok()) << restore.error;
    // A directory that had no store keeps nothing aside.
    EXPECT_EQ(restore.message.find("kept"), std::string::npos) << restore.message;
    EXPECT_EQ(entriesIn(other_), entriesIn(app_));
    // The exact listing also shows that neither copy left a temporary file behind.
    EXPECT_EQ(namesIn(tmp_.path()), (std::vector<std::string>{"app", "backup.sqlite3", "other"}));
}

TEST_F(StoreCopy, RestoreKeepsTheCurrentStoreAside) {
    seed(app_, 120);
    ASSERT_TRUE(backupStore(app_, backup_).ok());
    const Entries saved = entriesIn(app_);
    // The backup holds 120 points and the store now holds 7, so a restore that did nothing, or
    // lost the current store, would show.
    seed(app_, 7);
    const Entries current = entriesIn(app_);
    const CopyResult restore = restoreStore(backup_, app_);
    ASSERT_TRUE(restore.ok()) << restore.error;
    EXPECT_EQ(entriesIn(app_), saved);
    const auto names = namesIn(app_);
    // Just the restored store and the one set aside. The plain name sorts first because it is a
    // prefix of the other.
    ASSERT_EQ(names.size(), 2u) << restore.message;
    EXPECT_EQ(names[0], "pomuta.sqlite3");
    EXPECT_TRUE(names[1].starts_with("pomuta.sqlite3.before-restore-")) << names[1];
    EXPECT_NE(restore.message.find(names[1]), std::string::npos) << restore.message;
    // The kept store is the one from before, whole.
    fs::create_directories(other_);
    // The kept file is copied under the store's usual name, since a Store is opened by directory
    // and not by file.
    fs::copy_file(fs::path(app_) / names[1], fs::path(other_) / "pomuta.sqlite3");
    EXPECT_EQ(entriesIn(other_), current);
}

// The bad inputs are plain text, a store cut short, a database without the right table, one whose
// `kv` table has the wrong columns, and a path with no file.
TEST_F(StoreCopy, RestoreRefusesWhatIsNotASoundStoreAndChangesNothing) {
    seed(app_, 120);

    const std::string text = tmp_.path() + "/notes.txt";
    std::ofstream(text) << "not a database at all\n";
    const std::string truncated = tmp_.path() + "/truncated.sqlite3";
    ASSERT_TRUE(backupStore(app_, truncated).ok());
    // 1124 bytes keep SQLite's 100-byte header, so the file still looks like a database at its
    // start, but the rest of its content is gone.
    fs::resize_file(truncated, 1024 + 100);
    const std::string otherTable = tmp_.path() + "/other-table.sqlite3";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(otherTable.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE notes (key TEXT, value)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const std::string otherColumns = tmp_.path() + "/other-columns.sqlite3";
    ASSERT_EQ(sqlite3_open(otherColumns.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE kv (key TEXT, value)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const std::string before = bytesOf(fs::path(app_) / "pomuta.sqlite3");
    const auto beforeNames = namesIn(app_);

    for (const std::string& bad :
         {text, truncated, otherTable, otherColumns, tmp_.path() + "/missing.sqlite3"}) {
        const CopyResult r = restoreStore(bad, app_);
        EXPECT_FALSE(r.ok()) << bad;
        EXPECT_NE(r.error.find("nothing was changed"), std::string::npos) << r.error;
        // Comparing bytes is stricter than comparing entries: even a rewrite with equal content
        // could show up here.
        EXPECT_EQ(bytesOf(fs::path(app_) / "pomuta.sqlite3"), before) << bad;
        EXPECT_EQ(namesIn(app_), beforeNames) << bad;
    }
    EXPECT_FALSE(restoreStore(backup_, tmp_.path() + "/no-such-dir").ok());

    // A directory that an app holds is refused as well, and stays as it was.
    ASSERT_TRUE(backupStore(app_, backup_).ok());
    const auto heldNames = namesIn(app_);
    DataDirLock app;
    ASSERT_EQ(app.acquire(app_), DataDirLock::Outcome::Held);
    const CopyResult r = restoreStore(backup_, app_);
    EXPECT_NE(r.error.find("the app is running on"), std::string::npos) << r.error;
    EXPECT_EQ(bytesOf(fs::path(app_) / "pomuta.sqlite3"), before);
    EXPECT_EQ(namesIn(app_), heldNames);
    // The same restore succeeds once the lock is released, so the lock was the only reason for the
    // refusal.
    app.release();
    EXPECT_TRUE(restoreStore(backup_, app_).ok());
}

TEST_F(StoreCopy, BackupRefusesBadInputAndLeavesNoHalfWrittenFile) {
    seed(app_, 120);
    ASSERT_TRUE(backupStore(app_, backup_).ok());
    const std::string good = bytesOf(backup_);
    struct Case {
        std::string dir, file, fragment;
    };
    // In order: the source directory is missing, it exists but has no store, the target's parent
    // directory is missing, and the target is itself a directory.
    const std::vector<Case> cases = {
        {tmp_.path() + "/nowhere", backup_, "no data directory"},
        {tmp_.path(), backup_, "no store in"},
        {app_, tmp_.path() + "/no/such/dir/b.sqlite3", "no directory"},
        {app_, tmp_.path(), "is a directory"},
    };
    for (const Case& c : cases) {
        const CopyResult r = backupStore(c.dir, c.file);
        EXPECT_NE(r.error.find(c.fragment), std::string::npos) << r.error;
    }
    // A damaged store is not copied over a good backup.
    fs::resize_file(fs::path(app_) / "pomuta.sqlite3", 1024 + 100);
    // The source has to be found unreadable before the old backup is replaced, or the last good
    // copy would be lost.
    EXPECT_NE(backupStore(app_, backup_).error.find("cannot read the store"), std::string::npos);
    EXPECT_EQ(bytesOf(backup_), good);
    EXPECT_EQ(namesIn(tmp_.path()), (std::vector<std::string>{"app", "backup.sqlite3"}));
}

}  // namespace
}  // namespace desktop
