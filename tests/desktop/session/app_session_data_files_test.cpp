// The app's files in its data directory are its own: whatever stands in the place of one (a link
// to a file elsewhere, a FIFO, a device, a folder) refuses the start and is left as it was, or,
// met during the run, is a failed write the user is told of; and what the app makes there is
// private to its user whatever the umask.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/capture.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/message_box.h"
#include "engine/testing.h"
#include "host/host_activity.h"
#include "session/app_session.h"
#include "tests/desktop/runner/runner_fixture.h"

namespace {
namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::vector<std::string> listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Restores the umask a test widened, so no later test creates files under it.
struct UmaskScope {
    explicit UmaskScope(mode_t mask) : old(::umask(mask)) {}
    ~UmaskScope() { ::umask(old); }
    mode_t old;
};

class DesktopDataFiles : public RunnerFixture {
  protected:
    void SetUp() override {
        RunnerFixture::SetUp();
        // The user's own file elsewhere, which a planted link points at.
        outside_ = outsideDir_.path() + "/secret.txt";
        std::ofstream(outside_) << "TOPSECRET the user's own file\n";
        ASSERT_EQ(::chmod(outside_.c_str(), 0644), 0);
    }
    std::string path(const std::string& name) const { return dataDir_ + "/" + name; }
    std::optional<desktop::AppSession::Refusal> prepare() {
        desktop::AppSession::Options options;
        options.dataDir = dataDir_;
        session_ = std::make_unique<desktop::AppSession>(options);
        return session_->prepare();
    }
    void expectOutsideUntouched() {
        EXPECT_EQ(slurp(outside_), "TOPSECRET the user's own file\n");
        EXPECT_EQ(modeOf(outside_), 0644u);
    }

    engine::testing::TempDirectory outsideDir_{"pomuta-outside"};
    std::string outside_;
};

// Each refusal is one line naming the file and what stands there, comes at once (a FIFO would
// hold an open, /dev/zero would fill the memory), reads nothing through a link and leaves the
// directory as it was: no store, no settings written, nothing tightened.
TEST_F(DesktopDataFiles, AnythingButARegularFileOfTheAppsRefusesTheStart) {
    struct Case {
        const char* name;
        const char* what;
        std::function<void(const std::string& at)> plant;
        const char* kind;
    };
    const std::string outside = outside_;
    const std::vector<Case> cases{
        {"settings.json", "a FIFO",
         [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, "a FIFO"},
        {"settings.json", "a folder",
         [](const std::string& at) { ASSERT_EQ(::mkdir(at.c_str(), 0700), 0); }, "a folder"},
        {"settings.json", "a link to /dev/zero",
         [](const std::string& at) { ASSERT_EQ(::symlink("/dev/zero", at.c_str()), 0); },
         "a symbolic link"},
        {"settings.json", "a link to a file outside",
         [&](const std::string& at) { ASSERT_EQ(::symlink(outside.c_str(), at.c_str()), 0); },
         "a symbolic link"},
        {"cookies.txt", "a link to a file outside",
         [&](const std::string& at) { ASSERT_EQ(::symlink(outside.c_str(), at.c_str()), 0); },
         "a symbolic link"},
        {"analytics.log", "a link to a file outside",
         [&](const std::string& at) { ASSERT_EQ(::symlink(outside.c_str(), at.c_str()), 0); },
         "a symbolic link"},
        {"alarm.json", "a FIFO",
         [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, "a FIFO"},
    };
    ASSERT_EQ(::chmod(dataDir_.c_str(), 0755), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " as " + c.what);
        const std::string at = path(c.name);
        c.plant(at);
        const auto before = listing(dataDir_);
        const auto refused = prepare();
        ASSERT_TRUE(refused);
        const std::string reason = at + " is " + c.kind + ", not a regular file";
        EXPECT_EQ(refused->line, "cannot start on the data directory " + dataDir_ + ": " + reason);
        EXPECT_EQ(refused->line.find('\n'), std::string::npos);
        EXPECT_EQ(refused->line.find("TOPSECRET"), std::string::npos);
        EXPECT_EQ(refused->box.title, "起動できません");
        EXPECT_NE(refused->box.text.find(std::string("「") + c.name + "」"), std::string::npos)
            << refused->box.text;
        EXPECT_EQ(refused->box.text.find("TOPSECRET"), std::string::npos);
        session_.reset();
        EXPECT_EQ(listing(dataDir_), before);
        EXPECT_EQ(modeOf(dataDir_), 0755u) << "a refusal changes not even the folder's mode";
        expectOutsideUntouched();
        fs::remove_all(at);
    }

    // The outbox is a folder of the app's: a link to a folder elsewhere is refused too.
    ASSERT_EQ(::symlink(outsideDir_.path().c_str(), path("outbox").c_str()), 0);
    const auto refused = prepare();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->line, "cannot start on the data directory " + dataDir_ + ": " +
                                 path("outbox") + " is a symbolic link, not a folder");
    session_.reset();
    fs::remove(path("outbox"));

    // With the intruders gone the same directory starts; a restart, as a new process, checks
    // again.
    ASSERT_FALSE(prepare());
    session_->launch();
    ASSERT_EQ(::mkfifo(path("alarm.json").c_str(), 0600), 0);
    const auto again = session_->restart();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->line, "cannot start on the data directory " + dataDir_ + ": " +
                               path("alarm.json") + " is a FIFO, not a regular file");
    EXPECT_FALSE(session_->launched());
}

