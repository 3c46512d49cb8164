// A hand-edited settings.json holds the user's keys; when it is malformed, the report of it says
// where it went wrong and quotes none of it, wherever the report goes.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/log.h"
#include "engine/message_box.h"
#include "tests/desktop/runner/runner_fixture.h"

namespace {

constexpr const char* kSecret = "TOPSECRET5f1e2d3c4b5a69788796a5b4";

class DesktopSettingsSecret : public RunnerFixture {
  protected:
    // Everything the session has shown or logged so far that holds `fragment`, one per line.
    std::string leaks(const std::string& fragment) const {
        std::string found;
        for (const auto& line : engine::Log::shared().lines())
            if (line.find(fragment) != std::string::npos)
                found += "log: " + line + "\n";
        for (const auto& box : engine::MessageBox::shared().shown())
            if ((box.title + box.text).find(fragment) != std::string::npos)
                found += "message box: " + box.title + " " + box.text + "\n";
        return found;
    }
};

}  // namespace

TEST_F(DesktopSettingsSecret, AMalformedSettingsFileIsReportedByLineAndColumnWithoutItsText) {
    // The colon after the key's name is missing, so the parser stops on the key itself.
    const std::string settings =
        std::string("{\n  \"frameWidth\": 720,\n  \"weatherApiKey\" \"") + kSecret + "\"\n}\n";
    // Headless the session prints the report itself; the window echoes its log instead.
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "window" : "headless");
        // Each as a fresh process starts it.
        freshEngine();
        std::ofstream(dataDir_ + "/settings.json", std::ios::binary) << settings;

        testing::internal::CaptureStderr();
        desktop::AppSession::Options options;
        options.dataDir = dataDir_;
        options.settleNetwork = true;
        options.echoLogs = window;
        session_ = std::make_unique<desktop::AppSession>(options);
        const auto refused = session_->prepare();
        // The first read, before the launch clears the log.
        const std::string atPrepare = leaks("TOPSECRET");
        const auto r =
            run("launch\nexpect-log \"settings.json is damaged\"\n"
                "expect-scene LoadingScene\ndump log\nadvance 2s\n");
        const std::string err = testing::internal::GetCapturedStderr();

        ASSERT_FALSE(refused) << refused->line;
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_NE(err.find("settings.json is damaged (syntax error at line 3, column 19)"),
                  std::string::npos)
            << err;
        EXPECT_TRUE(engine::Log::shared().contains("line 3, column 19"));
        ASSERT_FALSE(engine::MessageBox::shared().shown().empty());
        // Not even a piece of it.
        for (const char* fragment : {"TOPSECRET", "5f1e2d3c"}) {
            EXPECT_EQ(err.find(fragment), std::string::npos) << err;
            EXPECT_EQ(r.out.find(fragment), std::string::npos) << r.out;
            EXPECT_EQ(leaks(fragment), "");
        }
        EXPECT_EQ(atPrepare, "");
        // The file is the user's to mend: kept as it was.
        std::ifstream in(dataDir_ + "/settings.json", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), settings);
    }
}
