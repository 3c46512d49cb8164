#include "share/ss_scene.h"

#include "ads/ad_networks.h"
#include "app/scene_frame.h"
#include "app/scene_registry.h"
#include "app/settings.h"
#include "bridges/google_analytics_tracker.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "records/calendar.h"
#include "records/record_texts.h"
#include "share/sheet_texts.h"

namespace share {

namespace {
constexpr const char* kDatePicture = "graph/graph_bg_date.png";
constexpr float kCaptureDelay = 0.7f;
constexpr int kColumns = 4;

// One of the four columns of a row, its picture stretched to a quarter of the screen's width and
// the row's height. The pictures are the records table's, sized for its columns on the board
// (four of them fill 90 % of it), but the sheet's rows must fill the captured screen: at their
// own size they leave a band down its right and run into the next row.
engine::Sprite* columnPicture(engine::Node* cell, const char* picture, int column,
                              engine::Size box) {
    auto* sprite = engine::Sprite::create(picture);
    sprite->setAnchorPoint({0, 0});
    sprite->setContentSize(box);
    sprite->setPosition(box.width * static_cast<float>(column), 0);
    cell->addChild(sprite, 9999);
    return sprite;
}

void columnText(engine::Sprite* on, const std::string& text, const char* font,
                engine::Color3B colour, float y = 0.55f) {
    auto* label = engine::Label::createWithSystemFont(text, font, 30);
    label->setColor(colour);
    // Rows share the screen's height, so a long month on a short screen has rows lower than a
    // line of text: the text shrinks to its row rather than run into the rows beside it.
    const float row = on->contentSize().height;
    const float line = label->contentSize().height;
    if (line > row)
        label->setScale(row / line);
    label->setPosition(on->contentSize().width * 0.5f, row * y);
    on->addChild(label);
}
}  // namespace

engine::Scene* SSScene::sceneWithParam(int page, std::string text) {
    return app::sceneWith(createWithParam(page, std::move(text)));
}

// Until autoreleased takes the layer, this function owns it, so a failed init has to delete it
// here. The caller then gets nullptr.
SSScene* SSScene::createWithParam(int page, std::string text) {
    auto* layer = new SSScene();
    if (!layer->initWithParam(page, std::move(text))) {
        delete layer;
        return nullptr;
    }
    return engine::autoreleased(layer);
}

bool SSScene::initWithParam(int page, std::string text) {
    auto* keys = engine::KeyListener::create();
    keys->onReleased = [this](engine::KeyCode key) {
        if (key == engine::KeyCode::Back)
            backScene(0);
    };
    engine::EventDispatcher::shared().addKeyListener(keys, this);
    mPage = page;
    twMsg = tweetMessage(text);
    tapCount_ = 0;
    initView();
    scheduleOnce([this](float dt) { screanshot(dt); }, "screanshot", kCaptureDelay);
    const auto& settings = app::Settings::shared();
    ads::AdNetworks::shared().registerImobileSpot(
        settings.imobilePublisherId(), settings.imobileMediaId(), settings.imobileSpotId());
    return true;
}

void SSScene::onEnter() {
    engine::Layer::onEnter();
    bridges::GoogleAnalyticsTracker::sendScreen("SSScene");
}

void SSScene::initView() {
    // The month is counted from the clock at this moment and kept in members, so the sheet does
    // not change month if midnight passes while it is open.
    const engine::LocalTime now = engine::Clock::shared().localTime();
    const records::YearMonth shown = records::monthsBefore(now.year, now.month, mPage);
    this_year = shown.year;
    this_month = shown.month0;
    month_day = records::daysInMonth(this_year, this_month);
    month_ = records::readMonthRecords(this_year, this_month);

    const engine::Size visible = engine::Director::shared().visibleSize();
    // The whole month fits on the screen: a header, the days and a total, all one height.
    cellSize_ = {visible.width, visible.height / static_cast<float>(month_day + 2)};
    tableView_ = engine::TableView::create(this, visible);
    tableView_->setDelegate(this);
    tableView_->setPosition(engine::Director::shared().visibleOrigin());
    addChild(tableView_);
    tableView_->reloadData();
}

int SSScene::numberOfCells(engine::TableView*) {
    return month_day + 2;
}

engine::Size SSScene::cellSizeForIndex(engine::TableView*, int) {
    return cellSize_;
}

engine::TableViewCell* SSScene::cellAtIndex(engine::TableView*, int index) {
    auto* cell = engine::TableViewCell::create();
    // The sheet is the whole captured screen: its four columns share the row's width.
    const engine::Size box{cellSize_.width / static_cast<float>(kColumns), cellSize_.height};
    const char* rowPicture =
        index % 2 == 1 ? "graph/graph_bg2_data.png" : "graph/graph_bg1_data.png";
    constexpr engine::Color3B kBlack{0, 0, 0};

    if (index == 0) {
        const char* headings[] = {kDatePicture, "graph/graph_ordinary.png",
                                  "graph/graph_clockout.png", "graph/graph_overtime.png"};
        for (int c = 0; c < kColumns; ++c) columnPicture(cell, headings[c], c, box);
        return cell;
    }
    if (index == month_day + 1) {
        columnPicture(cell, kDatePicture, 0, box);
        columnPicture(cell, rowPicture, 1, box);
        columnPicture(cell, "graph/graph_overtime_total.png", 2, box);
        columnText(columnPicture(cell, rowPicture, 3, box),
                   records::durationText(month_.overtimeSum), "arial", kBlack, 0.5f);
        return cell;
    }
    if (index < 1 || index > month_day)
        return cell;

    const int day = index - 1;
    const SheetDayTexts texts =
        sheetDayTexts(app::keys::recordStateFromNumber(month_.recordFlag[day]), month_.endTime[day],
                      month_.clockout[day], month_.overTime[day]);
    columnText(columnPicture(cell, kDatePicture, 0, box),
               engine::stringFormat("%d月%d日", this_month + 1, index), "Arial", {255, 255, 255});
    columnText(columnPicture(cell, rowPicture, 1, box), texts.end, "arial", kBlack);
    columnText(columnPicture(cell, rowPicture, 2, box), texts.clockout, "arial", kBlack);
    columnText(columnPicture(cell, rowPicture, 3, box), texts.overtime, "arial", kBlack, 0.5f);
    return cell;
}

void SSScene::cellTouched(engine::TableView*, engine::TableViewCell*) {
    // There is no button on the sheet: enough taps are the way out when the host never answers.
    if (++tapCount_ == kTapsBack)
        backScene(0);
}

void SSScene::buttonBackCallback(engine::Ref*) {
    backScene(0);
}

void SSScene::backScene(float) {
    if (leaving_)
        return;
    // Set before the new scene is built, so a request arriving during the change is already turned
    // away.
    leaving_ = true;
    engine::Director::shared().replaceScene(
        app::makeScene(app::SceneId::Roster, app::pageArgs(mPage)));
}

}  // namespace share
