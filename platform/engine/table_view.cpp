/*
 * Shows a vertical list of cells of differing heights, cell 0 at the top, keeping only those that
 * overlap the view as children of a container. reloadData() asks the source for the count and
 * sizes, then layoutCells() fetches the cells in sight. Drags, the wheel and scrollToCell() all go
 * through setContentOffset(), which moves the container and lays out again. Cells that leave the
 * view wait in free_, each with one reference held by the table, until the source takes them back
 * through dequeueCell(). Heights are measured with y pointing up, so the end of the list lies at 0
 * in the container.
 */
#include "engine/table_view.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// A touch that moves further than this is a drag, not a tap on a cell.
constexpr float kDragThreshold = 10;
}  // namespace

TableViewCell* TableViewCell::create() {
    return autoreleased(new TableViewCell());
}

TableView::TableView() {
    listener_ = TouchListener::create();
    listener_->swallowTouches = true;
    listener_->onBegan = [this](Touch& t) { return onTouchBegan(t); };
    listener_->onMoved = [this](Touch& t) { onTouchMoved(t); };
    listener_->onEnded = [this](Touch& t) { onTouchEnded(t); };
    listener_->onScroll = [this](Vec2 at, float dy) { return onScroll(at, dy); };
}

// Gives back the reference that reloadData() or layoutCells() took for each waiting cell. Shown
// cells need none: shown_ holds plain pointers, and the container owns them.
TableView::~TableView() {
    for (TableViewCell* c : free_) c->release();
}

// The source, size and container must be in place before reloadData(), which uses all three. The
// source therefore gets its first calls before create() has returned.
TableView* TableView::create(TableViewDataSource* source, Size viewSize) {
    auto* t = autoreleased(new TableView());
    t->source_ = source;
    t->setContentSize(viewSize);
    t->container_ = Node::create();
    t->addChild(t->container_);
    t->reloadData();
    return t;
}

void TableView::onEnter() {
    Node::onEnter();
    EventDispatcher::shared().addTouchListener(listener_.get(), this);
}

void TableView::onExit() {
    EventDispatcher::shared().removeListener(listener_.get());
    Node::onExit();
}

// The offset that puts the top of cell 0 at the top of the view. With a view of 300 and cells
// totalling 1000 it is -700, and offset 0 shows the end of the list. Cells totalling 200 give 100
// for both limits, so a short list sits at the top and cannot scroll.
float TableView::minOffset() const {
    return contentSize().height - total_;
}
float TableView::maxOffset() const {
    return std::max(0.0f, minOffset());
}

void TableView::reloadData() {
    for (auto& [i, cell] : shown_) {
        // Retained before removal, because the container's reference may be the last one and
        // removeChild() would then destroy the cell.
        cell->retain();
        container_->removeChild(cell, true);
        free_.push_back(cell);
    }
    shown_.clear();
    heights_.clear();
    widths_.clear();
    total_ = 0;
    const int n = source_ ? std::max(0, source_->numberOfCells(this)) : 0;
    for (int i = 0; i < n; ++i) {
        const Size s = source_->cellSizeForIndex(this, i);
        // A negative height would make a cell's bottom lie above its top and upset the running
        // positions, so it counts as 0.
        heights_.push_back(std::max(0.0f, s.height));
        widths_.push_back(s.width);
        total_ += heights_.back();
    }
    // Set directly rather than through setContentOffset(): the layout must run even if the offset
    // is unchanged, and the delegate gets no didScroll() for a reload.
    offset_ = minOffset();
    layoutCells();
}

// Null means that the source has to make a cell itself. A reused cell still carries its former
// index while the source fills it; layoutCells() sets the new one afterwards.
TableViewCell* TableView::dequeueCell() {
    if (free_.empty())
        return nullptr;
    TableViewCell* c = free_.back();
    free_.pop_back();
    c->autorelease();  // hand our reference to the caller as a factory would
    return c;
}

TableViewCell* TableView::cellAtIndex(int index) const {
    auto it = shown_.find(index);
    return it == shown_.end() ? nullptr : it->second;
}

// Subtracts the heights before `index` from the total: heights 40, 60 and 100 give tops at 200,
// 160 and 100. The index is not checked, so it must be in range.
float TableView::cellTop(int index) const {
    float top = total_;
    for (int i = 0; i < index; ++i) top -= heights_[i];
    return top;
}

// In the view's own coordinates, scroll included. With those heights, a view of 150 and offset
// -50, cell 0 spans 110 to 150.
Rect TableView::cellRect(int index) const {
    const float top = cellTop(index);
    return {0, top - heights_[index] + offset_, widths_[index], heights_[index]};
}

