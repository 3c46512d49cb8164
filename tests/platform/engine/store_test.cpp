#include "engine/store.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <thread>

#include "engine/log.h"
#include "engine/testing.h"
#include "faulty_vfs.h"
#include "odd_files.h"
#include "store_crash_batch.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using odd_files::listing;
using Type = engine::Store::Type;

// Binary mode and unformatted iterators keep every byte, whitespace and NULs included, so two
// results can be compared to show that a file is unchanged. A path that cannot be opened gives an
// empty string.
std::string readWhole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Overwrites bytes in place from offset `at`. Opening for both reading and writing keeps the
// existing contents but fails on a missing file; only then does the second open create it.
// Truncating at once would lose the bytes before and after the damaged range.
void writeWhole(const fs::path& p, const std::string& bytes, std::streamoff at = 0) {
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

TEST_F(StoreTest, UnwrittenKeysGiveEachReadersDefault) {
    // Never opened, so this store works in memory only. A missing key is not logged, unlike a read
    // with the wrong type, which is why the log must still be empty at the end.
    engine::Store store;
    EXPECT_EQ(store.getBool("Key_A", true), true);
    EXPECT_EQ(store.getBool("Key_A", false), false);
    EXPECT_EQ(store.getInt("Key_A", -1), -1);
    EXPECT_EQ(store.getInt("Key_A", 999), 999);
    EXPECT_EQ(store.getFloat("Key_A", 2.5f), 2.5f);
    EXPECT_EQ(store.getDouble("Key_A", 0.25), 0.25);
    EXPECT_EQ(store.getString("Key_A", "null"), "null");
    EXPECT_FALSE(store.has("Key_A"));
    EXPECT_FALSE(store.typeOf("Key_A"));
    EXPECT_TRUE(store.entries().empty());
    EXPECT_TRUE(engine::Log::shared().lines().empty());
}

// Every value comes back bit for bit from the file, and the listing prints it exactly.
TEST_F(StoreTest, FlushedValuesComeBackExactlyFromTheFile) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    {
        engine::Store store;
        ASSERT_TRUE(store.openFile(dir_.string()).ok);
        store.setBool("b_true", true);
        store.setBool("b_false", false);
        store.setInt("i_min", std::numeric_limits<int32_t>::min());
        store.setInt("i_max", std::numeric_limits<int32_t>::max());
        store.setFloat("f_tenth", 0.1f);
        // Negative zero compares equal to zero, so the check after reopening uses signbit;
        // likewise NaN differs from itself and needs isnan.
        store.setFloat("f_neg_zero", -0.0f);
        store.setDouble("d_third", 1.0 / 3.0);
        store.setDouble("d_instant", 1700000000.123456);
        store.setDouble("d_tiny", std::numeric_limits<double>::denorm_min());
        store.setDouble("d_inf", -inf);
        store.setDouble("d_nan", nan);
        store.setString("t_empty", "");
        store.setString("t_japanese", "東京都 晴れ");
        store.setString("t_nul", std::string("a\0b", 3));
        store.flush();
        EXPECT_FALSE(store.hasPendingWrites());
        // A second connection sees what the flush made durable, while the first is still open.
        engine::Store other;
        ASSERT_TRUE(other.openFile(dir_.string()).ok);
        EXPECT_EQ(other.entries().size(), 14u);
    }
    engine::Store store;
    const auto opened = store.openFile(dir_.string());
    ASSERT_TRUE(opened.ok) << opened.message;
    EXPECT_TRUE(opened.setAsidePath.empty());
    EXPECT_TRUE(opened.message.empty());
    EXPECT_EQ(store.path(), file().string());

    EXPECT_EQ(store.getBool("b_true", false), true);
    EXPECT_EQ(store.getBool("b_false", true), false);
    EXPECT_EQ(store.getInt("i_min", 0), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store.getInt("i_max", 0), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store.getFloat("f_tenth", 0), 0.1f);
    EXPECT_TRUE(std::signbit(store.getFloat("f_neg_zero", 1)));
    EXPECT_EQ(store.getDouble("d_third", 0), 1.0 / 3.0);
    EXPECT_EQ(store.getDouble("d_instant", 0), 1700000000.123456);
    EXPECT_EQ(store.getDouble("d_tiny", 0), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(store.getDouble("d_inf", 0), -inf);
    EXPECT_TRUE(std::isnan(store.getDouble("d_nan", 0)));
    EXPECT_EQ(store.getString("t_empty", "x"), "");
    EXPECT_EQ(store.getString("t_japanese", ""), "東京都 晴れ");
    EXPECT_EQ(store.getString("t_nul", ""), std::string("a\0b", 3));
    EXPECT_EQ(store.typeOf("f_tenth"), Type::Float);
    EXPECT_EQ(store.typeOf("t_empty"), Type::Text);

    std::vector<std::string> lines;
    for (const auto& e : store.entries())
        lines.push_back(e.key + " " + engine::Store::typeName(e.type) + " " + e.value);
    // Entries come in key order. Numbers are printed with enough digits to restore them, nine
    // significant ones for a float and seventeen for a double: 0.1f becomes 0.100000001 and 1.0 /
    // 3.0 becomes 0.33333333333333331. The last line is given a length of 14, 11 characters of
    // prefix plus 3 of value, to keep its embedded NUL.
    const std::vector<std::string> expected = {
        "b_false bool false",
        "b_true bool true",
        "d_inf double -inf",
        "d_instant double 1700000000.123456",
        "d_nan double nan",
        "d_third double 0.33333333333333331",
        "d_tiny double 4.9406564584124654e-324",
        "f_neg_zero float -0",
        "f_tenth float 0.100000001",
        "i_max int 2147483647",
        "i_min int -2147483648",
        "t_empty text ",
        "t_japanese text 東京都 晴れ",
        std::string("t_nul text a\0b", 14),
    };
    EXPECT_EQ(lines, expected);
}

// Writes live in memory until a flush; closing the store (or destroying it) flushes them, so
// only a crash loses writes that were never flushed.
TEST_F(StoreTest, UnflushedWritesReachTheFileOnlyByFlushOrClose) {
    engine::Store writer;
    ASSERT_TRUE(writer.openFile(dir_.string()).ok);
    writer.setInt("Key_Flushed", 1);
    writer.flush();
    // None of these three changes is flushed, so the reader below still finds 1. The later remove
    // overrides the set to 2, which shows after close as an absent key.
    writer.setInt("Key_Flushed", 2);
    writer.setInt("Key_Pending", 3);
    writer.remove("Key_Flushed");
    EXPECT_TRUE(writer.hasPendingWrites());
    {
        engine::Store reader;
        ASSERT_TRUE(reader.openFile(dir_.string()).ok);
        EXPECT_EQ(reader.getInt("Key_Flushed", 0), 1);
        EXPECT_FALSE(reader.has("Key_Pending"));
    }
    // Besides writing what is pending, close detaches the store: its path and its entries in
    // memory are empty afterwards, although Key_Pending is now in the file.
    writer.close();
    EXPECT_TRUE(writer.path().empty());
    EXPECT_FALSE(writer.has("Key_Pending"));
    {
        engine::Store scoped;
        ASSERT_TRUE(scoped.openFile(dir_.string()).ok);
        EXPECT_FALSE(scoped.has("Key_Flushed"));
        EXPECT_EQ(scoped.getInt("Key_Pending", 0), 3);
        scoped.setString("Key_Destructor", "kept");
    }
    engine::Store reopened;
    ASSERT_TRUE(reopened.openFile(dir_.string()).ok);
    EXPECT_EQ(reopened.getString("Key_Destructor", ""), "kept");
}

TEST_F(StoreTest, ReadWithAnotherTypeGivesDefaultLogsAndKeepsTheValue) {
    {
        engine::Store store;
        ASSERT_TRUE(store.openFile(dir_.string()).ok);
        store.setInt("Key_Point_Bone", 7);
        EXPECT_EQ(store.getBool("Key_Point_Bone", true), true);
        EXPECT_EQ(store.getString("Key_Point_Bone", "none"), "none");
        EXPECT_EQ(store.getDouble("Key_Point_Bone", 1.5), 1.5);
        ASSERT_EQ(engine::Log::shared().lines().size(), 3u);
        EXPECT_EQ(engine::Log::shared().lines()[0],
                  "store: 'Key_Point_Bone' holds int, read as bool; using the default");
        EXPECT_EQ(store.getInt("Key_Point_Bone", 0), 7);
        store.flush();
    }
    engine::Store store;
    ASSERT_TRUE(store.openFile(dir_.string()).ok);
    EXPECT_EQ(store.typeOf("Key_Point_Bone"), Type::Int);
    EXPECT_EQ(store.getInt("Key_Point_Bone", 0), 7);
}

TEST_F(StoreTest, RemovedKeysAreGoneAfterReopen) {
    {
        engine::Store store;
        ASSERT_TRUE(store.openFile(dir_.string()).ok);
        store.setInt("Key_Gone", 1);
        store.setInt("Key_Back", 1);
        store.flush();
        store.remove("Key_Gone");
        store.remove("Key_Back");
        store.setString("Key_Back", "again");
        store.remove("Key_Never");
        EXPECT_FALSE(store.has("Key_Gone"));
        EXPECT_EQ(store.getInt("Key_Gone", -1), -1);
        store.flush();
    }
    engine::Store store;
    ASSERT_TRUE(store.openFile(dir_.string()).ok);
    EXPECT_FALSE(store.has("Key_Gone"));
    EXPECT_EQ(store.getString("Key_Back", ""), "again");
    EXPECT_EQ(store.entries().size(), 1u);
}

TEST_F(StoreTest, KeysAndTextsWithSqlCharactersAreStoredVerbatim) {
    // Each text serves as a key and, doubled, as its value, so the empty string and the embedded
    // NUL are tested in both places. The texts must stay distinct, because the entry count is
    // compared with their number.
    const std::vector<std::string> texts = {"Key'; DROP TABLE kv; --",
                                            "a\"b\"",
                                            "?1 ?2 :name @x $y",
                                            "%d %s %n",
                                            "'",
                                            "",
                                            "改行\nタブ\t",
                                            std::string("nul\0inside", 10)};
    {
        engine::Store store;
        ASSERT_TRUE(store.openFile(dir_.string()).ok);
        for (const auto& t : texts) store.setString(t, t + t);
        store.flush();
    }
    engine::Store store;
    ASSERT_TRUE(store.openFile(dir_.string()).ok);
    ASSERT_EQ(store.entries().size(), texts.size());
    for (const auto& t : texts) EXPECT_EQ(store.getString(t, "missing"), t + t) << t;
}

// Runs SQL on the file with a connection of its own, as another program would.
void runSql(const fs::path& file, const std::string& sql) {
    // sqlite3_open creates a missing file, which the cases that start from a foreign database rely
    // on. A failed ASSERT returns from this helper alone; the calling test goes on.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

void writeStore(const fs::path& dir, int count) {
    engine::Store store;
    ASSERT_TRUE(store.openFile(dir.string()).ok);
    for (int i = 0; i < count; ++i)
        store.setString(engine::stringFormat("Key_%d", i), std::string(40, 'v'));
}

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

// Reads the version through a plain SQLite connection, so the file is looked at without a Store
// opening and upgrading it. -1 stands for a version that could not be read, which differs from 0,
// the value of a file that never recorded one.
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
    // typeof tells the integer 42 from the text '42', and quote renders a value as an SQL literal,
    // even NULL, so column_text has text for each column. A row looks like Key_Int|int|integer|42.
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
    // Built by hand without setting user_version, which SQLite then reads as 0. Key_Odd is a bool
    // holding 7, which the store cannot read: it is missing from the three entries below but must
    // survive in the table unchanged.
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
    // Static, so the step lambdas can reach them without captures. They outlive each case and are
    // therefore reset at the top of the loop.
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
    // Three steps lead to version 3. From version 1 the steps starting at 1 and 2 run. When the
    // second fails from version 0, the third is skipped and the rollback brings the version back
    // to 0. Version 3 has nothing to do; 4 and -1 are outside the range and run nothing.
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
        // The transaction belongs to the caller: upgradeSchema runs inside it and reports a
        // reason, and the choice between COMMIT and ROLLBACK is made here. user_version is part of
        // the database, so a rollback restores it along with the tables.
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

// A flush that fails keeps every write for the next one, and the owner hears of it once per run
// of failures, not at every flush.
TEST_F(StoreTest, AFailedFlushKeepsItsWritesAndIsToldOncePerRunOfFailures) {
    // Declared before the store, so it is destroyed after it and outlives the store's open file.
    FaultyVfs vfs;
    engine::Store store;
    ASSERT_TRUE(store.openFile(dir_.string()).ok);
    std::vector<std::string> told;
    store.setFlushFailureHandler([&](const std::string& reason) { told.push_back(reason); });

    store.setInt("Key_A", 1);
    // Sticky from the next operation on: both flushes below fail and belong to one run of
    // failures, so the handler is called once. The second still reports the failure through its
    // return value.
    vfs.arm(1, true);
    EXPECT_FALSE(store.flush());
    store.setInt("Key_B", 2);
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.hasPendingWrites());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("full"), std::string::npos) << told[0];

    vfs.arm(0);
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.hasPendingWrites());
    store.setInt("Key_C", 3);
    // Fails one operation only. The successful flush above ended the first run, so this failure is
    // told again, bringing the count to 2; the next flush retries Key_C and succeeds.
    vfs.arm(1);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(told.size(), 2u);
    EXPECT_TRUE(store.flush());
    store.close();

    engine::Store reopened;
    ASSERT_TRUE(reopened.openFile(dir_.string()).ok);
    EXPECT_EQ(reopened.getInt("Key_A", 0), 1);
    EXPECT_EQ(reopened.getInt("Key_B", 0), 2);
    EXPECT_EQ(reopened.getInt("Key_C", 0), 3);
}

