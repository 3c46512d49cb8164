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

// A fresh engine (host, channel and main queue with it) on a data directory of the test's own.
class HostFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        dataDir_ = engine::testing::makeTempDirectory("pomuta-host");
        ASSERT_FALSE(dataDir_.empty());
        engine::Files::shared().setWritablePath(dataDir_);
    }

    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    std::string dataPath(const std::string& name) const { return dataDir_ + "/" + name; }

    engine::testing::FreshEngine engine_;
    std::string dataDir_;
};
