#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/director.h"
#include "engine/scene.h"
#include "engine/table_view.h"
#include "engine/testing.h"
#include "host/channel.h"
#include "host/host_activity.h"

namespace collection::testing {

// A harness on the generated art with a fresh host that records calls.
class CollectionTest : public ::testing::Test {
  protected:
    template <typename T>
    T* run(engine::Scene* scene) {
        auto& director = engine::Director::shared();
        if (director.runningScene())
            director.replaceScene(scene);
        else
            director.runWithScene(scene);
        h.frame();
        return dynamic_cast<T*>(h.mainLayer());
    }

    // Taps a cell of a list: scrolls it into view, then taps the middle of its visible part.
    bool tapCell(engine::TableView* table, int index) {
        if (!table || index < 0 || index >= table->numberOfCells())
            return false;
        table->scrollToCell(index);
        h.frame();
        const engine::Rect cell = table->cellRect(index);
        const engine::Size view = table->viewSize();
        const float bottom = std::max(cell.origin.y, 0.0f);
        const float top = std::min(cell.origin.y + cell.size.height, view.height);
        if (top <= bottom)
            return false;
        h.tap(table->convertToWorldSpace(
            {cell.origin.x + cell.size.width * 0.5f, (bottom + top) * 0.5f}));
        return true;
    }

    // Opening a dialog: 0.3 s of waiting and 0.5 s of growing.
    void waitDialogOpen() { h.advance(0.85); }

    bool tapItem(const std::string& normalPicture) {
        return h.tapNode(h.findMenuItem(normalPicture));
    }

    engine::testing::Harness h;
};

}  // namespace collection::testing
