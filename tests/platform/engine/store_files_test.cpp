// The store's file when it is not as the app left it: damaged, unusable now, not a regular file,
// reached through a linked folder, readable by others.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/store.h"
#include "faulty_vfs.h"
#include "odd_files.h"
#include "store_fixture.h"

namespace store_test {
namespace {
using odd_files::listing;

// A trigger on the store's table that deletes every row as it is written, as one planted in a
// store would: every later clock-in gone without a word.
constexpr const char* kDeletingTriggers =
    "CREATE TRIGGER kv_gone AFTER INSERT ON kv BEGIN DELETE FROM kv WHERE key = NEW.key; END;"
    "CREATE TRIGGER kv_gone_on_update AFTER UPDATE ON kv BEGIN DELETE FROM kv WHERE key = "
    "NEW.key; END;";

// Only a damaged file is renamed aside, with its bytes intact: one that is not a database, fails
// its integrity check, is a valid database that holds no store, or holds a trigger or a view,
// which would act on the store's writes. The owner is told in one line and a fresh store takes
// its place.
TEST_F(StoreTest, DamagedFileIsKeptAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"garbage bytes", [](const fs::path& p) { writeWhole(p, std::string(5000, '\x5a')); },
         "not a database"},
        {"damaged pages",
         [](const fs::path& p) {
             writeStore(p.parent_path(), 2000);
             writeWhole(p, std::string(8192, '\x5a'), 8192);
         },
         "malformed"},
        // SQLite reports each problem it finds on a line of its own; the owner shows one line.
        {"a leaf page's cells pointing out of the page",
         [](const fs::path& p) {
             writeStore(p.parent_path(), 2000);
             std::string pointers;
             for (int i = 0; i < 300; ++i) pointers += std::string("\x00\x01\x02\x03", 4);
             writeWhole(p, pointers, 2 * 4096 + 8);
         },
         "more problems)"},
        {"another program's database",
         [](const fs::path& p) { runSql(p, "CREATE TABLE notes (id INTEGER, body TEXT)"); },
         "it holds a table notes"},
        {"the store's table renamed",
         [](const fs::path& p) {
             writeStore(p.parent_path(), 3);
             runSql(p, "ALTER TABLE kv RENAME TO kv_old");
         },
         "it holds a table kv_old"},
        {"a table kv with other columns",
         [](const fs::path& p) { runSql(p, "CREATE TABLE kv (k TEXT, v)"); },
         "its table kv has the columns k,v"},
        {"triggers that delete every write",
         [](const fs::path& p) {
             writeStore(p.parent_path(), 3);
             runSql(p, kDeletingTriggers);
         },
         "it has a trigger kv_gone and a trigger kv_gone_on_update that the app's store does not "
         "have"},
        {"a view",
         [](const fs::path& p) {
             writeStore(p.parent_path(), 3);
             runSql(p, "CREATE VIEW records AS SELECT key, value FROM kv");
         },
         "it has a view records that the app's store does not have"},
        // SQLite loads what sqlite_master lists under a name of its own as any trigger: the name
        // hides nothing.
        {"a trigger named as SQLite's own",
         [](const fs::path& p) {
             writeStore(p.parent_path(), 3);
             runSql(p,
                    "PRAGMA writable_schema = ON;"
                    "INSERT INTO sqlite_master VALUES ('trigger', 'sqlite_autoindex_kv_2', 'kv', "
                    "0, 'CREATE TRIGGER sqlite_autoindex_kv_2 AFTER INSERT ON kv BEGIN DELETE "
                    "FROM kv WHERE key = NEW.key; END');");
         },
         "it has a trigger sqlite_autoindex_kv_2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.spoil(file());
        const std::string before = readWhole(file());

        engine::Store store;
        const auto opened = store.openFile(dir_.string());
        EXPECT_FALSE(opened.ok);
        EXPECT_FALSE(opened.refused);
        ASSERT_FALSE(opened.setAsidePath.empty());
        EXPECT_EQ(fs::path(opened.setAsidePath).parent_path(), dir_);
        EXPECT_TRUE(readWhole(opened.setAsidePath) == before) << "the kept file was changed";
        EXPECT_NE(opened.message.find(opened.setAsidePath), std::string::npos) << opened.message;
        EXPECT_NE(opened.message.find(c.reason), std::string::npos) << opened.message;
        EXPECT_EQ(opened.message.find('\n'), std::string::npos) << opened.message;
        EXPECT_EQ(store.path(), file().string());
        EXPECT_TRUE(store.entries().empty());

        store.setInt("Key_Fresh", 5);
        store.close();
        const auto again = store.openFile(dir_.string());
        EXPECT_TRUE(again.ok) << again.message;
        EXPECT_EQ(store.getInt("Key_Fresh", 0), 5);
    }
}

// Any other failure leaves the file and the directory exactly as they were, and the store runs
// in memory, so that nothing is written anywhere while the owner refuses to go on.
TEST_F(StoreTest, AStoreThatCannotBeUsedNowIsLeftAsItIs) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> prepare;
        int failAt;  // the VFS operation that fails from then on; 0 none
        int kinds;
        const char* reason;
    };
    std::unique_ptr<FaultyVfs> vfs;
    sqlite3* holder = nullptr;
    const std::vector<Case> cases = {
        {"a directory in its place", [](const fs::path& p) { fs::create_directories(p / "x"); }, 0,
         FaultyVfs::kAll, "is a folder, not a regular file"},
        {"a write lock held by another program",
         [&](const fs::path& p) {
             writeStore(p.parent_path(), 3);
             ASSERT_EQ(sqlite3_open(p.c_str(), &holder), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr),
                       SQLITE_OK);
         },
         0, FaultyVfs::kAll, "locked"},
        {"the file cannot be opened", [](const fs::path& p) { writeStore(p.parent_path(), 3); }, 1,
         FaultyVfs::kAll, "unable to open"},
        {"a new store on a full disk", [](const fs::path&) {}, 1, FaultyVfs::kWrite, "full"},
        {"a store of a newer app",
         [](const fs::path& p) {
             writeStore(p.parent_path(), 3);
             runSql(p, engine::stringFormat("PRAGMA user_version = %d",
                                            engine::Store::kSchemaVersion + 1));
         },
         0, FaultyVfs::kAll, "newer version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.prepare(file());
        // The other program's journals come and go with it.
        const auto withoutJournals = [&](std::vector<std::string> names) {
            if (holder)
                names.erase(std::remove_if(names.begin(), names.end(),
                                           [](const std::string& n) {
                                               return n.size() > 4 && n[n.size() - 4] == '-';
                                           }),
                            names.end());
            return names;
        };
        const auto namesBefore = withoutJournals(listing(dir_));
        const bool regular = fs::is_regular_file(file());
        const std::string before = regular ? readWhole(file()) : "";
        vfs = std::make_unique<FaultyVfs>();
        vfs->arm(c.failAt, true, c.kinds);

        engine::Store store;
        const auto opened = store.openFile(dir_.string());
        vfs.reset();
        EXPECT_FALSE(opened.ok);
        EXPECT_TRUE(opened.refused);
        EXPECT_TRUE(opened.setAsidePath.empty());
        EXPECT_NE(opened.message.find(file().string()), std::string::npos) << opened.message;
        EXPECT_NE(opened.message.find(c.reason), std::string::npos) << opened.message;
        EXPECT_TRUE(store.path().empty());
        store.setInt("Key_Memory", 1);
        EXPECT_TRUE(store.flush());
        store.close();
        EXPECT_EQ(withoutJournals(listing(dir_)), namesBefore);
        if (holder) {
            sqlite3_close(holder);
            holder = nullptr;
        }
        if (regular) {
            EXPECT_TRUE(readWhole(file()) == before) << "the file was changed";
        }
    }
}

