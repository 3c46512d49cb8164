#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "ads/ad_networks.h"
#include "engine/files.h"
#include "engine/testing.h"
#include "host/channel.h"
#include "host/host_activity.h"

// A fresh engine, host and ad stand-in on a data directory of the test's own (the host writes
// its analytics there).
class InfoFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        dataDir_ = engine::testing::makeTempDirectory("pomuta-info");
        ASSERT_FALSE(dataDir_.empty());
        engine::Files::shared().setWritablePath(dataDir_);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    static host::HostActivity& host() { return host::HostActivity::shared(); }

    engine::testing::Harness h;
    std::string dataDir_;
};
