/*
 * Runs the network check against a real local server and makes that server answer, fail, refuse or
 * stall. The fixture points the shared contentServer setting at the server, and the check takes
 * its address from there. A usable answer from the date page counts as connected; everything else
 * tried here counts as not connected, with a message box only when the caller asks for one.
 */
#include "app/network_check.h"

#include <gtest/gtest.h>

#include <chrono>

#include "app/settings.h"
#include "engine/message_box.h"
#include "engine/testing.h"
#include "services/paths.h"
#include "services/server.h"

namespace {
class AppNetworkCheck : public ::testing::Test {
  protected:
    // The base address is read only after the start has succeeded. The empty log sink keeps the
    // server's lines out of the test output.
    void SetUp() override {
        server_.setLogSink([](const std::string&) {});
        ASSERT_TRUE(server_.start());
        app::Settings::shared().set("contentServer", server_.baseUrl());
    }
    void TearDown() override {
        server_.stop();
        // The settings are shared by the whole process, so the address of the stopped server must
        // not stay behind for the next test.
        app::Settings::shared().set("contentServer", app::Settings::kEmbedded);
    }
    engine::testing::Harness harness_;
    services::Server server_{services::Server::Options{}};
};
}  // namespace

TEST_F(AppNetworkCheck, AnswersFromTheDatePage) {
    struct Case {
        const char* what;
        std::function<void(services::Server&)> arrange;
        bool expected;
    };
    // A 200 with an empty body is still a failure: the check needs content, not just a good
    // status.
    const Case cases[] = {
        {"served", [](services::Server&) {}, true},
        {"500", [](services::Server& s) { s.switches().failPath(services::paths::kDate); }, false},
        {"empty 200", [](services::Server& s) { s.switches().rawPath(services::paths::kDate, ""); },
         false},
        {"refused", [](services::Server& s) { s.stop(); }, false},
    };
    for (const auto& c : cases) {
        c.arrange(server_);
        EXPECT_EQ(app::checkNetwork(false, ""), c.expected) << c.what;
        // Undoes the row's arrangement; the start is needed after the row that stopped the server.
        server_.switches().reset();
        server_.start();
    }
    EXPECT_TRUE(engine::MessageBox::shared().shown().empty()) << "silent callers never show one";
    EXPECT_TRUE(harness_.logged("ネットワークチェック：有効"));
    EXPECT_TRUE(harness_.logged("ネットワークチェック：無効"));
}

TEST_F(AppNetworkCheck, MissingPageAndMessageBoxForCallersThatAsk) {
    // The server is up but has no page under this path, so reaching a server is not enough.
    app::Settings::shared().set("contentServer", server_.baseUrl() + "/nothing-here");
    EXPECT_FALSE(app::checkNetwork(true, "ネットワークを有効にして下さい"));
    ASSERT_EQ(engine::MessageBox::shared().shown().size(), 1u);
    EXPECT_EQ(engine::MessageBox::shared().shown()[0].title, "ネットワーク未接続");
    EXPECT_EQ(engine::MessageBox::shared().shown()[0].text, "ネットワークを有効にして下さい");
}

TEST_F(AppNetworkCheck, AServerThatNeverAnswersGivesUpWithinItsBound) {
    // The delay is far above the 10 s limit below, so a check that waited for the answer could not
    // pass.
    server_.switches().setDelay(std::chrono::seconds(20));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(app::checkNetwork(false, ""));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10.0) << "the 3-second timeout holds, with room for a loaded machine";
}
