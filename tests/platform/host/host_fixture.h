/*
 * Puts the engine and host singletons, which all tests in a process share, into a known state
 * before each test and clears them again afterwards. The temporary directory comes first, since
 * the writable path points to it, and is removed last.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/testing.h"
#include "host/channel.h"
#include "host/host_activity.h"

// A fresh host, channel and main queue on a data directory of the test's own.
class HostFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        dataDir_ = engine::testing::makeTempDirectory("pomuta-host");
        ASSERT_FALSE(dataDir_.empty());
        engine::Files::shared().setWritablePath(dataDir_);
        engine::MainQueue::shared().clear();
        engine::Log::shared().clear();
        host::Channel::shared().reset();
        host::HostActivity::shared().reset();
    }

    void TearDown() override {
        engine::MainQueue::shared().clear();
        host::Channel::shared().reset();
        host::HostActivity::shared().reset();
        engine::Files::shared().reset();
        std::error_code ec;
        // The overload taking an error code doesn't throw on a file system error, so a failed
        // cleanup doesn't fail the test.
        std::filesystem::remove_all(dataDir_, ec);
    }

    std::string dataPath(const std::string& name) const { return dataDir_ + "/" + name; }

    std::string dataDir_;
};
