#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/desktop/runner/runner_fixture.h"

namespace {
using DesktopAppSession = RunnerFixture;

int linesContaining(const std::string& text, const std::string& fragment) {
    int n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++n;
    return n;
}
}  // namespace

// A damaged settings.json is told once per launch: headless as one line on standard error, and
// as a message box that the window shows; the app goes on with the built-in settings.
TEST_F(DesktopAppSession, ADamagedSettingsFileIsReportedOnceOnStderrAndInAMessageBox) {
    std::ofstream(dataDir_ + "/settings.json") << R"({"frameWidth": 1e400})";
    testing::internal::CaptureStderr();
    const auto r = run(std::string("launch\n") + "expect-messagebox \"" +
                       app::kSettingsDamagedTitle + "\" \"" + app::kSettingsDamagedText + "\"\n" +
                       "expect-log \"settings.json is damaged\"\n" + "expect-scene LoadingScene\n");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(linesContaining(err, "settings.json is damaged"), 1) << err;
    EXPECT_EQ(app::Settings::shared().frameWidth(), 720);
}

TEST_F(DesktopAppSession, ASoundSettingsFileIsNotReported) {
    std::ofstream(dataDir_ + "/settings.json") << R"({"shortStoreLink": ""})";
    testing::internal::CaptureStderr();
    const auto r = run("launch\nexpect-no-messagebox\nexpect-log \"invalid shortStoreLink\"\n");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(linesContaining(err, "settings.json"), 0) << err;
}
