/*
 * Checks that an open dialog keeps touches from the buttons beneath it while its own buttons and
 * the menu bar still hear theirs. One scene goes through the whole life of a dialog: growing in,
 * open, shrinking and gone. Taps are counted separately for buttons beneath and buttons on the
 * board.
 */
#include "app/common_dialog.h"

#include <gtest/gtest.h>

#include "app/menu_layer.h"
#include "app/scene_frame.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "engine/testing.h"

namespace {
// The callback holds a reference to the counter, so the counter must outlive every tap on the
// item.
engine::MenuItemImage* button(const char* picture, int& taps, engine::Vec2 at) {
    auto* item = engine::MenuItemImage::create(picture, picture, [&taps](engine::Ref*) { ++taps; });
    item->setPosition(at);
    return item;
}
}  // namespace

TEST(AppCommonDialog, HoldsEveryTouchButItsButtonsAndTheBarsUntilItIsGone) {
    engine::testing::Harness h;
    auto* scene = engine::Layer::create();
    auto* bar = app::MenuLayer::createWithParam(5);
    scene->addChild(bar, 7);
    int beneath = 0, own = 0;
    // Under the board and beside it.
    scene->addChild(engine::Menu::createWith(button("button_rest_off.png", beneath, {320, 620}),
                                             button("button_attend_off.png", beneath, {60, 300})),
                    5);
    engine::Director::shared().runWithScene(app::sceneWith(scene));
    h.frame();

    const app::DialogParts dialog = app::openDialog(scene, 8, 4);
    auto* menu = engine::Menu::createWith(button("button_close_off.png", own, {100, 100}));
    // Puts the menu at the board's origin, so the button's position counts from there.
    menu->setPosition(0, 0);
    dialog.board->addChild(menu);
    // With the flag cleared, a tap on the bar ends in a log line instead of a scene change, which
    // would take the dialog away.
    bar->setTouchFlag(false);
    h.advance(0.2);  // still at scale 0: nothing beneath may slip through meanwhile
    h.tap({320, 620});
    h.advance(1.0);
    h.tap({320, 620});
    h.tap({60, 300});
    EXPECT_EQ(beneath, 0);
    ASSERT_TRUE(h.tapNode(h.findMenuItem("button_close_off.png")));
    EXPECT_EQ(own, 1);
    ASSERT_TRUE(h.tapNode(h.findMenuItem("button_menu/button_menu_01_off.png")));
    EXPECT_TRUE(h.logged("touchFlag でダメ")) << "the bar hears its taps and keeps its flag";

    app::closeDialog(dialog.layer, nullptr);
    h.advance(0.3);
    h.tap({60, 300});
    EXPECT_EQ(beneath, 0) << "held while it shrinks";
    // 0.6 s after closing, the shrinking is over and the same tap gets through.
    h.advance(0.3);
    h.tap({60, 300});
    EXPECT_EQ(beneath, 1);
}
