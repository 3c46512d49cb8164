#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/store_keys.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/store.h"
#include "engine/testing.h"
#include "services/paths.h"
#include "services/server.h"

// A fresh engine at a chosen local time with the content server's date page answering or failing
// (the scenes' reachability check), and helpers to seed the time card.
class RecordsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        server_.setLogSink([](const std::string&) {});
        ASSERT_TRUE(server_.start());
    }
    void TearDown() override {
        harness_.reset();
        server_.stop();
    }

    // A new engine whose local time is `localTime` ("YYYY-MM-DD HH:MM"). The reminder of the
    // records scene is kept back unless `reminder` is set.
    engine::testing::Harness& at(const std::string& localTime, bool reminder = false) {
        harness_.reset();  // the old engine goes before the new one is set up
        harness_ = std::make_unique<engine::testing::Harness>(localTime);
        app::Settings::shared().set("contentServer", server_.baseUrl());
        if (!reminder)
            store().setInt(app::keys::kRosterAlart, 1);
        return *harness_;
    }
    engine::testing::Harness& h() { return *harness_; }
    static engine::Store& store() { return engine::Store::shared(); }

    void online(bool on) {
        if (on)
            server_.switches().okPath(services::paths::kDate);
        else
            server_.switches().failPath(services::paths::kDate);
    }

    struct Day {
        int state = 0;
        int start = -1;  // -1: not stored
        int end = -1;
        int clockout = 0;
        int overtime = 0;
    };
    static void seed(int year, int month0, int day, const Day& d) {
        namespace keys = app::keys;
        auto& s = store();
        s.setInt(keys::record(year, month0, day), d.state);
        if (d.start >= 0)
            s.setInt(keys::rosterStart(year, month0, day), d.start);
        if (d.end >= 0)
            s.setInt(keys::rosterEnd(year, month0, day), d.end);
        if (d.clockout)
            s.setInt(keys::clockout(year, month0, day), d.clockout);
        if (d.overtime)
            s.setInt(keys::overtime(year, month0, day), d.overtime);
    }

    // Runs a freshly made scene (in place of the running one) and one frame; its main layer as T.
    template <typename T>
    T* run(engine::Scene* scene) {
        auto& director = engine::Director::shared();
        if (director.runningScene())
            director.replaceScene(scene);
        else
            director.runWithScene(scene);
        h().frame();
        return dynamic_cast<T*>(h().mainLayer());
    }

    // The texts of the labels under `node`, in draw order.
    static std::vector<std::string> textsUnder(engine::Node* node) {
        std::vector<std::string> out;
        for (engine::Node* n : engine::testing::nodesInDrawOrder(node))
            if (auto* l = dynamic_cast<engine::Label*>(n))
                out.push_back(l->string());
        return out;
    }

    services::Server server_{services::Server::Options{}};
    std::unique_ptr<engine::testing::Harness> harness_;
};
