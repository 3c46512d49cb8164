// The table tab of the records scene: the month's days as rows, the header row and the sum.
#include "engine/director.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "records/record_texts.h"
#include "records/roster_scene.h"

namespace records {

namespace {
constexpr const char* kDatePicture = "graph/graph_bg_date.png";
constexpr const char* kOddPicture = "graph/graph_bg2_data.png";
constexpr const char* kEvenPicture = "graph/graph_bg1_data.png";
constexpr engine::Color3B kBlack{0, 0, 0};
constexpr engine::Color3B kWhite{255, 255, 255};
// Height of the coloured strip that separates two rows.
constexpr float kRowGap = 3;

// The label is centred by the content size of `on` and becomes its child, so `on` must already
// have its picture, and with it its size.
engine::Label* centredLabel(engine::Node* on, const std::string& text, const char* font, float size,
                            engine::Color3B colour) {
    auto* label = engine::Label::createWithSystemFont(text, font, size);
    label->setColor(colour);
    const engine::Size box = on->contentSize();
    label->setPosition(box.width * 0.5f, box.height * 0.5f);
    on->addChild(label);
    return label;
}
}  // namespace

// Shows what readMonth() has left in month_ and month_day, so that must have run before. mainMenu_
// must exist too, because the arrows copy its enabled state. An earlier board is not removed here;
// the tab callbacks do that first.
void RosterScene::viewDefault() {
    const auto& director = engine::Director::shared();
    const engine::Size visible = director.visibleSize();
    const engine::Vec2 origin = director.visibleOrigin();

    auto* board = engine::Sprite::create("board_roster_default.png");
    board->setPosition(origin.x + visible.width * 0.5f, origin.y + visible.height * 0.545f);
    addChild(board, 2, kTagBoard);
    board_ = board;
    const engine::Size boardSize = board->contentSize();

    // The pages run from the current month back to the month of the first start.
    pagerMenus_.clear();
    // An arrow takes over the main menu's state only at the moment it is built; later changes
    // reach it through pagerMenus_ in setPageMenusEnabled().
    const auto addPager = [&](const char* picture, float x, void (RosterScene::*callback)(Ref*)) {
        auto* item = engine::MenuItemImage::create(
            picture, picture, [this, callback](engine::Ref* s) { (this->*callback)(s); });
        item->setPosition(boardSize.width * x, boardSize.height * 0.86f);
        auto* menu = engine::Menu::createWith(item);
        menu->setPosition(0, 0);
        menu->setEnabled(mainMenu_->isEnabled());
        board->addChild(menu);
        pagerMenus_.push_back(menu);
    };
    // With pastMonth 3, page 0 has only the left arrow, pages 1 and 2 have both, and page 3 has
    // only the right one.
    if (pastMonth - mPage > 0)
        addPager("button_pager_left.png", 0.2f, &RosterScene::buttonPagerLeftCallback);
    if (mPage > 0)
        addPager("button_pager_right.png", 0.8f, &RosterScene::buttonPagerRightCallback);

    // cellSizeForIndex() and cellAtIndex() read this size, so it has to be set before the table
    // loads its rows.
    columnSize_ = engine::Sprite::create(kEvenPicture)->contentSize();
    // Forgets the labels of an earlier table, so that overtimeLabel() finds only rows built from
    // here on.
    overtimeLabels_.fill({});
    auto* table =
        engine::TableView::create(this, {boardSize.width * 0.9f, boardSize.height * 0.6f});
    table->setDelegate(this);
    table->setPosition(boardSize.width * 0.04f, boardSize.height * 0.11f);
    board->addChild(table, 3);
    table->reloadData();
    tableView_ = table;

    const float left = boardSize.width * 0.04f;
    auto* date = engine::Sprite::create(kDatePicture);
    const float dateWidth = date->contentSize().width;
    const char* headings[] = {kDatePicture, "graph/graph_ordinary.png", "graph/graph_clockout.png",
                              "graph/graph_overtime.png"};
    for (int column = 0; column < 4; ++column) {
        auto* heading = column == 0 ? date : engine::Sprite::create(headings[column]);
        heading->setAnchorPoint({0, 0});
        // The headings advance by the width of the date picture, the same step cellAtIndex() uses,
        // so each stands over its column.
        heading->setPosition(left + dateWidth * column, boardSize.height * 0.71f);
        // The date column needs no heading; its picture only keeps the columns in step.
        heading->setVisible(column != 0);
        board->addChild(heading);
    }

    // The point where the overtime column begins. The caption ends there with its right edge and
    // the sum starts there with its left edge, both hanging down from the height at which the
    // table is placed.
    const engine::Vec2 footerAt{left + dateWidth * 3, boardSize.height * 0.11f};
    auto* total = engine::Sprite::create("graph/graph_overtime_total.png");
    total->setAnchorPoint({1, 1});
    total->setPosition(footerAt);
    board->addChild(total);
    // The sum continues the rows' alternation of pictures.
    auto* sumCell = engine::Sprite::create(month_day % 2 == 1 ? kOddPicture : kEvenPicture);
    sumCell->setAnchorPoint({0, 1});
    sumCell->setPosition(footerAt);
    board->addChild(sumCell, 9999);
    footerLabel_ = centredLabel(sumCell, durationText(month_.overtimeSum), "arial", 30, kBlack);
}

int RosterScene::numberOfCells(engine::TableView*) {
    return month_day;
}

// All rows have the same size, so the index plays no part.
engine::Size RosterScene::cellSizeForIndex(engine::TableView*, int) {
    return {columnSize_.width * 4, columnSize_.height + kRowGap};
}

// Builds the row of one day: the date comes from the index, the other three texts from month_ by
// way of rosterDayTexts(), each centred on its own column picture.
engine::TableViewCell* RosterScene::cellAtIndex(engine::TableView* table, int index) {
    // Rows are few and cheap, so every request builds a fresh cell; cells that scrolled away are
    // let go rather than kept for reuse.
    while (table && table->dequeueCell()) {
    }
    auto* cell = engine::TableViewCell::create();
    // An index outside the month gets an empty cell, which also keeps the reads of month_ below
    // within the month's days.
    if (index < 0 || index >= month_day)
        return cell;

    auto* strip = engine::LayerColor::create({196, 100, 60, 255}, columnSize_.width, kRowGap);
    strip->setAnchorPoint({0, 0});
    strip->setPosition(0, 0);
    cell->addChild(strip);

    // Index 0 takes the even picture, so the 1st, 3rd and 5th share one picture and the 2nd and
    // 4th the other.
    const char* rowPicture = index % 2 == 1 ? kOddPicture : kEvenPicture;
    engine::Sprite* columns[4];
    float x = 0;
    for (int c = 0; c < 4; ++c) {
        columns[c] = engine::Sprite::create(c == 0 ? kDatePicture : rowPicture);
        columns[c]->setAnchorPoint({0, 0});
        columns[c]->setPosition(x, 0);
        cell->addChild(columns[c]);
        // The date picture sets the step for all four columns: if it is 150 wide, they start at 0,
        // 150, 300 and 450.
        x += columns[0]->contentSize().width;
    }

    // Month and index both count from 0, so this_month 3 with index 0 reads 4月1日.
    centredLabel(columns[0], engine::stringFormat("%d月%d日", this_month + 1, index + 1), "Arial",
                 34, kWhite);
    const DayTexts texts =
        rosterDayTexts(app::keys::recordStateFromNumber(month_.recordFlag[index]),
                       month_.startTime[index], month_.clockout[index], month_.overTime[index]);
    centredLabel(columns[1], texts.start, "arial", 34, kBlack)->setTag(kTagStartLabel + index);
    centredLabel(columns[2], texts.clockout, "arial", 34, kBlack)
        ->setTag(kTagClockoutLabel + index);
    // A row that is built again replaces its entry, so the array refers to the newest label.
    overtimeLabels_[index] = centredLabel(columns[3], texts.overtime, "arial", 34, kBlack);
    return cell;
}

void RosterScene::cellTouched(engine::TableView*, engine::TableViewCell* cell) {
    engine::log("%zd番目がタップされました", static_cast<ssize_t>(cell->index()));
}

// The bound is the length of the array, not the shown month's days; rows past the end of a shorter
// month were not filled and give null as well.
engine::Label* RosterScene::overtimeLabel(int row) const {
    if (row < 0 || row >= kKeyDaysPerMonth)
        return nullptr;
    return overtimeLabels_[row].get();
}

}  // namespace records
