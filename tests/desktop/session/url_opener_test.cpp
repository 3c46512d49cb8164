#include "session/url_opener.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "engine/log.h"
#include "engine/testing.h"

namespace {

// A PATH holding only a stand-in for xdg-open that writes each argument it got on a line of its
// own, so the test sees exactly what a browser launcher would have been given.
class DesktopUrlOpener : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        const std::string launcher = dir_.path() + "/xdg-open";
        std::ofstream(launcher) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                                << args() << ".part && mv " << args() << ".part " << args() << "\n";
        ::chmod(launcher.c_str(), 0700);
        ::setenv("PATH", (dir_.path() + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override {
        desktop::waitForUrlOpeners();
        ::setenv("PATH", savedPath_.c_str(), 1);
    }

    std::string args() const { return dir_.path() + "/args"; }
    // The launcher runs in the background: what it was given, once it has written it.
    std::string launched(std::chrono::milliseconds wait) const {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (!std::filesystem::exists(args()) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(args());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    engine::testing::TempDirectory dir_{"pomuta-url-opener"};
    std::string savedPath_;
    engine::testing::FreshEngine engine_;
};

}  // namespace

TEST_F(DesktopUrlOpener, AWebLinkReachesTheLauncherAsItsOnlyArgument) {
    testing::internal::CaptureStdout();
    desktop::openUrl("https://pomuta.example/howtoplay/?a=1&b=$(id)");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(launched(std::chrono::seconds(10)),
              "https://pomuta.example/howtoplay/?a=1&b=$(id)\n");
}

// Talk links come from the server: anything but an http or https address is refused with a log
// line and never reaches a launcher, where it could be read as an option or open a local file.
TEST_F(DesktopUrlOpener, AnythingButAWebLinkIsRefusedWithALogLine) {
    for (const char* url :
         {"--manual", "-h", "file:///etc/shadow", "javascript:alert(1)", "", "http://", "https:/x",
          "HTTP//x", "https://a.example/ --help", "https://a.example/\n--manual",
          "ftp://a.example/", "/etc/passwd", "xdg-open"}) {
        engine::Log::shared().clear();
        testing::internal::CaptureStdout();
        desktop::openUrl(url);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << url;
        EXPECT_TRUE(engine::Log::shared().contains("refused")) << url;
    }
    EXPECT_EQ(launched(std::chrono::milliseconds(300)), "");
}
