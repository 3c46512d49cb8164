#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/main_queue.h"
#include "engine/testing.h"
#include "session/url_opener.h"

namespace desktop {
namespace {

using namespace std::chrono_literals;

// A PATH of fake launchers only, set for one case and put back after it. Each launcher notes
// its name in `ran` before it does what the case wants.
class UrlFallback : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
    }
    void TearDown() override { ::setenv("PATH", savedPath_.c_str(), 1); }

    void launcher(const std::string& name, const std::string& body) {
        const std::string file = bin.path() + "/" + name;
        std::ofstream(file) << "#!/bin/sh\necho " << name << " \"$1\" >> " << ran() << "\n"
                            << body << "\n";
        ASSERT_EQ(::chmod(file.c_str(), 0755), 0);
    }
    void usePath() { ::setenv("PATH", (bin.path() + ":/usr/bin:/bin").c_str(), 1); }
    std::string ran() const { return bin.path() + "/ran"; }
    std::string ranText() const {
        std::ifstream in(ran());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Opens the address as the window does and runs the main queue once the launchers are
    // decided, as the next frame would: true when a launcher opened it.
    bool open(const std::string& url) {
        testing::internal::CaptureStdout();
        auto decided =
            openUrlOr(url, [this](const std::string& address) { shown.push_back(address); });
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(decided.wait_for(20s), std::future_status::ready);
        engine::MainQueue::shared().runPending();
        return decided.get();
    }

    engine::testing::FreshEngine engine_;
    std::vector<std::string> shown;
    engine::testing::TempDirectory bin{"pomuta-url-bin"};

  private:
    std::string savedPath_;
};

TEST_F(UrlFallback, WithoutABrowserTheAddressIsShownInstead) {
    ::setenv("PATH", bin.path().c_str(), 1);
    ASSERT_TRUE(findBrowser().empty());
    EXPECT_FALSE(open("https://pomuta.example/help"));
    EXPECT_EQ(shown, std::vector<std::string>{"https://pomuta.example/help"});
}

// Debian's stock sensible-browser with no browser behind it prints its complaint and exits 1:
// that is no browser, so the address is shown; every launcher is tried before that, and one that
// works after a failing one opens the link with nothing shown.
TEST_F(UrlFallback, ALauncherThatFailsCountsAsNone) {
    const std::string failing =
        "echo \"Couldn't find a suitable web browser!\" >&2\necho \"Set the BROWSER environment "
        "variable to your desired browser.\" >&2\nexit 1";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> launchers;
        bool opened;
        std::string ran;
    };
    const std::vector<Case> cases = {
        {"the stock fallback alone",
         {{"sensible-browser", failing}},
         false,
         "sensible-browser https://pomuta.example/a\n"},
        {"every launcher fails, a slow one and one killed among them",
         {{"xdg-open", "exit 3"},
          {"sensible-browser", "sleep 1\n" + failing},
          {"firefox", "kill -9 $$"}},
         false,
         "xdg-open https://pomuta.example/a\nsensible-browser https://pomuta.example/a\n"
         "firefox https://pomuta.example/a\n"},
        {"one that works after one that fails",
         {{"sensible-browser", failing}, {"x-www-browser", "exit 0"}, {"firefox", "exit 0"}},
         true,
         "sensible-browser https://pomuta.example/a\nx-www-browser https://pomuta.example/a\n"},
        {"the first works",
         {{"xdg-open", "exit 0"}, {"sensible-browser", failing}},
         true,
         "xdg-open https://pomuta.example/a\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : std::filesystem::directory_iterator(bin.path()))
            std::filesystem::remove(entry.path());
        shown.clear();
        for (const auto& [name, body] : c.launchers) launcher(name, body);
        usePath();
        EXPECT_EQ(open("https://pomuta.example/a"), c.opened);
        EXPECT_EQ(shown, c.opened ? std::vector<std::string>{}
                                  : std::vector<std::string>{"https://pomuta.example/a"});
        EXPECT_EQ(ranText(), c.ran);
    }
}

// A browser started in the foreground is still running after the grace: it has the link. The
// caller is not kept waiting meanwhile, since the window's frames go on.
TEST_F(UrlFallback, ALauncherStillRunningAfterTheGraceHasOpenedIt) {
    launcher("xdg-open", "exec sleep 4");
    launcher("sensible-browser", "exit 0");
    usePath();
    testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    auto decided = openUrlOr("https://pomuta.example/b",
                             [this](const std::string& address) { shown.push_back(address); });
    testing::internal::GetCapturedStdout();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(decided.wait_for(0s), std::future_status::timeout);
    ASSERT_EQ(decided.wait_for(20s), std::future_status::ready);
    EXPECT_GE(std::chrono::steady_clock::now() - start, kLauncherGrace);
    EXPECT_TRUE(decided.get());
    engine::MainQueue::shared().runPending();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(ranText(), "xdg-open https://pomuta.example/b\n");
}

// What the content server sends is no address to show either when it is not a web address.
TEST_F(UrlFallback, ARefusedAddressIsNeitherOpenedNorShown) {
    launcher("xdg-open", "exit 0");
    usePath();
    EXPECT_FALSE(open("file:///etc/passwd"));
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(std::filesystem::exists(ran()));
}

}  // namespace
}  // namespace desktop
