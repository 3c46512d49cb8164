#pragma once

#include <string>

#include "bridges/post_gate.h"
#include "bridges/social_delegate.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "engine/table_view.h"
#include "records/month_records.h"

namespace share {

// The screenshot-and-tweet scene: one month of records as a full-screen sheet (a header row, a
// row per day, a total row), captured 0.7 s after it is built and posted with the caller's text.
// A post earns bone points; afterwards, on failure, on the back key or on the seventh tap on the
// sheet it returns to the records scene on the same page.
//
// Spread over files by concern: ss_scene.cpp (building, the sheet, leaving) and ss_tweet.cpp
// (capture, posting, sign-in dialogs, points).
class SSScene : public engine::Layer,
                public bridges::SocialDelegate,
                public engine::TableViewDataSource,
                public engine::TableViewDelegate {
  public:
    static constexpr int kTagDialog = 3;
    static constexpr const char* kScreenshotFile = "screenshot9999.png";
    // Taps on the sheet that lead back.
    static constexpr int kTapsBack = 7;

    static engine::Scene* sceneWithParam(int page, std::string text);
    static SSScene* createWithParam(int page, std::string text);
    std::string className() const override { return "SSScene"; }

    bool initWithParam(int page, std::string text);
    void onEnter() override;
    void initView();
    void screanshot(float dt);
    void showDialog(bool withTweet, const std::string& message);
    void buttonTweetCallback(engine::Ref* sender);
    void buttonBackCallback(engine::Ref* sender);
    void backScene(float dt);
    void getPointBone();
    void getPointAnim();

    void onSuccessTwitter() override;
    void onFailTwitter() override;
    void onSuccessAuth() override;
    void onFailAuth() override;

    int numberOfCells(engine::TableView* table) override;
    engine::Size cellSizeForIndex(engine::TableView* table, int index) override;
    engine::TableViewCell* cellAtIndex(engine::TableView* table, int index) override;
    void cellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

    // --- what the scene shows, for tests
    int page() const { return mPage; }
    int thisYear() const { return this_year; }
    int thisMonth() const { return this_month; }
    int monthDay() const { return month_day; }
    const std::string& message() const { return twMsg; }
    int tapCount() const { return tapCount_; }
    int lastAward() const { return addPoint; }
    engine::Size cellSize() const { return cellSize_; }
    engine::TableView* tableView() const { return tableView_; }

  private:
    SSScene() = default;

    int mPage = 0;
    int month_day = 0;
    int this_year = 0;
    int this_month = 0;
    records::MonthRecords month_;
    engine::Menu* dialogMenu = nullptr;
    engine::Node* dialogLayer_ = nullptr;
    engine::Size cellSize_;
    int tapCount_ = 0;
    std::string twMsg;
    int addPoint = 0;
    bridges::PostGate postGate_;
    engine::TableView* tableView_ = nullptr;
    // backScene runs once: a second request (a timer after the back key) must not build the
    // records scene twice.
    bool leaving_ = false;
};

}  // namespace share