// The store and its journals are the app's own files: whatever else stands at one of their names
// (a link to a file elsewhere, a FIFO, a device, a folder) is refused before SQLite opens
// anything, in one line that names it, and left exactly as it was, and so is what a link points
// at: no write, no chmod, no hang. The store runs in memory, as for any store that cannot be used.
TEST_F(StoreTest, AnythingButARegularFileAtTheStoresNamesIsRefusedAsItIs) {
    using odd_files::Kind;
    const fs::path outside = dir_.parent_path() / (dir_.filename().string() + "-outside");
    fs::create_directories(outside);
    const fs::path target = outside / "someone-elses.sqlite3";
    for (const char* name : {"pomuta.sqlite3", "pomuta.sqlite3-wal", "pomuta.sqlite3-shm"}) {
        for (const Kind kind :
             {Kind::Link, Kind::DanglingLink, Kind::Fifo, Kind::Device, Kind::Folder}) {
            SCOPED_TRACE(std::string(name) + " is " + odd_files::name(kind));
            fs::remove_all(dir_);
            fs::create_directories(dir_);
            fs::remove(target);
            // A sound store elsewhere: through a link it would open, and be changed, just fine.
            writeStore(outside, 3);
            fs::rename(outside / engine::Store::kFileName, target);
            ::chmod(target.c_str(), 0644);
            const std::string targetBytes = readWhole(target);
            const fs::path planted = dir_ / name;
            if (planted != file())
                writeStore(dir_, 3);
            if (!odd_files::plant(planted, kind, target)) {
                ASSERT_EQ(kind, Kind::Device) << std::strerror(errno);
                continue;  // no right to make a device here
            }
            const auto namesBefore = listing(dir_);
            const std::string storeBefore = planted != file() ? readWhole(file()) : "";
            const mode_t plantedMode = odd_files::modeOf(planted);

            engine::Store store;
            engine::Store::OpenResult opened;
            {
                std::unique_ptr<odd_files::FifoReleaser> releaser;
                if (kind == Kind::Fifo)
                    releaser = std::make_unique<odd_files::FifoReleaser>(planted);
                opened = store.openFile(dir_.string());
            }
            EXPECT_FALSE(opened.ok);
            EXPECT_TRUE(opened.refused);
            EXPECT_TRUE(opened.setAsidePath.empty());
            EXPECT_NE(opened.message.find(planted.string() + " " + odd_files::words(kind)),
                      std::string::npos)
                << opened.message;
            EXPECT_EQ(opened.message.find('\n'), std::string::npos) << opened.message;
            EXPECT_TRUE(store.path().empty());
            store.close();

            EXPECT_EQ(listing(dir_), namesBefore);
            EXPECT_EQ(odd_files::modeOf(planted), plantedMode);
            if (planted != file()) {
                EXPECT_TRUE(readWhole(file()) == storeBefore) << "the store was changed";
            }
            EXPECT_TRUE(readWhole(target) == targetBytes) << "the file a link points at changed";
            EXPECT_EQ(odd_files::modeOf(target) & 07777, 0644u);
            EXPECT_EQ(listing(outside), std::vector<std::string>{target.filename().string()});
        }
    }
    fs::remove_all(outside);
}

