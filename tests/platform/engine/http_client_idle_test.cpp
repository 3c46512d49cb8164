// HttpClient::waitUntilIdle, which lets the headless runner keep replies one frame behind their
// requests however fast its frames run.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "engine/http_client.h"
#include "engine/main_queue.h"
#include "engine/testing.h"
#include "services/paths.h"
#include "services/server.h"

namespace {
using namespace std::chrono_literals;

class EngineHttpIdle : public ::testing::Test {
  protected:
    void SetUp() override {
        engine_.emplace();
        server.setLogSink([](const std::string&) {});
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        // The client's transfers end before the server goes.
        engine_.reset();
        server.stop();
    }

    std::optional<engine::testing::FreshEngine> engine_;

    void send(int& answers) {
        engine::HttpRequest request;
        request.url = server.baseUrl() + services::paths::kDate;
        request.callback = [&answers](bool ok, int, const std::string&, const std::string&) {
            // A failure adds 100, so a total of 2 can only mean two successes.
            answers += ok ? 1 : 100;
        };
        engine::HttpClient::shared().send(std::move(request));
    }

    services::Server server;
};

TEST_F(EngineHttpIdle, ReturnsOnceEveryTransferHasFinishedWithItsCallbackStillQueued) {
    // Keeps both requests in flight when the wait begins; the 10s below is only an upper limit.
    server.switches().setDelay(150ms);
    int answers = 0;
    send(answers);
    send(answers);
    EXPECT_TRUE(engine::HttpClient::shared().waitUntilIdle(10s));
    // Finished, but delivered only when the main thread runs its queue.
    EXPECT_EQ(answers, 0);
    // A finished transfer stays pending until its callback has run.
    EXPECT_EQ(engine::HttpClient::shared().pendingCount(), 2u);
    engine::MainQueue::shared().runPending();
    EXPECT_EQ(answers, 2);
    // Nothing in flight: no wait at all.
    EXPECT_TRUE(engine::HttpClient::shared().waitUntilIdle(0ms));
}

TEST_F(EngineHttpIdle, GivesUpAtItsLimitAndAShutdownLeavesItIdle) {
    server.switches().setDelay(5s);
    int answers = 0;
    send(answers);
    // The 50ms limit runs out long before the 5s reply.
    EXPECT_FALSE(engine::HttpClient::shared().waitUntilIdle(50ms));
    server.stop();
    engine::HttpClient::shared().shutdown();
    EXPECT_TRUE(engine::HttpClient::shared().waitUntilIdle(0ms));
    // Neither 1 nor 100 was added, so no callback has run, not even one for failure.
    EXPECT_EQ(answers, 0);
}

}  // namespace
