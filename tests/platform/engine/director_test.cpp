/*
 * Drives the shared Director through a Harness and checks when scenes enter, exit and are
 * destroyed. Replacing a scene or ending the app is only a request, carried out by the next frame,
 * so the tests call frame() before looking at the outcome. A plain replacement destroys the old
 * scene before the new one enters, while a cross-fade keeps the old one alive until the fade ends.
 */
#include "engine/director.h"

#include <gtest/gtest.h>

#include "engine/clock.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "engine/testing.h"

using namespace engine;
using engine::testing::Harness;

namespace {
struct TrackedScene : Scene {
    explicit TrackedScene(std::vector<std::string>* log, std::string name)
        : log_(log), name_(std::move(name)) {}
    ~TrackedScene() override { log_->push_back(name_ + " destroyed"); }
    // Logs after the base class has entered, and onExit logs before the base class exits, so both
    // lines are written while the scene is still entered.
    void onEnter() override {
        Scene::onEnter();
        log_->push_back(name_ + " enter");
    }
    void onExit() override {
        log_->push_back(name_ + " exit");
        Scene::onExit();
    }
    // Not owned. The destructor writes to it too, so the vector must outlive the scene.
    std::vector<std::string>* log_;
    std::string name_;
};

// The tests keep no reference of their own, so "destroyed" in the log marks the moment the engine
// let go of the scene.
Scene* tracked(std::vector<std::string>* log, const std::string& name) {
    return autoreleased(new TrackedScene(log, name));
}
}  // namespace

TEST(EngineDirector, ReplacementDestroysTheOldSceneAfterTheNewOneEnters) {
    std::vector<std::string> log;  // outlives the harness, which destroys the last scene
    Harness h;
    Director::shared().runWithScene(tracked(&log, "A"));
    h.frame();
    Director::shared().replaceScene(tracked(&log, "B"));
    EXPECT_EQ(log.back(), "A enter") << "replacement waits for the next tick";
    h.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"A enter", "A exit", "A destroyed", "B enter"}));
}

TEST(EngineDirector, CrossFadeKeepsBothUntilItEndsAndIgnoresTouches) {
    std::vector<std::string> log;  // outlives the harness, which destroys the last scene
    Harness h;
    Director::shared().runWithScene(tracked(&log, "A"));
    h.frame();
    auto* b = tracked(&log, "B");
    auto* layer = Layer::create();
    b->addChild(layer);
    int taps = 0;
    auto* sized = Node::create();
    // The empty node gives the menu item its touch area; with the anchor at 0,0 the tap at (100,
    // 100) falls inside it.
    sized->setContentSize({640, 1280});
    auto* item = MenuItemSprite::create(sized, nullptr, nullptr, [&](Ref*) { ++taps; });
    item->setAnchorPoint({0, 0});
    layer->addChild(Menu::createWith(item));
    Director::shared().replaceScene(b, 1.0f);
    h.frame();
    EXPECT_TRUE(Director::shared().isInTransition());
    EXPECT_EQ(Director::shared().runningScene(), b) << "finders see the incoming scene";
    h.tap({100, 100});
    EXPECT_EQ(taps, 0) << "touches are ignored during the cross-fade";
    EXPECT_EQ(std::count(log.begin(), log.end(), "A destroyed"), 0);
    h.advance(1.0);
    EXPECT_FALSE(Director::shared().isInTransition());
    EXPECT_EQ(std::count(log.begin(), log.end(), "A destroyed"), 1);
    // The same tap now counts, which proves that the earlier zero came from the transition and not
    // from a tap that missed the item.
    h.tap({100, 100});
    EXPECT_EQ(taps, 1);
}

TEST(EngineDirector, EndTearsDownAndStoppedLoopFreezesTime) {
    std::vector<std::string> log;  // outlives the harness, which destroys the last scene
    Harness h;
    Director::shared().runWithScene(tracked(&log, "A"));
    h.frame();
    const double before = Clock::shared().now();
    Director::shared().stopAnimation();
    h.advance(1.0);
    EXPECT_DOUBLE_EQ(Clock::shared().now(), before);
    // Restarted first, so that the frame after end() runs and can tear the scene down.
    Director::shared().startAnimation();
    Director::shared().end();
    h.frame();
    EXPECT_TRUE(Director::shared().isEnded());
    EXPECT_EQ(log.back(), "A destroyed");
    EXPECT_EQ(Director::shared().runningScene(), nullptr);
}

TEST(EngineDirector, EndingTheAppFlushesPendingStoreWrites) {
    Harness h;
    Director::shared().runWithScene(Scene::create());
    Store::shared().setInt("Key_Point_Bone", 7);
    // Makes sure there is a write to flush; without it the last check could pass with nothing
    // done.
    ASSERT_TRUE(Store::shared().hasPendingWrites());
    Director::shared().end();
    h.frame();
    EXPECT_FALSE(Store::shared().hasPendingWrites());
}