void TableView::setContentOffset(float y) {
    const float clamped = std::clamp(y, minOffset(), maxOffset());
    if (clamped == offset_)
        return;
    offset_ = clamped;
    // Laid out before the delegate is told, so didScroll() finds the cells of the new position.
    layoutCells();
    if (delegate_)
        delegate_->didScroll(this);
}

// Scrolls just far enough to bring the nearer hidden edge into view, and not at all when the cell
// is fully visible.
void TableView::scrollToCell(int index) {
    if (index < 0 || index >= numberOfCells())
        return;
    const Rect r = cellRect(index);
    const float viewH = contentSize().height;
    if (r.maxY() > viewH)
        setContentOffset(offset_ - (r.maxY() - viewH));
    else if (r.minY() < 0)
        setContentOffset(offset_ - r.minY());
}

void TableView::layoutCells() {
    container_->setPosition(0, offset_);
    const float viewH = contentSize().height;
    std::vector<int> wanted;
    float top = total_;
    for (int i = 0; i < numberOfCells(); ++i) {
        const float bottom = top - heights_[i];
        if (top + offset_ > 0 && bottom + offset_ < viewH)
            wanted.push_back(i);
        top = bottom;
    }
    // Cells out of sight are recycled before new ones are requested, so the source can reuse them
    // within this same pass.
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (std::find(wanted.begin(), wanted.end(), it->first) == wanted.end()) {
            it->second->retain();
            container_->removeChild(it->second, true);
            free_.push_back(it->second);
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    for (int i : wanted) {
        // A cell already shown needs no new position: it is placed relative to the container,
        // which alone moves with the offset.
        if (shown_.count(i) || !source_)
            continue;
        TableViewCell* cell = source_->cellAtIndex(this, i);
        // The place stays empty, and the source is asked again at the next layout while the cell
        // is in sight.
        if (!cell)
            continue;
        cell->setIndex(i);
        cell->setAnchorPoint({0, 0});
        cell->setPosition(0, cellTop(i) - heights_[i]);
        container_->addChild(cell);
        shown_[i] = cell;
    }
}

// Tests each cell's own width, so a point beside a narrow cell gives -1.
int TableView::cellIndexAt(Vec2 local) const {
    if (local.x < 0 || local.x > contentSize().width)
        return -1;
    for (int i = 0; i < numberOfCells(); ++i)
        if (cellRect(i).contains(local))
            return i;
    return -1;
}

bool TableView::containsWorldPoint(Vec2 location) const {
    // A transform without an inverse, such as a scale of 0, has no local point to test.
    if (!isVisibleInTree() || !nodeToWorldTransform().invertible())
        return false;
    const Vec2 local = convertToNodeSpace(location);
    return Rect(0, 0, contentSize().width, contentSize().height).contains(local);
}

bool TableView::onTouchBegan(Touch& t) {
    if (!containsWorldPoint(t.location))
        return false;
    dragging_ = false;
    return true;
}

bool TableView::onScroll(Vec2 location, float dy) {
    if (!containsWorldPoint(location))
        return false;
    // The same step a drag from `location` to dy above it takes once past the tap threshold,
    // so the wheel and the finger agree on distance, ends and redraw.
    const Vec2 from = convertToNodeSpace(location);
    const Vec2 to = convertToNodeSpace({location.x, location.y + dy});
    setContentOffset(offset_ + (to.y - from.y));
    return true;
}

void TableView::onTouchMoved(Touch& t) {
    const Vec2 from = convertToNodeSpace(t.previousLocation);
    const Vec2 to = convertToNodeSpace(t.location);
    if (!dragging_) {
        const Vec2 start = convertToNodeSpace(t.startLocation);
        // Measured from the start of the touch, not the last move. Moves to 6 and then 12 begin a
        // drag at 12, which scrolls by the last 6 only. Once begun it stays a drag, even if the
        // finger returns.
        if (std::hypot(to.x - start.x, to.y - start.y) < kDragThreshold)
            return;
        dragging_ = true;
    }
    setContentOffset(offset_ + (to.y - from.y));
}

void TableView::onTouchEnded(Touch& t) {
    if (dragging_) {
        dragging_ = false;
        return;
    }
    const int index = cellIndexAt(convertToNodeSpace(t.location));
    if (index < 0 || !delegate_)
        return;
    if (TableViewCell* cell = cellAtIndex(index)) {
        // The delegate may drop the table from its parent while handling the tap; this reference
        // keeps it alive until the call returns.
        RefPtr<TableView> keep(this);
        delegate_->cellTouched(this, cell);
    }
}

}  // namespace engine
