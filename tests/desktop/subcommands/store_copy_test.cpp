#include "subcommands/store_copy.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/log.h"
#include "engine/store.h"
#include "engine/testing.h"
#include "session/data_dir_lock.h"
#include "tests/platform/engine/odd_files.h"

namespace desktop {
namespace {
namespace fs = std::filesystem;
using odd_files::bytesOf;
using odd_files::listing;
using Entries = std::vector<engine::Store::Entry>;

Entries entriesIn(const std::string& dir) {
    engine::Store store;
    EXPECT_TRUE(store.openFile(dir).ok);
    return store.entries();
}

void seed(const std::string& dir, int points) {
    engine::Store store;
    ASSERT_TRUE(store.openFile(dir).ok);
    store.setInt("Key_Recored_2026_2_5", 2);
    store.setInt("Key_Point_Bone", points);
    store.setDouble("Key_Record_Time2", 1772700000.25);
    store.setString("Key_Weather_Location", "東京");
    store.setBool("Key_BGM_Flag", false);
    store.setFloat("Key_F", 0.1f);
    store.flush();
}

// Each name in the folder with its type and permission bits.
std::vector<std::pair<std::string, mode_t>> modesIn(const fs::path& dir) {
    std::vector<std::pair<std::string, mode_t>> out;
    for (const std::string& name : listing(dir))
        out.emplace_back(name, odd_files::modeOf(dir / name));
    return out;
}

void runSql(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class StoreCopy : public ::testing::Test {
  protected:
    engine::testing::TempDirectory tmp_{"pomuta-copy"};
    std::string app_ = tmp_.path() + "/app";
    std::string other_ = tmp_.path() + "/other";
    std::string backup_ = tmp_.path() + "/backup.sqlite3";
};

TEST_F(StoreCopy, ABackupRestoredElsewhereGivesTheSameEntries) {
    seed(app_, 120);
    const CopyResult backup = backupStore(app_, backup_);
    ASSERT_TRUE(backup.ok()) << backup.error;
    fs::create_directories(other_);
    const CopyResult restore = restoreStore(backup_, other_);
    ASSERT_TRUE(restore.ok()) << restore.error;
    // A directory that had no store keeps nothing aside.
    EXPECT_EQ(restore.message.find("kept"), std::string::npos) << restore.message;
    EXPECT_EQ(entriesIn(other_), entriesIn(app_));
    EXPECT_EQ(listing(tmp_.path()), (std::vector<std::string>{"app", "backup.sqlite3", "other"}));
}

TEST_F(StoreCopy, RestoreKeepsTheCurrentStoreAside) {
    seed(app_, 120);
    ASSERT_TRUE(backupStore(app_, backup_).ok());
    const Entries saved = entriesIn(app_);
    seed(app_, 7);
    const Entries current = entriesIn(app_);
    const CopyResult restore = restoreStore(backup_, app_);
    ASSERT_TRUE(restore.ok()) << restore.error;
    EXPECT_EQ(entriesIn(app_), saved);
    const auto names = listing(app_);
    ASSERT_EQ(names.size(), 2u) << restore.message;
    EXPECT_EQ(names[0], "pomuta.sqlite3");
    EXPECT_TRUE(names[1].starts_with("pomuta.sqlite3.before-restore-")) << names[1];
    EXPECT_NE(restore.message.find(names[1]), std::string::npos) << restore.message;
    // The kept store is the one from before, whole.
    fs::create_directories(other_);
    fs::copy_file(fs::path(app_) / names[1], fs::path(other_) / "pomuta.sqlite3");
    EXPECT_EQ(entriesIn(other_), current);
}

// Whatever the file, a restore that refuses it says why in one line and leaves the data folder
// exactly as it was. A file that is not regular is refused at once, without waiting on it; a
// sound store with anything beside the store's own layout is refused too: a trigger in it would
// act on every write of the app (the two below delete each record as it is written).
TEST_F(StoreCopy, RestoreRefusesWhatIsNotASoundStoreAndChangesNothing) {
    seed(app_, 120);
    ASSERT_TRUE(backupStore(app_, backup_).ok());
    const std::string dir = tmp_.path();
    // A sound backup changed as `sql` says.
    const auto changed = [&](const std::string& name, const std::string& sql) {
        const std::string file = dir + "/" + name;
        fs::copy_file(backup_, file);
        runSql(file, sql);
        return file;
    };
    const auto made = [&](const std::string& name,
                          const std::function<void(const std::string&)>& make) {
        const std::string file = dir + "/" + name;
        make(file);
        return file;
    };
    struct Case {
        const char* name;
        std::string file;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a text file",
         made("notes.txt",
              [](const std::string& f) { std::ofstream(f) << "not a database at all\n"; }),
         "file is not a database"},
        {"a truncated store",
         made("truncated.sqlite3",
              [&](const std::string& f) {
                  fs::copy_file(backup_, f);
                  fs::resize_file(f, 1024 + 100);
              }),
         "is not a sound Pomuta store"},
        {"an empty file", made("empty.sqlite3", [](const std::string& f) { std::ofstream{f}; }),
         "not a store: it holds nothing"},
        {"another program's database",
         made("other-table.sqlite3",
              [](const std::string& f) { runSql(f, "CREATE TABLE notes (key TEXT, value)"); }),
         "not a store: it holds a table notes"},
        {"a table kv of other columns",
         made("other-columns.sqlite3",
              [](const std::string& f) { runSql(f, "CREATE TABLE kv (key TEXT, value)"); }),
         "its table kv has the columns key,value"},
        {"a missing file", dir + "/missing.sqlite3", "(no such file)"},
        {"a store of a newer app",
         changed("newer.sqlite3", engine::stringFormat("PRAGMA user_version = %d",
                                                       engine::Store::kSchemaVersion + 1)),
         "written by a newer version of the app"},
        {"triggers that delete every write",
         changed("triggers.sqlite3",
                 "CREATE TRIGGER kv_gone AFTER INSERT ON kv BEGIN DELETE FROM kv WHERE key = "
                 "NEW.key; END; CREATE TRIGGER kv_gone_on_update AFTER UPDATE ON kv BEGIN DELETE "
                 "FROM kv WHERE key = NEW.key; END;"),
         "(it has a trigger kv_gone and a trigger kv_gone_on_update that the app's store does "
         "not have); nothing was changed"},
        {"a table beside the store's",
         changed("extra-table.sqlite3", "CREATE TABLE notes (body TEXT)"),
         "(it has a table notes that the app's store does not have)"},
        {"an index on the store's table",
         changed("extra-index.sqlite3", "CREATE INDEX kv_by_type ON kv (type)"),
         "(it has an index kv_by_type that the app's store does not have)"},
        {"a view", changed("view.sqlite3", "CREATE VIEW records AS SELECT * FROM kv"),
         "(it has a view records that the app's store does not have)"},
        // Keys that differ only in case would take each other's place.
        {"the store's table declared otherwise",
         made("nocase.sqlite3",
              [](const std::string& f) {
                  runSql(f,
                         "CREATE TABLE kv (key TEXT COLLATE NOCASE PRIMARY KEY NOT NULL, type "
                         "TEXT NOT NULL, value) WITHOUT ROWID; PRAGMA user_version = 1");
              }),
         "(it has a table kv declared otherwise than in the app's store)"},
        {"a folder", made("folder.sqlite3", [](const std::string& f) { fs::create_directory(f); }),
         "folder.sqlite3 is a folder, not a regular file; nothing was changed"},
        {"a FIFO", made("fifo.sqlite3", [](const std::string& f) { ::mkfifo(f.c_str(), 0600); }),
         "fifo.sqlite3 is a FIFO, not a regular file; nothing was changed"},
        {"a link to a FIFO",
         made("fifo-link.sqlite3",
              [&](const std::string& f) { fs::create_symlink(dir + "/fifo.sqlite3", f); }),
         "fifo-link.sqlite3 is a FIFO, not a regular file; nothing was changed"},
        {"a device", "/dev/null", "/dev/null is a device, not a regular file; nothing was changed"},
        {"a sound store whose journal is a FIFO",
         made("with-fifo.sqlite3",
              [&](const std::string& f) {
                  fs::copy_file(backup_, f);
                  ::mkfifo((f + "-wal").c_str(), 0600);
              }),
         "with-fifo.sqlite3-wal is a FIFO, not a regular file"},
    };
    // SQLite finds more than one problem here; each is a line of its report.
    {
        engine::Store big;
        ASSERT_TRUE(big.openFile(dir + "/big").ok);
        for (int i = 0; i < 2000; ++i)
            big.setString(engine::stringFormat("Key_%d", i), std::string(40, 'v'));
    }
    std::string pointers;
    for (int i = 0; i < 300; ++i) pointers += std::string("\x00\x01\x02\x03", 4);
    {
        std::fstream out(dir + "/big/pomuta.sqlite3",
                         std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(2 * 4096 + 8);
        out.write(pointers.data(), static_cast<std::streamsize>(pointers.size()));
    }

    const std::string before = bytesOf(fs::path(app_) / "pomuta.sqlite3");
    const auto beforeModes = modesIn(app_);
    std::vector<Case> all = cases;
    all.push_back({"a store with damaged pages", dir + "/big/pomuta.sqlite3", "more problems)"});
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        CopyResult r;
        {
            // Lets a restore that waits on the FIFO go, so that it fails rather than hangs.
            odd_files::FifoReleaser fifo(dir + "/fifo.sqlite3");
            odd_files::FifoReleaser journal(dir + "/with-fifo.sqlite3-wal");
            r = restoreStore(c.file, app_);
        }
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
        EXPECT_NE(r.error.find("nothing was changed"), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
        EXPECT_EQ(bytesOf(fs::path(app_) / "pomuta.sqlite3"), before);
        EXPECT_EQ(modesIn(app_), beforeModes);
    }
    EXPECT_FALSE(restoreStore(backup_, tmp_.path() + "/no-such-dir").ok());

    // A directory that an app holds is refused as well, and stays as it was.
    ASSERT_TRUE(backupStore(app_, backup_).ok());
    const auto heldNames = listing(app_);
    DataDirLock app;
    ASSERT_EQ(app.acquire(app_), DataDirLock::Outcome::Held);
    const CopyResult r = restoreStore(backup_, app_);
    EXPECT_NE(r.error.find("the app is running on"), std::string::npos) << r.error;
    EXPECT_EQ(bytesOf(fs::path(app_) / "pomuta.sqlite3"), before);
    EXPECT_EQ(listing(app_), heldNames);
    app.release();
    EXPECT_TRUE(restoreStore(backup_, app_).ok());
}

// The data folder's own store is kept aside by a rename, never followed: a link or a FIFO at one
// of its names is refused, as the app refuses it, and left as it is.
TEST_F(StoreCopy, RestoreRefusesADataFolderWhoseStoreFilesAreNotRegular) {
    seed(app_, 120);
    ASSERT_TRUE(backupStore(app_, backup_).ok());
    const std::string elsewhere = tmp_.path() + "/elsewhere";
    std::ofstream(elsewhere) << "someone else's\n";
    for (const char* name : {"pomuta.sqlite3-wal", "pomuta.sqlite3-shm"}) {
        SCOPED_TRACE(name);
        const fs::path planted = fs::path(app_) / name;
        fs::remove(planted);
        fs::create_symlink(elsewhere, planted);
        const auto beforeModes = modesIn(app_);
        const CopyResult r = restoreStore(backup_, app_);
        EXPECT_NE(r.error.find(planted.string() + " is a symbolic link, not a regular file; "
                                                  "nothing was changed"),
                  std::string::npos)
            << r.error;
        EXPECT_EQ(modesIn(app_), beforeModes);
        EXPECT_EQ(bytesOf(elsewhere), "someone else's\n");
        fs::remove(planted);
    }
}

// What restore and backup write is private whatever the umask: the restored store, the store it
// keeps aside (though it was readable by others), and the backup.
TEST_F(StoreCopy, RestoredKeptAndBackedUpStoresArePrivateWhateverTheUmask) {
    const odd_files::UmaskScope open(0);
    seed(app_, 120);
    ASSERT_TRUE(backupStore(app_, backup_).ok());
    EXPECT_EQ(odd_files::modeOf(backup_) & 07777, 0600u);
    const fs::path store = fs::path(app_) / "pomuta.sqlite3";
    ::chmod(store.c_str(), 0644);
    const CopyResult r = restoreStore(backup_, app_);
    ASSERT_TRUE(r.ok()) << r.error;
    for (const std::string& name : listing(app_)) {
        SCOPED_TRACE(name);
        EXPECT_EQ(odd_files::modeOf(fs::path(app_) / name) & 07777, 0600u);
    }
    const auto names = listing(app_);
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& n) {
        return n.starts_with("pomuta.sqlite3.before-restore-");
    }));
}