// A data directory the app makes is 0700 and every file it writes there 0600, even under umask
// 000: the settings, the alarm, the outbox and its posts, the analytics log, a screenshot.
TEST_F(DesktopDataFiles, WhatTheAppMakesIsPrivateWhateverTheUmask) {
    UmaskScope wide(0);
    const std::string fresh = dataDir_ + "/made/data";
    desktop::AppSession::Options options;
    options.dataDir = fresh;
    session_ = std::make_unique<desktop::AppSession>(options);
    ASSERT_FALSE(session_->prepare());
    session_->launch();
    const std::string shot = fresh + "/shot.png";
    std::ofstream(shot) << "PNG";
    host::HostActivity::writeNoAlarm();
    host::HostActivity::appendAnalytics("setup", {});
    ASSERT_FALSE(
        host::HostActivity::writeOutboxEntry("tweet", "text", shot, "https://l.example/").empty());
    fs::remove(shot);
    engine::Capture::shared().captureScreen("capture.png", {});
    session_.reset();

    EXPECT_EQ(modeOf(dataDir_ + "/made"), 0700u);
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(dataDir_ + "/made")) {
        const std::string p = e.path().string();
        SCOPED_TRACE(p);
        if (e.is_directory()) {
            EXPECT_EQ(modeOf(p), 0700u);
        } else {
            if (e.path().filename().string().rfind("pomuta.sqlite3", 0) != 0)
                ++files;
            EXPECT_TRUE(e.is_regular_file());
            EXPECT_EQ(modeOf(p), 0600u);
        }
    }
    // settings.json, alarm.json, analytics.log, capture.png, the post and its picture, besides
    // the store's own files.
    EXPECT_EQ(files, 6);
    EXPECT_EQ(slurp(fresh + "/outbox/0001/image.png"), "PNG");
}

// A folder of the user's that others could read is made private at the start, and the app says
// so once: one line on stderr and in the log of the first launch, not at a restart or a later
// start.
TEST_F(DesktopDataFiles, ALooseFolderIsTightenedAndToldOnce) {
    ASSERT_EQ(::chmod(dataDir_.c_str(), 0775), 0);
    ::testing::internal::CaptureStderr();
    auto& s = session();
    EXPECT_EQ(modeOf(dataDir_), 0700u);
    s.launch();
    const std::string told = "the data directory " + dataDir_ +
                             " could be read by other users; it is now private to its owner";
    EXPECT_TRUE(engine::Log::shared().contains(told));
    ASSERT_FALSE(s.restart());
    EXPECT_FALSE(engine::Log::shared().contains("private"));
    session_.reset();
    session().launch();
    EXPECT_FALSE(engine::Log::shared().contains("private"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "pomuta: " + told + "\n");
}

// Met during the run, a link in the place of a file is a failed write: nothing reaches the file
// it points at, the user is told once (a line on stderr, a message box naming the file) until
// that file is written again, and the app goes on.
TEST_F(DesktopDataFiles, ALinkMetDuringTheRunIsAFailedWriteToldOnce) {
    session().launch();
    engine::MessageBox::shared().reset();
    const std::string log = path("analytics.log");
    fs::remove(log);
    ASSERT_EQ(::symlink(outside_.c_str(), log.c_str()), 0);
    ::testing::internal::CaptureStderr();
    host::HostActivity::appendAnalytics("sendScreen", {std::string("MyPageScene")});
    host::HostActivity::appendAnalytics("sendScreen", {std::string("ShopScene")});
    std::string err = ::testing::internal::GetCapturedStderr();
    expectOutsideUntouched();
    EXPECT_EQ(err, "pomuta: " + log + " is a symbolic link, not a regular file\n");
    const auto box = desktop::AppSession::unwrittenBox("analytics.log");
    const auto toldOf = [&] {
        const auto& shown = engine::MessageBox::shared().shown();
        return std::count_if(shown.begin(), shown.end(),
                             [&](const auto& b) { return b.text == box.text; });
    };
    EXPECT_EQ(toldOf(), 1);
    EXPECT_TRUE(engine::Log::shared().contains(log + " is a symbolic link"));

    // Written again, then failing again: told again.
    fs::remove(log);
    host::HostActivity::appendAnalytics("sendScreen", {std::string("MyPageScene")});
    EXPECT_EQ(lines(slurp(log)), 1);
    fs::remove(log);
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    ::testing::internal::CaptureStderr();
    host::HostActivity::appendAnalytics("sendScreen", {std::string("MyPageScene")});
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "pomuta: " + log + " is a FIFO, not a regular file\n");
    EXPECT_EQ(toldOf(), 2);

    // A screenshot whose name is taken by a link fails the same way, and its callback hears it.
    ASSERT_EQ(::symlink(outside_.c_str(), path("shot.png").c_str()), 0);
    bool succeeded = true;
    ::testing::internal::CaptureStderr();
    engine::Capture::shared().captureScreen("shot.png",
                                            [&](bool ok, const std::string&) { succeeded = ok; });
    engine::MainQueue::shared().runPending();
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(lines(err), 1) << err;
    EXPECT_EQ(engine::MessageBox::shared().shown().back().text,
              desktop::AppSession::unwrittenBox("shot.png").text);
    expectOutsideUntouched();
}

}  // namespace
