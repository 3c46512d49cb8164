#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/testing.h"
#include "session/url_opener.h"

namespace desktop {
namespace {

// PATH set for one case, put back after it.
class UrlFallback : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
    }
    void TearDown() override { ::setenv("PATH", savedPath_.c_str(), 1); }

    std::vector<std::string> shown;
    engine::testing::TempDirectory bin{"pomuta-url-bin"};

  private:
    std::string savedPath_;
};

TEST_F(UrlFallback, WithoutABrowserTheAddressIsShownInstead) {
    ::setenv("PATH", bin.path().c_str(), 1);
    ASSERT_TRUE(findBrowser().empty());
    openUrlOr("https://pomuta.example/help", [&](const std::string& url) { shown.push_back(url); });
    EXPECT_EQ(shown, std::vector<std::string>{"https://pomuta.example/help"});
}

TEST_F(UrlFallback, ABrowserOpensItAndNothingIsShown) {
    const std::string launcher = bin.path() + "/xdg-open";
    std::ofstream(launcher) << "#!/bin/sh\nexit 0\n";
    ASSERT_EQ(::chmod(launcher.c_str(), 0755), 0);
    ::setenv("PATH", bin.path().c_str(), 1);
    ASSERT_EQ(findBrowser(), launcher);
    openUrlOr("https://pomuta.example/help", [&](const std::string& url) { shown.push_back(url); });
    EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace desktop