// A data folder may itself be a link the user made (to another disk): only the files' own names
// are held to be no links.
TEST_F(StoreTest, AStoreInAFolderReachedThroughALinkOpens) {
    const fs::path real = dir_ / "real";
    const fs::path linked = dir_ / "linked";
    fs::create_directories(real);
    fs::create_directory_symlink(real, linked);
    {
        engine::Store store;
        const auto opened = store.openFile(linked.string());
        ASSERT_TRUE(opened.ok) << opened.message;
        store.setInt("Key_Point_Bone", 70);
        EXPECT_TRUE(store.flush());
    }
    engine::Store store;
    ASSERT_TRUE(store.openFile(linked.string()).ok);
    EXPECT_EQ(store.getInt("Key_Point_Bone", 0), 70);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(real / engine::Store::kFileName)));
    const auto read = engine::Store::readFile((linked / engine::Store::kFileName).string());
    ASSERT_TRUE(std::holds_alternative<std::vector<engine::Store::Entry>>(read))
        << std::get<std::string>(read);
}

// The store holds the user's records: it and its journals are 0600 whatever the umask, a folder
// made for it 0700; a store found readable by others is made private on its descriptor, and so a
// damaged one is private when it is kept aside.
TEST_F(StoreTest, TheStoresFilesArePrivateWhateverTheUmask) {
    const odd_files::UmaskScope open(0);
    const auto permissions = [](const fs::path& p) { return odd_files::modeOf(p) & 07777; };
    const fs::path fresh = dir_ / "made" / "here";
    const fs::path main = fresh / engine::Store::kFileName;
    engine::Store store;
    ASSERT_TRUE(store.openFile(fresh.string()).ok);
    store.setInt("Key_Point_Bone", 70);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(permissions(fresh), 0700u);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        SCOPED_TRACE(suffix);
        ASSERT_TRUE(fs::exists(main.string() + suffix));
        EXPECT_EQ(permissions(main.string() + suffix), 0600u);
    }
    store.close();

    // A store of an older app, or one copied in by hand, readable by all.
    ::chmod(main.c_str(), 0666);
    ASSERT_TRUE(store.openFile(fresh.string()).ok);
    EXPECT_EQ(permissions(main), 0600u);
    store.setInt("Key_Point_Bone", 71);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(permissions(main.string() + "-wal"), 0600u);
    store.close();

    writeWhole(main, std::string(5000, '\x5a'));
    ::chmod(main.c_str(), 0644);
    const auto opened = store.openFile(fresh.string());
    ASSERT_FALSE(opened.setAsidePath.empty()) << opened.message;
    EXPECT_EQ(permissions(opened.setAsidePath), 0600u);
    EXPECT_EQ(permissions(main), 0600u);
}

