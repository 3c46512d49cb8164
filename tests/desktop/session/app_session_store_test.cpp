#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "engine/message_box.h"
#include "engine/store.h"
#include "session/app_session.h"
#include "tests/desktop/runner/runner_fixture.h"
#include "tests/platform/engine/odd_files.h"

namespace {
namespace fs = std::filesystem;
using odd_files::listing;

using StoreAtLaunch = RunnerFixture;

// A store with triggers that delete every row as it is written would lose every later clock-in
// without a word. The launch sets it aside as damaged, tells so, and runs on a fresh store that
// keeps what it is given.
TEST_F(StoreAtLaunch, AStoreWithTriggersIsSetAsideAndTheAppKeepsItsRecords) {
    const fs::path file = fs::path(dataDir_) / engine::Store::kFileName;
    {
        engine::Store store;
        ASSERT_TRUE(store.openFile(dataDir_).ok);
        store.setInt("Key_Point_Bone", 30);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER kv_gone AFTER INSERT ON kv BEGIN DELETE FROM kv WHERE "
                           "key = NEW.key; END; CREATE TRIGGER kv_gone_on_update AFTER UPDATE ON "
                           "kv BEGIN DELETE FROM kv WHERE key = NEW.key; END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    const auto result =
        run("launch\nexpect-log \"it has a trigger kv_gone and a trigger kv_gone_on_update that "
            "the app's store does not have\"\nset Key_Recored_2026_2_5 int 1\n");
    EXPECT_EQ(result.code, 0) << result.out;
    const auto names = listing(dataDir_);
    const auto kept = std::find_if(names.begin(), names.end(), [](const std::string& n) {
        return n.starts_with("pomuta.sqlite3.damaged-");
    });
    ASSERT_NE(kept, names.end());
    const auto& shown = engine::MessageBox::shared().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(*kept), std::string::npos) << shown[0].text;
    session_.reset();

    engine::Store store;
    ASSERT_TRUE(store.openFile(dataDir_).ok);
    EXPECT_EQ(store.getInt("Key_Recored_2026_2_5", 0), 1);
}

// A link or a FIFO at one of the store's names refuses the start, in one line naming it, and is
// left as it is with all else in the folder; the file a link points at is neither read nor
// changed.
TEST_F(StoreAtLaunch, ALinkOrAFifoAtAStoreNameRefusesTheStart) {
    const fs::path elsewhere =
        fs::path(dataDir_).parent_path() / (fs::path(dataDir_).filename().string() + "-elsewhere");
    std::ofstream(elsewhere) << "someone else's\n";
    ::chmod(elsewhere.c_str(), 0644);
    for (const auto& [name, kind] : {std::pair{"pomuta.sqlite3", odd_files::Kind::Link},
                                     std::pair{"pomuta.sqlite3-wal", odd_files::Kind::Fifo},
                                     std::pair{"pomuta.sqlite3-shm", odd_files::Kind::Link}}) {
        SCOPED_TRACE(name);
        fs::remove_all(dataDir_);
        fs::create_directories(dataDir_);
        if (name != std::string(engine::Store::kFileName)) {
            engine::Store store;
            ASSERT_TRUE(store.openFile(dataDir_).ok);
            store.setInt("Key_Point_Bone", 30);
        }
        const fs::path planted = fs::path(dataDir_) / name;
        ASSERT_TRUE(odd_files::plant(planted, kind, elsewhere));
        const auto before = listing(dataDir_);

        desktop::AppSession::Options options;
        options.dataDir = dataDir_;
        desktop::AppSession session(options);
        const auto refused = session.prepare();
        ASSERT_TRUE(refused);
        EXPECT_NE(refused->line.find(planted.string() + " " + odd_files::words(kind)),
                  std::string::npos)
            << refused->line;
        EXPECT_EQ(refused->line.find('\n'), std::string::npos) << refused->line;
        EXPECT_EQ(listing(dataDir_), before);
        EXPECT_EQ(odd_files::modeOf(elsewhere) & 07777, 0644u);
        std::ifstream in(elsewhere);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone else's\n");
    }
    fs::remove(elsewhere);
}

}  // namespace
