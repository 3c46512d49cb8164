// Every flush that returned survives: a failing disk at any operation of a working day, and a
// process killed at any moment while it writes.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/store.h"
#include "faulty_vfs.h"
#include "odd_files.h"
#include "store_crash_batch.h"
#include "store_fixture.h"

extern char** environ;

namespace store_test {
namespace {
using odd_files::listing;

// A flush that fails keeps every write for the next one, and the owner hears of it once per run
// of failures, not at every flush.
TEST_F(StoreTest, AFailedFlushKeepsItsWritesAndIsToldOncePerRunOfFailures) {
    FaultyVfs vfs;
    engine::Store store;
    ASSERT_TRUE(store.openFile(dir_.string()).ok);
    std::vector<std::string> told;
    store.setFlushFailureHandler([&](const std::string& reason) { told.push_back(reason); });

    store.setInt("Key_A", 1);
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
    const std::string firstText = std::to_string(first), fdText = std::to_string(fds[1]);
    const std::string program = POMUTA_STORE_CRASH_CHILD, dirText = dir.string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(dirText.c_str()),
                    const_cast<char*>(firstText.c_str()), const_cast<char*>(fdText.c_str()),
                    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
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
    while ((!ready || last < first) && ::poll(&pfd, 1, 30000) > 0 && readReport()) {
    }
    if (ready && last >= first)
        std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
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
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 15000);

    engine::Store model;
    int32_t applied = -1;
    for (int kill = 0; kill < 60; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const int32_t reported =
            runAndKillCrashChild(dir_, applied + 1, std::chrono::microseconds(delayUs(random)));

        engine::Store store;
        const auto opened = store.openFile(dir_.string());
        ASSERT_TRUE(opened.ok) << opened.message;
        const int32_t last = store.getInt("Key_Crash_Last", -1);
        ASSERT_GE(last, reported);
        ASSERT_LE(last, reported + 1);
        for (int32_t seq = applied + 1; seq <= last; ++seq) writeStoreCrashBatch(model, seq);
        applied = last;
        const auto got = store.entries(), want = model.entries();
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].key, want[i].key);
            ASSERT_EQ(got[i].type, want[i].type) << got[i].key;
            ASSERT_EQ(got[i].value, want[i].value) << got[i].key;
        }
    }
}

}  // namespace
}  // namespace store_test