// The store's side of a working day: the launch opens it, the clock-in and the clock-out each
// write their keys and flush once, and a later flush retries. Returns the entries as of each
// flush that returned true (the first: the store as opened).
struct DayRun {
    bool refused = false;
    std::vector<std::vector<engine::Store::Entry>> returned;   // after each successful flush
    std::vector<std::vector<engine::Store::Entry>> attempted;  // after each failed flush
    int told = 0;
};

DayRun runClockInAndOut(const fs::path& dir) {
    DayRun run;
    engine::Store store;
    store.setFlushFailureHandler([&](const std::string&) { ++run.told; });
    const auto opened = store.openFile(dir.string());
    if (opened.refused) {
        run.refused = true;
        run.told = 1;
        return run;
    }
    EXPECT_TRUE(opened.ok) << opened.message;
    run.returned.push_back(store.entries());
    // Files the entries in memory under returned or attempted by the result of the flush. A failed
    // flush keeps its writes, so an attempted state includes everything set so far.
    const auto flush = [&] {
        (store.flush() ? run.returned : run.attempted).push_back(store.entries());
    };
    store.setInt("Key_Recored_2026_2_5", 1);
    store.setInt("Key_RosterStart_2026_2_5", 540);
    store.setInt("Key_RosterEnd_2026_2_5", 1080);
    flush();
    store.setInt("Key_Recored_2026_2_5", 2);
    store.setInt("Key_RosterEnd_2026_2_5", 1080);
    store.setInt("Key_Clockout_2026_2_5", 1200);
    store.setInt("Key_Overtime_2026_2_5", 120);
    // Totals are read back from memory, so they include changes a failed flush has not saved.
    // Started from a total of 600, as the fault test seeds it, the total becomes 720, while month
    // and year start from the default 0 and become 120.
    for (const char* key :
         {"Key_Overtime_Month_2026_2", "Key_Overtime_Year_2026", "Key_Overtime_Total"})
        store.setInt(key, store.getInt(key, 0) + 120);
    store.setInt("Key_Point_Bone", store.getInt("Key_Point_Bone", 0) + 10);
    flush();
    flush();
    store.close();
    return run;
}

