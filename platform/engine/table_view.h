#pragma once

#include <map>
#include <vector>

#include "engine/event.h"
#include "engine/node.h"

namespace engine {

class TableView;

class TableViewCell : public Node {
  public:
    static TableViewCell* create();
    std::string className() const override { return "TableViewCell"; }
    int index() const { return index_; }
    void setIndex(int i) { index_ = i; }

  protected:
    TableViewCell() = default;

  private:
    int index_ = -1;
};

class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfCells(TableView* table) = 0;
    virtual Size cellSizeForIndex(TableView* table, int index) = 0;
    // Asked only for cells that come into view; may reuse table->dequeueCell().
    virtual TableViewCell* cellAtIndex(TableView* table, int index) = 0;
};

class TableViewDelegate {
  public:
    virtual ~TableViewDelegate() = default;
    virtual void cellTouched(TableView*, TableViewCell*) {}
    virtual void didScroll(TableView*) {}
};

// A vertical list filled top-down (cell 0 at the top), clipped to its view size. It asks its data
// source only for the cells in view, scrolls by dragging within its bounds, and tells its
// delegate of cells touched without a drag. A mouse wheel over it scrolls it as that drag would.
class TableView : public Node {
  public:
    static TableView* create(TableViewDataSource* source, Size viewSize);
    std::string className() const override { return "TableView"; }
    ~TableView() override;

    void setDelegate(TableViewDelegate* d) { delegate_ = d; }
    void reloadData();
    TableViewCell* dequeueCell();
    // The cell shown for an index, or null when it is not in view.
    TableViewCell* cellAtIndex(int index) const;
    int numberOfCells() const { return static_cast<int>(heights_.size()); }
    Size viewSize() const { return contentSize(); }
    float contentHeight() const { return total_; }
    // Vertical offset of the content; from minOffset() (top of the content at the top of the
    // view) to maxOffset() (bottom at the bottom).
    float contentOffset() const { return offset_; }
    void setContentOffset(float y);
    float minOffset() const;
    float maxOffset() const;
    // Scrolls the least needed to show the whole cell.
    void scrollToCell(int index);
    // The cell's rectangle in the table's own space at the current offset.
    Rect cellRect(int index) const;
    Node* container() const { return container_; }

    bool clipsChildren() const override { return true; }
    void onEnter() override;
    void onExit() override;

  private:
    TableView();
    void layoutCells();
    float cellTop(int index) const;
    int cellIndexAt(Vec2 local) const;
    bool onTouchBegan(Touch& t);
    void onTouchMoved(Touch& t);
    void onTouchEnded(Touch& t);
    bool onScroll(Vec2 location, float dy);
    bool containsWorldPoint(Vec2 location) const;

    TableViewDataSource* source_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    Node* container_ = nullptr;
    std::vector<float> heights_;
    std::vector<float> widths_;
    float total_ = 0;
    float offset_ = 0;
    std::map<int, TableViewCell*> shown_;  // children of the container
    std::vector<TableViewCell*> free_;     // retained, detached
    RefPtr<TouchListener> listener_;
    bool dragging_ = false;
};

}  // namespace engine
