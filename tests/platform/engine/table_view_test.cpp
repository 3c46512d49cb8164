#include "engine/table_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/director.h"
#include "engine/scene.h"
#include "engine/testing.h"

using namespace engine;
using engine::testing::Harness;

namespace {

// Ten rows of 60 in a view of 180: three rows show at a time.
class Rows : public TableViewDataSource, public TableViewDelegate {
  public:
    int numberOfCells(TableView*) override { return 10; }
    Size cellSizeForIndex(TableView*, int) override { return {200, 60}; }
    TableViewCell* cellAtIndex(TableView* table, int) override {
        TableViewCell* cell = table->dequeueCell();
        return cell ? cell : TableViewCell::create();
    }
    void didScroll(TableView*) override { ++scrolls; }
    int scrolls = 0;
};

class EngineTableViewWheel : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* scene = Scene::create();
        layer_ = Layer::create();
        scene->addChild(layer_);
        Director::shared().runWithScene(scene);
        harness_.frame();
    }

    TableView* addTable(Rows& rows, Vec2 at, float scale = 1, Node* parent = nullptr, int z = 0) {
        auto* table = TableView::create(&rows, {200, 180});
        table->setDelegate(&rows);
        table->setPosition(at);
        table->setScale(scale);
        (parent ? parent : layer_)->addChild(table, z);
        return table;
    }

    // Which rows are in view, as a string of their indexes.
    static std::string shown(const TableView* table) {
        std::string out;
        for (int i = 0; i < table->numberOfCells(); ++i)
            if (table->cellAtIndex(i))
                out += std::to_string(i);
        return out;
    }

    Harness harness_;
    Layer* layer_ = nullptr;
};

// A wheel over one table and a drag of the same distance over its twin leave both at the same
// offset with the same rows shown, clamped at the same ends, each move told to the delegate:
// on a table scaled up, so that the distance is the screen's, not the table's own.
TEST_F(EngineTableViewWheel, MovesTheTableAsADragOfTheSameDistance) {
    Rows wheelRows, dragRows;
    TableView* wheeled = addTable(wheelRows, {20, 100}, 1.5f);
    TableView* dragged = addTable(dragRows, {340, 100}, 1.5f);
    ASSERT_EQ(wheeled->contentOffset(), wheeled->minOffset());
    const Vec2 overWheeled{120, 200}, overDragged{440, 200};

    // Down the list, back past the top, to the far end and past it, and back a little.
    for (const float dy : {45.0f, 30.0f, -300.0f, -20.0f, 2000.0f, 15.0f, -60.0f}) {
        SCOPED_TRACE(dy);
        EXPECT_TRUE(Director::shared().scroll(overWheeled, dy));
        auto& d = Director::shared();
        d.touchBegan(overDragged);
        d.touchMoved({overDragged.x, overDragged.y + dy});
        d.touchEnded({overDragged.x, overDragged.y + dy});
        EXPECT_FLOAT_EQ(wheeled->contentOffset(), dragged->contentOffset());
        EXPECT_EQ(shown(wheeled), shown(dragged));
        EXPECT_EQ(wheelRows.scrolls, dragRows.scrolls);
    }
    // The far end was reached, and the last move came back from it.
    EXPECT_LT(wheeled->contentOffset(), wheeled->maxOffset());
    EXPECT_GT(wheeled->contentOffset(), wheeled->minOffset());
    EXPECT_NE(shown(wheeled), "012");
}

// Unlike a touch, a wheel of a few points moves the table at once: it is never a tap.
TEST_F(EngineTableViewWheel, AShortWheelMovesWhereADragWouldStillBeATap) {
    Rows rows;
    TableView* table = addTable(rows, {20, 100});
    const float top = table->contentOffset();
    EXPECT_TRUE(Director::shared().scroll({100, 150}, 4));
    EXPECT_FLOAT_EQ(table->contentOffset(), top + 4);
    // At the top already, a wheel upward is taken and moves nothing.
    EXPECT_TRUE(Director::shared().scroll({100, 150}, -400));
    EXPECT_TRUE(Director::shared().scroll({100, 150}, -4));
    EXPECT_FLOAT_EQ(table->contentOffset(), top);
    EXPECT_EQ(rows.scrolls, 2);
    // A distance that is no number moves nothing.
    for (const float odd : {std::nanf(""), INFINITY, -INFINITY})
        EXPECT_FALSE(Director::shared().scroll({100, 150}, odd));
    EXPECT_FLOAT_EQ(table->contentOffset(), top);
}

TEST_F(EngineTableViewWheel, GoesOnlyToTheFrontMostVisibleTableUnderThePoint) {
    Rows backRows, frontRows, hiddenRows;
    TableView* back = addTable(backRows, {20, 100}, 1, nullptr, 0);
    TableView* front = addTable(frontRows, {120, 100}, 1, nullptr, 1);
    TableView* hidden = addTable(hiddenRows, {20, 600}, 1, nullptr, 2);
    hidden->setVisible(false);
    auto& d = Director::shared();

    EXPECT_FALSE(d.scroll({600, 1000}, 30)) << "nothing lies there";
    EXPECT_FALSE(d.scroll({100, 700}, 30)) << "a hidden table takes no wheel";
    EXPECT_TRUE(d.scroll({60, 150}, 30));   // the back one alone
    EXPECT_TRUE(d.scroll({200, 150}, 30));  // where they overlap
    EXPECT_EQ(backRows.scrolls, 1);
    EXPECT_EQ(frontRows.scrolls, 1);
    EXPECT_EQ(hiddenRows.scrolls, 0);
    EXPECT_FLOAT_EQ(back->contentOffset(), back->minOffset() + 30);
    EXPECT_FLOAT_EQ(front->contentOffset(), front->minOffset() + 30);
}

// While a dialog is up, a wheel moves only what is inside the dialog.
TEST_F(EngineTableViewWheel, AModalNodeKeepsTheWheelFromWhatIsBehindIt) {
    Rows behindRows, insideRows;
    addTable(behindRows, {20, 100});
    auto* dialog = Layer::create();
    layer_->addChild(dialog, 5);
    EventDispatcher::shared().addTouchListener(TouchListener::createModal(), dialog);
    addTable(insideRows, {20, 600}, 1, dialog);
    harness_.frame();
    auto& d = Director::shared();

    EXPECT_FALSE(d.scroll({100, 150}, 30));
    EXPECT_TRUE(d.scroll({100, 650}, 30));
    EXPECT_EQ(behindRows.scrolls, 0);
    EXPECT_EQ(insideRows.scrolls, 1);
}

}  // namespace
