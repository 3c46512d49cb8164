#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

#include "app/settings.h"
#include "engine/files.h"
#include "engine/testing.h"
#include "host/channel.h"
#include "host/host_activity.h"
#include "runner/script_parser.h"
#include "runner/script_runner.h"
#include "session/app_session.h"

// A headless session on a data directory of the test's own, as `pomuta --headless` runs one.
class RunnerFixture : public ::testing::Test {
  protected:
    struct Result {
        int code = -1;
        std::string out;
    };

    void SetUp() override {
        freshEngine();
        dataDir_ = engine::testing::makeTempDirectory("pomuta-runner");
        ASSERT_FALSE(dataDir_.empty());
    }

    void TearDown() override {
        session_.reset();
        engine_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    desktop::AppSession& session() {
        if (!session_) {
            desktop::AppSession::Options options;
            options.dataDir = dataDir_;
            options.settleNetwork = true;
            session_ = std::make_unique<desktop::AppSession>(options);
            const auto refused = session_->prepare();
            EXPECT_FALSE(refused) << refused->line;
        }
        return *session_;
    }

    // Parses and runs `script` on the fixture's session (one session for every call).
    Result run(const std::string& script) {
        auto parsed = desktop::parseScript(script);
        if (auto* e = std::get_if<desktop::ParseError>(&parsed)) {
            ADD_FAILURE() << "line " << e->line << ": " << e->message;
            return {2, {}};
        }
        std::ostringstream out;
        const int code =
            desktop::ScriptRunner(session(), out).run(std::get<desktop::Script>(parsed));
        return {code, out.str()};
    }

    // An engine as a new process has it (the one before, and the session on it, are gone).
    void freshEngine() {
        session_.reset();
        engine_.reset();
        engine_.emplace();
    }

    std::optional<engine::testing::FreshEngine> engine_;
    std::string dataDir_;
    std::unique_ptr<desktop::AppSession> session_;
};
