/*
 * Sends touches and the back key through the director and checks which items and listeners react.
 * Buttons append their name to a log, so its contents and order show who took each touch. Most
 * steps use the harness for a whole tap; where press, move and release must be told apart, the
 * tests call the director directly. The harness is created first in each test, before any node or
 * scene.
 */
#include <gtest/gtest.h>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/testing.h"

using namespace engine;
using engine::testing::Harness;

namespace {
Node* box(float w, float h) {
    Node* n = Node::create();
    n->setContentSize({w, h});
    return n;
}

// The log is captured by reference and must outlive the item, while the name is copied into the
// callback. One box each serves as the normal, selected and disabled picture.
MenuItemSprite* button(std::vector<std::string>& log, const std::string& name, Vec2 at) {
    auto* item = MenuItemSprite::create(box(100, 50), box(100, 50), box(100, 50),
                                        [&log, name](Ref*) { log.push_back(name); });
    item->setPosition(at);
    return item;
}

// Puts the layer into a scene and makes that scene the running one, so that touches and keys sent
// to the director can reach what the test adds to the layer.
Layer* runLayer() {
    auto* scene = Scene::create();
    auto* layer = Layer::create();
    scene->addChild(layer);
    Director::shared().runWithScene(scene);
    return layer;
}
}  // namespace

TEST(EngineInput, MenuFiresOnReleaseInsideOnlyWhileEnabledAndVisible) {
    Harness h;
    std::vector<std::string> log;
    Layer* layer = runLayer();
    auto* item = button(log, "ok", {200, 300});
    auto* menu = Menu::createWith(item);
    layer->addChild(menu, 1);
    auto& d = Director::shared();

    d.touchBegan({200, 300});
    EXPECT_TRUE(item->isSelected()) << "highlights when the touch begins inside";
    EXPECT_TRUE(log.empty()) << "nothing fires on the press";
    d.touchEnded({200, 300});
    EXPECT_EQ(log, std::vector<std::string>{"ok"});
    EXPECT_FALSE(item->isSelected());

    d.touchBegan({200, 300});
    // The item is 100 wide, so a move of 200 to the right leaves it: the highlight goes and the
    // release must not fire.
    d.touchMoved({400, 300});
    EXPECT_FALSE(item->isSelected());
    d.touchEnded({400, 300});
    EXPECT_EQ(log.size(), 1u) << "released outside: nothing";

    d.touchBegan({400, 300});
    d.touchMoved({200, 300});
    d.touchEnded({200, 300});
    EXPECT_EQ(log.size(), 1u) << "began outside: nothing";

    // set(true) applies the obstacle and set(false) lifts it, which is why the lambdas pass the
    // negated flag on.
    struct Case {
        const char* what;
        std::function<void(bool)> set;
    };
    const Case blockers[] = {
        {"menu disabled", [&](bool on) { menu->setEnabled(!on); }},
        {"item disabled", [&](bool on) { item->setEnabled(!on); }},
        {"menu hidden", [&](bool on) { menu->setVisible(!on); }},
        {"item hidden", [&](bool on) { item->setVisible(!on); }},
        {"ancestor hidden", [&](bool on) { layer->setVisible(!on); }},
    };
    for (const auto& b : blockers) {
        b.set(true);
        h.tap({200, 300});
        EXPECT_EQ(log.size(), 1u) << b.what;
        // Lifted before the next round, so each obstacle is tested alone.
        b.set(false);
    }
    // The same tap fires again, which shows that the obstacles caused the silence and not a broken
    // item.
    h.tap({200, 300});
    EXPECT_EQ(log.size(), 2u);
}

TEST(EngineInput, FrontMostTakesTheTouchAndSwallowingStopsIt) {
    Harness h;
    std::vector<std::string> log;
    Layer* layer = runLayer();
    layer->addChild(Menu::createWith(button(log, "back", {200, 300})), 1);
    // The items are 100 wide and only 20 apart, so they overlap; the higher z-order of this menu
    // decides who gets the tap.
    layer->addChild(Menu::createWith(button(log, "front", {220, 300})), 2);
    h.tap({210, 300});  // both items under the point
    EXPECT_EQ(log, std::vector<std::string>{"front"});

    // A non-swallowing listener in front sees the touch and lets it through.
    Node* watcher = box(640, 1280);
    // Covers both menus and lies in front of them, so its listener is asked first.
    layer->addChild(watcher, 5);
    auto* peek = TouchListener::create();
    int peeks = 0;
    peek->onBegan = [&](Touch&) {
        ++peeks;
        return true;
    };
    EventDispatcher::shared().addTouchListener(peek, watcher);
    h.tap({210, 300});
    EXPECT_EQ(peeks, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"front", "front"}));

    peek->swallowTouches = true;
    h.tap({210, 300});
    EXPECT_EQ(peeks, 2);
    // The size stays at 2 while peeks rises to 2: the watcher got the tap and the menu behind it
    // did not.
    EXPECT_EQ(log.size(), 2u) << "a swallowing listener in front keeps the touch";

    // A listener that declines the touch (returns false) does not swallow it.
    peek->onBegan = [&](Touch&) { return false; };
    h.tap({210, 300});
    EXPECT_EQ(log.size(), 3u);
}

