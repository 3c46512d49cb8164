#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ads/ad_networks.h"
#include "app/settings.h"
#include "app/store_keys.h"
#include "bridges/native_callbacks.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/store.h"
#include "engine/testing.h"
#include "host/channel.h"
#include "host/host_activity.h"
#include "mypage/my_page_scene.h"

namespace mypage {
// Sets what a test cannot reach through the scene's behaviour alone.
class MyPageSceneTestPeer {
  public:
    static void setTalkLinks(MyPageScene& page, std::vector<TalkLinkUrl> links) {
        page._talkLinkUrl = std::move(links);
    }
};
}  // namespace mypage

// A fresh engine at a local time, a recording host answering through the real bridges (location
// requests left pending), and a content server and weather service that refuse at once (tests
// that want the network start one).
class MyPageFixture {
  public:
    explicit MyPageFixture(const std::string& localTime = "2026-03-05 08:30",
                           const std::string& zone = "Asia/Tokyo")
        : h(localTime, zone) {
        engine::Files::shared().setWritablePath(dataDir_.path());
        bridges::installNativeCallbacks();
        app::Settings::shared().set("contentServer", "http://127.0.0.1:9");
        app::Settings::shared().set("weatherService", "http://127.0.0.1:9");
        // Location requests wait for the test, so no weather reply lands in the middle of it.
        hostActivity().setAutoLocation(std::nullopt);
    }
    MyPageFixture(const MyPageFixture&) = delete;
    MyPageFixture& operator=(const MyPageFixture&) = delete;

    static engine::Store& store() { return engine::Store::shared(); }
    static host::HostActivity& hostActivity() { return host::HostActivity::shared(); }

    // A roster of work days Monday to Friday with the alarm on.
    static void setRoster(int startHour, int startMinute, int endHour, int endMinute) {
        namespace keys = app::keys;
        store().setInt(keys::kRosterStartHour, startHour);
        store().setInt(keys::kRosterStartMinute, startMinute);
        store().setInt(keys::kRosterEndHour, endHour);
        store().setInt(keys::kRosterEndMinute, endMinute);
        for (int d = 0; d < 7; ++d) store().setBool(keys::rosterDay(d), d >= 1 && d <= 5);
        store().setBool(keys::kRosterAlarm, true);
        store().flush();
    }
    // A later launch: the first run is behind, the once-per-launch work already done.
    static void laterVisit() {
        store().setBool(app::keys::kInitAppFlag, false);
        store().setBool(app::keys::kInitStartUpFlag, false);
    }

    // Runs a new My Page in place of the running scene and lets it settle for a frame.
    mypage::MyPageScene* openMyPage() {
        engine::Director::shared().replaceScene(mypage::MyPageScene::createScene());
        h.frame();
        return page();
    }
    // Moves the wall clock as a change of the device clock would: no timer fires for the jump.
    static void jumpClock(double seconds) {
        auto& clock = engine::Clock::shared();
        clock.useVirtualTime(clock.now() + seconds);
    }
    // A sprite of this picture anywhere in the running scene, shown or not.
    bool hasSprite(const std::string& file) const {
        for (engine::Node* n : engine::testing::nodesInDrawOrder(h.scene()))
            if (auto* s = dynamic_cast<engine::Sprite*>(n); s && s->textureFile() == file)
                return true;
        return false;
    }
    mypage::MyPageScene* page() const { return dynamic_cast<mypage::MyPageScene*>(h.mainLayer()); }

    // Taps a button by its picture; false when none can be tapped.
    bool tap(const std::string& picture) { return h.tapNode(h.findMenuItem(picture)); }
    // Taps, then waits for a dialog to grow in.
    bool tapAndSettle(const std::string& picture, double seconds = 1.0) {
        const bool tapped = tap(picture);
        h.advance(seconds);
        return tapped;
    }

    std::string lastHost(const char* method) const {
        const host::Call* call = hostActivity().lastCall(method);
        return call ? call->toString() : std::string("(none)");
    }

  private:
    // Made before the harness and removed after it, once its context has written its last.
    engine::testing::TempDirectory dataDir_{"pomuta-mypage"};

  public:
    engine::testing::Harness h;
};