bool sameEntries(const std::vector<engine::Store::Entry>& a,
                 const std::vector<engine::Store::Entry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.key == y.key && x.type == y.type && x.value == y.value;
    });
}

// For every operation of a day's run on the disk failing (once, or from then on like a disk
// that fills up), a restart finds every flush that returned, nothing set aside, and the owner
// was told about the failure.
TEST_F(StoreTest, AFaultAtAnyOperationOfAClockOutLosesNoReturnedFlush) {
    FaultyVfs vfs;
    const auto seed = [&] {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::Store store;
        ASSERT_TRUE(store.openFile(dir_.string()).ok);
        store.setInt("Key_Overtime_Total", 600);
        store.setInt("Key_Point_Bone", 50);
    };
    seed();
    // Counting starts after the seeding, so operations covers just the opening, the flushes and
    // the close of one day. The fault-free run gives four states: as opened and after each of
    // three flushes.
    vfs.reset();
    const DayRun clean = runClockInAndOut(dir_);
    const int operations = vfs.operations();
    ASSERT_EQ(clean.returned.size(), 4u);
    ASSERT_GT(operations, 5);

    int failedFlushes = 0, refusedOpens = 0;
    for (const bool sticky : {false, true}) {
        for (int n = 1; n <= operations; ++n) {
            SCOPED_TRACE((sticky ? "from operation " : "operation ") + std::to_string(n));
            seed();
            vfs.reset();
            vfs.arm(n, sticky);
            const DayRun run = runClockInAndOut(dir_);
            const bool failed = vfs.failures() > 0;
            vfs.reset();

            engine::Store store;
            const auto opened = store.openFile(dir_.string());
            ASSERT_TRUE(opened.ok) << opened.message;
            for (const auto& name : listing(dir_))
                EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
            const auto now = store.entries();
            failedFlushes += !run.attempted.empty();
            refusedOpens += run.refused;
            if (run.refused) {
                EXPECT_TRUE(sameEntries(now, clean.returned.front()));
                continue;
            }
            // What a restart finds is the last flush that returned, or a later one whose
            // failure came after its data was safe.
            bool found = sameEntries(now, run.returned.back());
            for (const auto& later : run.attempted) found = found || sameEntries(now, later);
            EXPECT_TRUE(found);
            if (!run.attempted.empty()) {
                EXPECT_EQ(run.told, 1);
            }
            if (!sticky && failed && run.told > 0) {
                EXPECT_TRUE(sameEntries(now, clean.returned.back()))
                    << "a later flush wrote what the failed one kept";
            }
        }
    }
    // The faults must have hit both the opening and the flushes.
    EXPECT_GT(failedFlushes, operations / 2);
    EXPECT_GT(refusedOpens, 0);
}

