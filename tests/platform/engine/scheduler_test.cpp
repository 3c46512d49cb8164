/*
 * Drives node timers, per-frame updates, moves and the main queue through steps of engine time and
 * checks how often and when callbacks run. Each test builds a Harness, puts a node on a running
 * scene, schedules work on it and then steps with frame() or advance(), one sixtieth of a second
 * per frame, so the expected counts are exact. Callbacks record into locals or node members, which
 * are read once time has been stepped.
 */
#include <gtest/gtest.h>

#include "engine/action.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/main_queue.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/testing.h"

using engine::Node;
using engine::testing::Harness;

namespace {
// A running scene with one node to own timers.
Node* runningNode() {
    auto* scene = engine::Scene::create();
    Node* n = Node::create();
    scene->addChild(n);
    engine::Director::shared().runWithScene(scene);
    return n;
}
}  // namespace

TEST(EngineScheduler, RepeatCountAndFirstDelay) {
    struct Case {
        float interval;
        unsigned repeat;
        float delay;
        double runFor;
        int expectedFires;
        double expectedFirstAt;
    };
    const Case cases[] = {
        {1.0f, 0, 0, 5, 1, 1.0},           // once, after one interval
        {1.0f, 2, 0, 10, 3, 1.0},          // repeat + 1 fires in all
        {1.0f, 32767, 0.1f, 3.2, 4, 0.1},  // 0.1, 1.1, 2.1, 3.1
        {0.5f, engine::kRepeatForever, 0, 3, 6, 0.5},
        {0.0f, engine::kRepeatForever, 0, 0.5, 30, 1.0 / 60},  // every frame
    };
    for (const auto& c : cases) {
        Harness h;
        Node* n = runningNode();
        int fires = 0;
        // The first fire is measured from this start, so the test does not depend on the clock's
        // absolute value; firstAt stays -1 if nothing fires and then fails the check below.
        double firstAt = -1, start = engine::Clock::shared().now();
        n->schedule(
            [&](float) {
                if (fires++ == 0)
                    firstAt = engine::Clock::shared().now() - start;
            },
            "t", c.interval, c.repeat, c.delay);
        h.advance(c.runFor);
        EXPECT_EQ(fires, c.expectedFires) << "interval " << c.interval << " repeat " << c.repeat;
        EXPECT_NEAR(firstAt, c.expectedFirstAt, 1e-3) << "interval " << c.interval;
    }
}

TEST(EngineScheduler, OneShotReschedulingAndUnschedule) {
    Harness h;
    Node* n = runningNode();
    int a = 0, b = 0;
    n->scheduleOnce([&](float) { ++a; }, "a", 2.0f);
    n->scheduleOnce([&](float) { ++b; }, "b", 1.0f);
    h.advance(0.5);
    n->scheduleOnce([&](float) { a += 10; }, "a", 1.0f);  // same key: replaces
    n->unschedule("b");
    // Time reaches 3.5 s here. Had the first timer under "a" survived, it would have fired at 2 s
    // and made a 11; its replacement fires once, at 1.5 s.
    h.advance(3);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(n->timerCount(), 0u);
}

TEST(EngineScheduler, WorkQueuedDuringATickWaitsForTheNextTick) {
    Harness h;
    Node* n = runningNode();
    std::vector<std::string> order;
    n->scheduleOnce(
        [&](float) {
            order.push_back("outer");
            // Scheduled before the post yet expected after it: the next tick drains the main queue
            // before it runs timers.
            n->scheduleOnce([&](float) { order.push_back("inner-timer"); }, "inner", 0);
            engine::MainQueue::shared().post([&] { order.push_back("posted"); });
        },
        "outer", 0);
    h.frame();
    EXPECT_EQ(order, std::vector<std::string>{"outer"});
    h.frame();
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "posted", "inner-timer"}));
}

TEST(EngineScheduler, TimersAndActionsPauseOffStageAndCleanupEndsThem) {
    Harness h;
    Node* n = runningNode();
    int fires = 0;
    n->schedule([&](float) { ++fires; }, "tick", 0.1f);
    n->runAction(engine::MoveBy::create(1.0f, {100, 0}));
    h.advance(0.5);
    EXPECT_EQ(fires, 5);
    EXPECT_NEAR(n->positionX(), 50, 0.01);

    // Holds a reference of the test's own, because n is still used after it leaves its parent,
    // here and in the cleanup below.
    engine::RefPtr<Node> keep(n);
    Node* parent = n->parent();
    n->removeFromParent(false);  // off stage, kept: nothing moves
    h.advance(1);
    EXPECT_EQ(fires, 5);
    parent->addChild(n);  // back on stage: carries on
    // Half of the one-second move was left, so another 0.5 s brings x from 50 to 100 and the 0.1 s
    // timer from 5 fires to 10.
    h.advance(0.5);
    EXPECT_EQ(fires, 10);
    EXPECT_NEAR(n->positionX(), 100, 0.01);

    n->runAction(engine::MoveBy::create(1.0f, {100, 0}));
    n->removeFromParent(true);  // cleanup: both gone for good
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    EXPECT_EQ(n->timerCount(), 0u);
    parent->addChild(n);
    h.advance(1);
    EXPECT_EQ(fires, 10);
    EXPECT_NEAR(n->positionX(), 100, 0.01);
}

TEST(EngineScheduler, PerFrameUpdateRunsEveryTickWhileOnStage) {
    struct Counter : Node {
        int updates = 0;
        float total = 0;
        void update(float dt) override {
            ++updates;
            total += dt;
        }
    };
    Harness h;
    auto* scene = engine::Scene::create();
    // new hands over one reference; autorelease leaves it for the pool to drop, and the scene
    // becomes the owner through addChild.
    auto* c = new Counter;
    c->autorelease();
    scene->addChild(c);
    engine::Director::shared().runWithScene(scene);
    c->scheduleUpdate();
    h.advance(1.0);
    EXPECT_EQ(c->updates, 60);
    EXPECT_NEAR(c->total, 1.0, 1e-4);
}

TEST(EngineScheduler, DestroyedTargetsNeverRun) {
    Harness h;
    Node* n = runningNode();
    h.frame();  // the pool lets go of the factory's reference: the scene owns n alone
    bool ran = false;
    engine::WeakRef<Node> weak(n);
    n->scheduleOnce([&ran](float) { ran = true; }, "late", 1.0f);
    // Captures the weak reference by value; a captured raw pointer could not tell that the node is
    // gone when the queue runs.
    engine::MainQueue::shared().post([weak, &ran] {
        if (weak)
            ran = true;
    });
    n->removeFromParent();  // the last owner lets go: destroyed
    EXPECT_FALSE(weak);
    h.advance(2);
    EXPECT_FALSE(ran);
}