TEST(EngineInput, AModalNodeKeepsTouchesFromEverythingButItsOwnAndOverModalListeners) {
    Harness h;
    std::vector<std::string> log;
    Layer* layer = runLayer();
    layer->addChild(Menu::createWith(button(log, "behind", {200, 300})), 1);
    auto* bar = Menu::createWith(button(log, "bar", {200, 100}));
    // Lets this menu take touches although the dialog is modal and lies in front of it.
    bar->setOverModal(true);
    layer->addChild(bar, 2);
    // In front of the dialog, yet not part of it.
    layer->addChild(Menu::createWith(button(log, "front", {500, 300})), 9);

    Node* dialog = box(640, 1280);
    layer->addChild(dialog, 5);
    EventDispatcher::shared().addTouchListener(TouchListener::createModal(), dialog);
    dialog->addChild(Menu::createWith(button(log, "own", {200, 600})));
    // A second modal node behind the front-most one holds nothing.
    Node* older = box(640, 1280);
    layer->addChild(older, 4);
    EventDispatcher::shared().addTouchListener(TouchListener::createModal(), older);
    older->addChild(Menu::createWith(button(log, "older", {400, 600})));

    // The points hit "behind", "front", "older" and, last, no button at all.
    for (Vec2 p : {Vec2{200, 300}, Vec2{500, 300}, Vec2{400, 600}, Vec2{10, 10}}) h.tap(p);
    EXPECT_TRUE(log.empty()) << "behind, in front and on the older dialog: nothing";
    h.tap({200, 600});
    h.tap({200, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"own", "bar"}));

    // A touch that began under the modal node is not handed on when it moves or ends.
    Director::shared().touchBegan({200, 300});
    // The dialog goes away between press and release. The release lands on "behind", which never
    // saw the press and so must not fire.
    dialog->removeFromParent();
    Director::shared().touchEnded({200, 300});
    EXPECT_EQ(log.size(), 2u);

    // With the last modal node gone, the ordinary menus work again.
    older->removeFromParent();
    for (Vec2 p : {Vec2{200, 300}, Vec2{500, 300}}) h.tap(p);
    EXPECT_EQ(log, (std::vector<std::string>{"own", "bar", "behind", "front"}))
        << "gone with its node";
}

TEST(EngineInput, AnItemNamesTheFileOfItsNormalPictureWhateverSpriteDrawsIt) {
    Harness h;
    struct Case {
        Node* normal;
        std::string file;
    };
    // A plain box has no picture file, so its name is empty. The toggle must report the name of
    // the item it shows.
    for (const Case& c : {Case{Sprite::create("button_yes_off.png"), "button_yes_off.png"},
                          Case{Scale9Sprite::create("balloon_center.png"), "balloon_center.png"},
                          Case{box(10, 10), ""}}) {
        auto* item = MenuItemSprite::create(c.normal, nullptr);
        EXPECT_EQ(item->normalImageFile(), c.file);
        EXPECT_EQ(MenuItemToggle::create({item})->normalImageFile(), c.file);
    }
}

TEST(EngineInput, ToggleAdvancesOnEachActivation) {
    Harness h;
    Layer* layer = runLayer();
    std::vector<int> indices;
    std::vector<std::string> unused;
    auto* toggle = MenuItemToggle::create(
        {button(unused, "on", {}), button(unused, "off", {})}, [&](Ref* sender) {
            indices.push_back(static_cast<MenuItemToggle*>(sender)->selectedIndex());
        });
    toggle->setPosition(100, 100);
    layer->addChild(Menu::createWith(toggle));
    for (int i = 0; i < 3; ++i) h.tap({100, 100});
    // The index starts at 0 and has already moved on when the callback runs, so three taps on two
    // items report 1, 0, 1.
    EXPECT_EQ(indices, (std::vector<int>{1, 0, 1}));
    EXPECT_TRUE(unused.empty()) << "the toggle's own callback runs, not its items'";
}

TEST(EngineInput, BackKeyReachesKeyListenersOfTheRunningScene) {
    Harness h;
    Layer* layer = runLayer();
    auto* keys = KeyListener::create();
    std::vector<KeyCode> released;
    keys->onReleased = [&](KeyCode k) { released.push_back(k); };
    EventDispatcher::shared().addKeyListener(keys, layer);
    h.back();
    EXPECT_EQ(released, std::vector<KeyCode>{KeyCode::Back});
}

TEST(EngineInput, LayerWithMenuTapAdvanceSeesCallbackAndActionResult) {
    Harness h;
    Layer* layer = runLayer();
    Node* target = box(10, 10);
    layer->addChild(target);
    int taps = 0;
    auto* item = MenuItemSprite::create(box(120, 60), box(120, 60), nullptr, [&](Ref*) {
        ++taps;
        target->runAction(MoveTo::create(0.5f, {300, 400}));
    });
    item->setPosition(320, 200);
    layer->addChild(Menu::createWith(item), 1);
    // The tap itself also runs one frame, which the position check below has to include.
    ASSERT_TRUE(h.tapNode(item));
    EXPECT_EQ(taps, 1);
    h.advance(0.25);  // plus the frame that followed the tap
    // The move has run for 0.25 + 1/60 s, about 0.267 of its 0.5 s, so x is near 300 * 0.533 =
    // 160.
    EXPECT_NEAR(target->positionX(), 300 * (0.25 + 1.0 / 60) / 0.5, 0.5);
    // Goes past the end of the move, which must stop exactly on its target and not overshoot.
    h.advance(0.5);
    EXPECT_EQ(target->position(), Vec2(300, 400));
}

TEST(EngineInput, AnItemScaledToNothingTakesNoTouch) {
    Harness h;
    std::vector<std::string> log;
    Layer* layer = runLayer();
    auto* board = Node::create();
    board->setScale(0);  // a dialog that has not grown in yet
    layer->addChild(board);
    board->addChild(Menu::createWith(button(log, "close", {200, 300})));
    // At scale 0 the whole board shrinks to its origin, so that point is tapped as well as the
    // button's usual place.
    h.tap({0, 0});
    h.tap({200, 300});
    EXPECT_TRUE(log.empty());
    board->setScale(1);
    h.tap({200, 300});
    EXPECT_EQ(log, std::vector<std::string>{"close"});
}
