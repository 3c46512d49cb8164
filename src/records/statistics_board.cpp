// The statistics tab of the records scene: averages of the past months and years beside the
// page's month, the page's year and the lifetime total.
#include "engine/director.h"
#include "engine/sprite.h"
#include "engine/store.h"
#include "records/record_texts.h"
#include "records/roster_scene.h"

namespace records {

namespace {
// The anchor {0, 1} makes x and top the picture's upper left corner, so a caller stacks rows by
// lowering top. The sprite is returned because the next column is placed by its width.
engine::Sprite* addTopLeft(engine::Node* board, const char* picture, float x, float top) {
    auto* sprite = engine::Sprite::create(picture);
    sprite->setAnchorPoint({0, 1});
    sprite->setPosition(x, top);
    board->addChild(sprite);
    return sprite;
}

void addCentredText(engine::Node* cell, const std::string& text) {
    auto* label = engine::Label::createWithSystemFont(text, "arial", 30);
    label->setColor({0, 0, 0});
    label->setPosition(cell->contentSize().width * 0.5f, cell->contentSize().height * 0.5f);
    cell->addChild(label);
}
}  // namespace

// Collects the averages, then lays out the board as children of one sprite. month_,
// overtime_thisYear and overtime_total are only read here, so they must already hold the shown
// page's figures.
void RosterScene::viewOvertime() {
    // Averages always look back from today, whichever page is shown.
    statistics_ = collectStatistics(engine::Store::shared(), nowYY, nowMM, pastMonth);

    const auto& director = engine::Director::shared();
    const engine::Size visible = director.visibleSize();
    const engine::Vec2 origin = director.visibleOrigin();
    auto* board = engine::Sprite::create("board_roster_overtime.png");
    board->setPosition(origin.x + visible.width * 0.5f, origin.y + visible.height * 0.545f);
    addChild(board, 2, kTagBoard);
    board_ = board;

    const engine::Size boardSize = board->contentSize();
    const float x0 = boardSize.width * 0.05f;
    const float y0 = boardSize.height * 0.6f;

    struct Row {
        const char* label;
        const char* cell;
        std::string average;
        std::string actual;
    };
    // The texts are made while this array is built, so statistics_ has to be collected before it.
    // The lifetime row has no average and shows kNoFigureText instead.
    const Row rows[] = {
        {"graph/graph_overtime_totalmonth.png", "graph/graph_bg2_overtime.png",
         averageText(statistics_.monthSum, statistics_.monthCount),
         durationText(month_.overtimeSum)},
        {"graph/graph_overtime_totalyear.png", "graph/graph_bg1_overtime.png",
         averageText(statistics_.yearSum, statistics_.yearCount), durationText(overtime_thisYear)},
        {"graph/graph_overtime_totalsum.png", "graph/graph_bg2_overtime.png", kNoFigureText,
         durationText(overtime_total)},
    };
    float top = y0;
    // Zero means not measured yet; the first pass of the loop sets it.
    float labelWidth = 0;
    for (const Row& row : rows) {
        engine::Sprite* label = addTopLeft(board, row.label, x0, top);
        // Every column lines up on the month row's label.
        if (labelWidth == 0)
            labelWidth = label->contentSize().width;
        engine::Sprite* average = addTopLeft(board, row.cell, x0 + labelWidth, top);
        engine::Sprite* actual =
            addTopLeft(board, row.cell, x0 + labelWidth + average->contentSize().width, top);
        addCentredText(average, row.average);
        addCentredText(actual, row.actual);
        // Rows touch: with labels 60 high and y0 at 300, the tops are 300, 240 and 180.
        top -= label->contentSize().height;
    }

    auto* averageHeading = engine::Sprite::create("graph/graph_overtime_average.png");
    // With the anchor at the bottom left, y0 is the heading's lower edge, so it stands directly on
    // the first row.
    averageHeading->setAnchorPoint({0, 0});
    averageHeading->setPosition(x0 + labelWidth, y0);
    board->addChild(averageHeading);
    auto* totalHeading = engine::Sprite::create("graph/graph_overtime_total.png");
    totalHeading->setAnchorPoint({0, 0});
    // The offset is the heading's own width, not the cell's. The two pictures must be equally wide
    // for this heading to stand over its column.
    totalHeading->setPosition(x0 + labelWidth + averageHeading->contentSize().width, y0);
    board->addChild(totalHeading);
}

}  // namespace records
