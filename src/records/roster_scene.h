#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/menu_layer.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "engine/table_view.h"
#include "records/comparison_tables.h"
#include "records/month_records.h"
#include "records/overtime_statistics.h"

namespace records {

// The what-if comparisons: today, the page's month, all time. The number is what "Key_Tag_If"
// stores for the screenshot scene.
enum class ComparisonKind : int {
    Today = 1,
    Month = 2,
    AllTime = 3,
};

constexpr int comparisonNumber(ComparisonKind kind) {
    return static_cast<int>(kind);
}

// 1 today, 2 the month; any other number all time.
constexpr ComparisonKind comparisonKindFromNumber(int number) {
    switch (number) {
        case 1:
            return ComparisonKind::Today;
        case 2:
            return ComparisonKind::Month;
        default:
            return ComparisonKind::AllTime;
    }
}

// The records scene: one calendar month of time-card records as a table with the month's
// overtime sum, arrows to earlier and later months, a statistics tab, and the what-if comparison
// dialogs that can lead on to the screenshot tweet. Built afresh for every page from the store.
//
// Spread over files by concern: roster_scene.cpp (building, tabs, pagers, reminder),
// record_table.cpp (the table tab), statistics_board.cpp (the statistics tab) and
// comparison_dialogs.cpp (the what-if and result dialogs).
class RosterScene : public engine::Layer,
                    public engine::TableViewDataSource,
                    public engine::TableViewDelegate {
  public:
    using TimeConfig = records::TimeConfig;
    using WageConfig = records::WageConfig;

    // Children of the layer by tag.
    static constexpr int kTagMainMenu = 1;
    static constexpr int kTagBoard = 2;
    static constexpr int kTagIfDialog = 3;
    // The reminder and the result dialog share this tag; each is also held by reference.
    static constexpr int kTagUpperDialog = 4;
    // Labels of a table cell by tag: start 1000 + row, clock-out 2000 + row.
    static constexpr int kTagStartLabel = 1000;
    static constexpr int kTagClockoutLabel = 2000;
    // The what-if dialog's total button.
    static constexpr int kTagIfTotalButton = 9999;

    static engine::Scene* scene() { return sceneWithParam(0); }
    static engine::Scene* sceneWithParam(int page);
    static RosterScene* createWithParam(int page);
    std::string className() const override { return "RosterScene"; }

    bool initWithParam(int page);
    void onEnter() override;

    void initView();
    void viewDefault();
    void viewOvertime();

    void buttonTagDefaultCallback(engine::Ref* sender);
    void buttonTagOvertimeCallback(engine::Ref* sender);
    void buttonPagerLeftCallback(engine::Ref* sender);
    void buttonPagerRightCallback(engine::Ref* sender);
    void buttonTwitterCallback(engine::Ref* sender);
    void alartView();
    void alartCloseCallback(engine::Ref* sender);

    // The what-if comparison. kind 1 today, 2 the page's month, 3 (or any other) all time.
    std::string stringConverted(int kind);
    std::string stringConverted(ComparisonKind kind);
    void buttonIfCallback(engine::Ref* sender);
    void buttonIfDayCallback(engine::Ref* sender);
    void buttonIfMonthCallback(engine::Ref* sender);
    void buttonIfTotalCallback(engine::Ref* sender);
    void buttonCloseCallback(engine::Ref* sender);
    void viewIfDialog(const std::string& text);
    void buttonClose2Callback(engine::Ref* sender);
    void buttonTweetCallback(engine::Ref* sender);

    // Table view data source and delegate: one row per day of the page's month.
    int numberOfCells(engine::TableView* table) override;
    engine::Size cellSizeForIndex(engine::TableView* table, int index) override;
    engine::TableViewCell* cellAtIndex(engine::TableView* table, int index) override;
    void cellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

    // --- what the scene shows, for its callers and tests
    int page() const { return mPage; }
    int thisYear() const { return this_year; }
    int thisMonth() const { return this_month; }
    int monthDay() const { return month_day; }
    bool tableShown() const { return tab_; }
    const std::string& tweetText() const { return tweetText_; }
    const std::vector<TimeConfig>& timeConfigs() const { return _timeConfigs; }
    app::MenuLayer* menuLayer() const { return menuLayer_; }
    engine::TableView* tableView() const { return tableView_.get(); }
    engine::Node* board() const { return board_.get(); }
    engine::Label* footerLabel() const { return footerLabel_.get(); }
    // The overtime label of a row while its cell exists; null otherwise.
    engine::Label* overtimeLabel(int row) const;

  private:
    RosterScene() = default;

    // The page's month: the one mPage months before today's.
    void readMonth();
    void addMainMenu();
    // Whether today (not the page's day) is clocked out: the today comparison needs it.
    bool todayClockedOut() const;
    // The scene's own menus follow the dialogs: off while one is open.
    void setPageMenusEnabled(bool enabled);
    void showComparison(ComparisonKind kind);

    int mPage = 0;
    int pastMonth = 0;
    int nowYY = 0;
    int nowMM = 0;
    int nowDD = 0;
    int this_year = 0;
    int this_month = 0;
    int month_day = 0;
    MonthRecords month_;
    int overtime_thisYear = 0;
    int overtime_total = 0;
    OvertimeStatistics statistics_;
    bool tab_ = true;
    std::string tweetText_;
    std::vector<TimeConfig> _timeConfigs;
    std::vector<WageConfig> _wageConfigs;
    engine::Size columnSize_;
    std::array<engine::WeakRef<engine::Label>, kKeyDaysPerMonth> overtimeLabels_{};

    engine::WeakRef<engine::Node> board_;
    engine::WeakRef<engine::TableView> tableView_;
    engine::WeakRef<engine::Label> footerLabel_;
    app::MenuLayer* menuLayer_ = nullptr;
    engine::Menu* mainMenu_ = nullptr;
    engine::MenuItemImage* tabDefault_ = nullptr;
    engine::MenuItemImage* tabOvertime_ = nullptr;
    // On the table board; gone with it when the statistics are shown.
    std::vector<engine::WeakRef<engine::Menu>> pagerMenus_;
    engine::Node* alartLayer_ = nullptr;
    engine::Menu* alartCloseMenu_ = nullptr;
    engine::Node* ifLayer_ = nullptr;
    engine::Menu* ifMenu_ = nullptr;
    engine::Node* resultLayer_ = nullptr;
    // The result's tweet button has opened the screenshot scene: a second tap opens no other.
    bool tweetTaken_ = false;
};

}  // namespace records