TEST_F(StoreTest, SharedStoreResetsToAnEmptyStoreInMemory) {
    engine::Store& shared = engine::Store::shared();
    ASSERT_TRUE(shared.openFile(dir_.string()).ok);
    shared.setInt("Key_Shared", 1);
    // No explicit flush comes first: switching to memory must write what is pending to the file,
    // as the check at the end of the test shows.
    shared.openInMemory();
    EXPECT_TRUE(shared.path().empty());
    EXPECT_FALSE(shared.has("Key_Shared"));
    shared.setInt("Key_Memory", 2);
    shared.flush();
    EXPECT_EQ(shared.getInt("Key_Memory", 0), 2);
    // A second call drops what was in memory, and leaves the process-wide store empty for whatever
    // runs next.
    shared.openInMemory();
    EXPECT_FALSE(shared.has("Key_Memory"));

    engine::Store file;
    ASSERT_TRUE(file.openFile(dir_.string()).ok);
    EXPECT_EQ(file.getInt("Key_Shared", 0), 1);
    EXPECT_FALSE(file.has("Key_Memory"));
}

// Runs the crash child on the store in `dir`, starting at batch `first`, kills it with SIGKILL
// `delay` after its first flush returned, and returns the last batch whose flush it reported as
// returned (first - 1 if none). Waiting for that first flush, rather than for the open, keeps a
// loaded machine from landing every kill before the child has written anything.
int32_t runAndKillCrashChild(const fs::path& dir, int32_t first, std::chrono::microseconds delay) {
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return first - 1;
    }
    // argv holds pointers into these strings, so they must stay alive until posix_spawn returns.
    // The child inherits the write end under the same descriptor number and is told that number as
    // text.
    const std::string firstText = std::to_string(first), fdText = std::to_string(fds[1]);
    const std::string program = POMUTA_STORE_CRASH_CHILD, dirText = dir.string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(dirText.c_str()),
                    const_cast<char*>(firstText.c_str()), const_cast<char*>(fdText.c_str()),
                    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Without this the child would hold a read end itself, and its writes could not fail once the
    // parent's end is closed.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        ADD_FAILURE() << "cannot start " << program;
        return first - 1;
    }

    int32_t last = first - 1;
    bool ready = false;
    // Reads one report and returns false at the end of the pipe or on an error. The end is seen
    // only because the parent has closed its own write end; otherwise the last read would block
    // forever after the child's death. Four-byte writes to a pipe are atomic, so a report is never
    // split.
    const auto readReport = [&] {
        int32_t value;
        if (::read(fds[0], &value, sizeof value) != static_cast<ssize_t>(sizeof value))
            return false;
        if (value == -1)
            ready = true;
        else
            last = value;
        return true;
    };
    pollfd pfd{fds[0], POLLIN, 0};
    // Waits until both the open and the first flush are reported. Each wait lasts at most 30
    // seconds, and a child that exits early ends the loop through a failed read.
    while ((!ready || last < first) && ::poll(&pfd, 1, 30000) > 0 && readReport()) {
    }
    if (ready && last >= first)
        std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    // Waiting comes after the kill and before the draining, so the child can add no more reports
    // once the pipe is read to its end.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The pipe keeps what the child wrote before it died.
    while (readReport()) {
    }
    ::close(fds[0]);
    EXPECT_TRUE(ready) << "the child did not open the store";
    EXPECT_GE(last, first) << "the child reported no flush";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child ended by itself, status " << status;
    return last;
}

