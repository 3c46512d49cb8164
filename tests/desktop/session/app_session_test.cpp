#include "session/app_session.h"

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/message_box.h"
#include "engine/store.h"
#include "session/data_dir_lock.h"
#include "session/termination.h"
#include "tests/desktop/runner/runner_fixture.h"
#include "tests/platform/engine/faulty_vfs.h"

namespace {
namespace fs = std::filesystem;

std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string withoutSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

class DesktopSession : public RunnerFixture {
  protected:
    // A second process's session on the fixture's data directory; the fixture's own session is
    // not created.
    std::optional<desktop::AppSession::Refusal> prepareOther() {
        desktop::AppSession::Options options;
        options.dataDir = dataDir_;
        other_ = std::make_unique<desktop::AppSession>(options);
        return other_->prepare();
    }
    void writeStore(const std::string& key, int value) {
        engine::Store store;
        ASSERT_TRUE(store.openFile(dataDir_).ok);
        store.setInt(key, value);
    }

    // The shared store keeps its files open through the VFS until the fixture's teardown.
    FaultyVfs& faultyVfs() {
        vfs_ = std::make_unique<FaultyVfs>();
        return *vfs_;
    }
    void TearDown() override {
        other_.reset();
        RunnerFixture::TearDown();
        vfs_.reset();
    }

    std::unique_ptr<desktop::AppSession> other_;
    std::unique_ptr<FaultyVfs> vfs_;
};

// Every refusal names the data directory and the reason in one line, puts a message box first,
// and leaves the directory exactly as it was.
TEST_F(DesktopSession, ASecondInstanceOrALockedStoreIsRefusedAndChangesNothing) {
    // Another process holds the data directory.
    {
        desktop::DataDirLock first;
        ASSERT_EQ(first.acquire(dataDir_), desktop::DataDirLock::Outcome::Held);
        const auto before = listing(dataDir_);
        const auto refused = prepareOther();
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->line, "cannot start on the data directory " + withoutSlash(dataDir_) +
                                     ": another pomuta process is using it");
        EXPECT_EQ(refused->box.title, "起動できません");
        EXPECT_NE(refused->box.text.find("ほかのポムタ"), std::string::npos);
        EXPECT_EQ(listing(dataDir_), before);
        other_.reset();
    }
    // The directory is free again once the holder let go; a running session holds it in turn.
    session();
    ASSERT_TRUE(prepareOther());
    other_.reset();
    session_.reset();

    // Another program holds the store's write lock.
    writeStore("Key_Point_Bone", 30);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((fs::path(dataDir_) / engine::Store::kFileName).c_str(), &holder),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto before = listing(dataDir_);
    const auto refused = prepareOther();
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->line.find("cannot start on the data directory " + withoutSlash(dataDir_)),
              std::string::npos)
        << refused->line;
    EXPECT_NE(refused->line.find("database is locked"), std::string::npos) << refused->line;
    EXPECT_NE(refused->box.text.find("保存データはそのまま残してあります"), std::string::npos);
    // No settings file was written, nothing was set aside.
    EXPECT_EQ(listing(dataDir_), before);
    other_.reset();
    sqlite3_close(holder);

    auto& s = session();
    s.launch();
    EXPECT_EQ(engine::Store::shared().getInt("Key_Point_Bone", 0), 30);
}

// A store set aside as damaged is told in the window (a message box with the kept name) and in
// the app's log, where scripts see it.
TEST_F(DesktopSession, ADamagedStoreSetAsideIsShownAndLogged) {
    std::ofstream(fs::path(dataDir_) / engine::Store::kFileName) << std::string(3000, 'x');
    const auto result = run("launch\nexpect-log \"was damaged\"\nexpect-scene LoadingScene\n");
    EXPECT_EQ(result.code, 0) << result.out;
    std::string kept;
    for (const auto& name : listing(dataDir_))
        if (name.find(".damaged-") != std::string::npos)
            kept = name;
    ASSERT_FALSE(kept.empty());
    const auto& shown = engine::MessageBox::shared().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("「" + kept + "」"), std::string::npos) << shown[0].text;
    EXPECT_TRUE(engine::Log::shared().contains(kept));

    // Only that launch tells it.
    ASSERT_FALSE(session().restart());
    EXPECT_FALSE(engine::Log::shared().contains("damaged"));
    EXPECT_TRUE(engine::MessageBox::shared().shown().empty());
}

// The launch reads the store that prepare() opened; only a restart opens it again.
TEST_F(DesktopSession, TheStoreIsOpenedOncePerLaunch) {
    FaultyVfs& vfs = faultyVfs();
    auto& s = session();
    s.launch();
    EXPECT_EQ(vfs.mainOpens(), 1);
    ASSERT_FALSE(s.restart());
    EXPECT_EQ(vfs.mainOpens(), 2);
}

// A flush that fails keeps its writes for the next one, and the user is told once: a message box
// (shown in the window) and a line on stderr headless.
TEST_F(DesktopSession, AFailedFlushIsToldOnceAndWrittenByTheNextFlush) {
    FaultyVfs& vfs = faultyVfs();
    session().launch();
    auto& store = engine::Store::shared();
    vfs.arm(1, true, FaultyVfs::kWrite);
    ::testing::internal::CaptureStderr();
    store.setInt("Key_First", 1);
    EXPECT_FALSE(store.flush());
    store.setInt("Key_Second", 2);
    EXPECT_FALSE(store.flush());
    const std::string err = ::testing::internal::GetCapturedStderr();
    const auto& box = desktop::AppSession::unsavedBox();
    const auto& shown = engine::MessageBox::shared().shown();
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [&](const auto& b) { return b.text == box.text; }),
              1);
    EXPECT_NE(err.find("pomuta: the latest changes could not be saved"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

    vfs.arm(0);
    store.setInt("Key_Third", 3);
    EXPECT_TRUE(store.flush());
    ASSERT_FALSE(session().restart());
    for (const auto& [key, value] :
         {std::pair{"Key_First", 1}, std::pair{"Key_Second", 2}, std::pair{"Key_Third", 3}})
        EXPECT_EQ(store.getInt(key, 0), value) << key;
}

// SIGTERM ends a headless run at the next frame with status 0, and the session's teardown
// flushes the store, so even a write that still waited for its flush is kept.
TEST_F(DesktopSession, SigtermEndsTheRunCleanlyAndKeepsUnflushedWrites) {
    desktop::Termination::clear();
    desktop::Termination::install();
    const double start = engine::Clock::shared().now();
    std::thread signaller([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ::kill(::getpid(), SIGTERM);
    });
    // Far longer than the half second before the signal, however fast the build ticks.
    const auto result = run("launch\nadvance 1000h\nexpect-scene MyPageScene\n");
    signaller.join();
    EXPECT_TRUE(desktop::Termination::requested());
    EXPECT_EQ(result.code, 0) << result.out;
    EXPECT_LT(engine::Clock::shared().now() - start, 1000 * 3600.0) << "the run went on";
    engine::Store::shared().setInt("Key_Unflushed", 5);
    session_.reset();
    desktop::Termination::clear();
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);

    engine::Store store;
    ASSERT_TRUE(store.openFile(dataDir_).ok);
    EXPECT_EQ(store.getInt("Key_Unflushed", 0), 5);
}

}  // namespace