TEST_F(StoreCopy, BackupRefusesBadInputAndLeavesNoHalfWrittenFile) {
    seed(app_, 120);
    ASSERT_TRUE(backupStore(app_, backup_).ok());
    const std::string good = bytesOf(backup_);
    struct Case {
        std::string dir, file, fragment;
    };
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

    // A backup takes its name by a rename, so it never writes through a link there; and a link,
    // a FIFO or a device named as the file is not replaced either, but left as it is.
    const fs::path odd = tmp_.path() + "/odd";
    fs::create_directories(odd);
    for (const odd_files::Kind kind :
         {odd_files::Kind::Link, odd_files::Kind::Fifo, odd_files::Kind::Device}) {
        SCOPED_TRACE(odd_files::name(kind));
        const fs::path planted = odd / "b.sqlite3";
        if (!odd_files::plant(planted, kind, backup_))
            continue;  // no right to make a device here
        const auto beforeModes = modesIn(odd);
        const CopyResult r = backupStore(app_, planted);
        EXPECT_NE(
            r.error.find(planted.string() + " " + odd_files::words(kind) + "; it is left as it is"),
            std::string::npos)
            << r.error;
        EXPECT_EQ(modesIn(odd), beforeModes);
        EXPECT_EQ(bytesOf(backup_), good);
        fs::remove(planted);
    }
    fs::remove(odd);
    // A damaged store is not copied over a good backup.
    fs::resize_file(fs::path(app_) / "pomuta.sqlite3", 1024 + 100);
    EXPECT_NE(backupStore(app_, backup_).error.find("cannot read the store"), std::string::npos);
    EXPECT_EQ(bytesOf(backup_), good);
    EXPECT_EQ(listing(tmp_.path()), (std::vector<std::string>{"app", "backup.sqlite3"}));
}

}  // namespace
}  // namespace desktop