// A reader beside the app (export) reads the store's files only as regular files: a link is not
// followed and a FIFO does not hold it.
TEST_F(StoreTest, ReadersRefuseStoreFilesThatAreNotRegular) {
    using odd_files::Kind;
    writeStore(dir_ / "elsewhere", 3);
    const fs::path elsewhere = dir_ / "elsewhere" / engine::Store::kFileName;
    struct Case {
        const char* name;
        Kind kind;
    };
    for (const Case& c :
         {Case{"pomuta.sqlite3", Kind::Link}, Case{"pomuta.sqlite3", Kind::Fifo},
          Case{"pomuta.sqlite3-wal", Kind::Fifo}, Case{"pomuta.sqlite3-shm", Kind::Link}}) {
        SCOPED_TRACE(std::string(c.name) + " is " + odd_files::name(c.kind));
        const fs::path data = dir_ / "data";
        fs::remove_all(data);
        fs::create_directories(data);
        if (c.name != std::string(engine::Store::kFileName))
            writeStore(data, 3);
        ASSERT_TRUE(odd_files::plant(data / c.name, c.kind, elsewhere));
        std::variant<std::vector<engine::Store::Entry>, std::string> read;
        {
            std::unique_ptr<odd_files::FifoReleaser> releaser;
            if (c.kind == Kind::Fifo)
                releaser = std::make_unique<odd_files::FifoReleaser>(data / c.name);
            read = engine::Store::readFile((data / engine::Store::kFileName).string());
        }
        ASSERT_TRUE(std::holds_alternative<std::string>(read));
        EXPECT_NE(std::get<std::string>(read).find((data / c.name).string() + " " +
                                                   odd_files::words(c.kind)),
                  std::string::npos)
            << std::get<std::string>(read);
    }
}

}  // namespace
}  // namespace store_test