// After every kill the store opens cleanly and holds exactly the batches whose flush returned,
// plus at most the one batch whose flush returned just before the kill could be reported.
TEST_F(StoreTest, EveryReturnedFlushSurvivesSigkill) {
    // The seed appears in the trace of any failure, so the sequence of delays can be repeated,
    // though the moment of each kill still depends on the machine.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 15000);

    // Model and directory both carry over from kill to kill: the child goes on with batch applied
    // + 1 in the same file, and from -1 the first batch is 0.
    engine::Store model;
    int32_t applied = -1;
    for (int kill = 0; kill < 60; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const int32_t reported =
            runAndKillCrashChild(dir_, applied + 1, std::chrono::microseconds(delayUs(random)));

        engine::Store store;
        const auto opened = store.openFile(dir_.string());
        ASSERT_TRUE(opened.ok) << opened.message;
        // Each batch writes its number under this key, so it names the newest batch in the file.
        // If 41 was reported and the kill fell between the flush of 42 and its report, 42 is found
        // here; 43 cannot be, because the child reports each flush before it starts the next
        // batch.
        const int32_t last = store.getInt("Key_Crash_Last", -1);
        ASSERT_GE(last, reported);
        ASSERT_LE(last, reported + 1);
        // Brings the model up to the file, for example with batches 42 to 57 if 41 was applied
        // last. The order matters, since later batches overwrite shared keys and remove older
        // ones: batch 12 removes the key of batch 2.
        for (int32_t seq = applied + 1; seq <= last; ++seq) writeStoreCrashBatch(model, seq);
        applied = last;
        const auto got = store.entries(), want = model.entries();
        // Comparing the full listing, not just the last number, reveals a batch that was written
        // in part. Both lists come in key order, so equal stores match index by index.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].key, want[i].key);
            ASSERT_EQ(got[i].type, want[i].type) << got[i].key;
            ASSERT_EQ(got[i].value, want[i].value) << got[i].key;
        }
    }
}

}  // namespace
