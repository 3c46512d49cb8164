#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "actors/chara.h"
#include "actors/weather.h"
#include "engine/http_client.h"
#include "services/paths.h"
#include "services/server.h"
#include "tests/src/mypage/my_page_fixture.h"

// My Page with pomuta-services running in-process as both the content server and the weather
// service, and helpers to let replies land.
class CompanionsFixture : public MyPageFixture {
  public:
    explicit CompanionsFixture(const std::string& localTime = "2026-03-05 08:30")
        : MyPageFixture(localTime) {
        server.setLogSink([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            requests_.push_back(line);
        });
        started = server.start();
        app::Settings::shared().set("contentServer", server.baseUrl());
        app::Settings::shared().set("weatherService", server.baseUrl());
    }
    ~CompanionsFixture() {
        // The client's kept-alive connections would hold the server's stop for a second.
        engine::HttpClient::shared().shutdown();
        server.stop();
    }

    // Runs frames until every HTTP request sent so far has had its callback (or 5 s passed).
    // The client turns idle a moment before it queues the finished transfer's callback, so the
    // loop also waits in real time between frames.
    void replies() {
        auto& http = engine::HttpClient::shared();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (http.pendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
            http.waitUntilIdle(std::chrono::seconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            h.frame();
        }
    }
    // Answers the pending location request with central Tokyo and lets the weather arrive.
    void answerLocation(const char* lat = "35.681200", const char* lon = "139.767100") {
        hostActivity().answerLocation(lat, lon);
        h.frame();
        replies();
    }

    actors::Weather* back() const {
        return page()->getChildByTag<actors::Weather>(mypage::MyPageScene::kBackdropTag);
    }
    actors::Weather* front() const {
        return page()->getChildByTag<actors::Weather>(mypage::MyPageScene::kFrontWeatherTag);
    }
    actors::Chara* chara() const {
        return page()->getChildByTag<actors::Chara>(mypage::MyPageScene::kCharaTag);
    }
    // Pictures of the header's children, in draw order.
    std::vector<std::string> headerPictures() const {
        std::vector<std::string> out;
        for (engine::Node* n : page()->getChildByTag(mypage::MyPageScene::kHeaderTag)->children())
            if (auto* s = dynamic_cast<engine::Sprite*>(n))
                out.push_back(s->textureFile());
        return out;
    }
    // Request lines the services logged that contain `fragment`.
    size_t served(const std::string& fragment) {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (const auto& line : requests_)
            if (line.find(fragment) != std::string::npos)
                ++n;
        return n;
    }

    services::Server server;
    bool started = false;

  private:
    std::mutex mutex_;
    std::vector<std::string> requests_;
};
