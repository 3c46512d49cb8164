/*
 * Checks that a foreground announcement calls only listeners whose node is running at that moment.
 * Three nodes are set up: one on stage, one never added, and one removed and released.
 */
#include "app/foreground.h"

#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/scene.h"
#include "engine/testing.h"

TEST(AppForeground, OnlyListenersOnRunningNodesHear) {
    engine::testing::Harness h;
    auto* scene = engine::Scene::create();
    auto* running = engine::Layer::create();
    scene->addChild(running);
    engine::Director::shared().runWithScene(scene);
    h.frame();

    int heard = 0, offStage = 0, gone = 0;
    app::Foreground::listen(running, [&] { ++heard; });
    // The reference keeps this layer alive, so its silence comes from being off stage and not from
    // being destroyed.
    engine::RefPtr<engine::Layer> loose(engine::Layer::create());
    app::Foreground::listen(loose.get(), [&] { ++offStage; });
    {
        auto* leaving = engine::Layer::create();
        running->addChild(leaving);
        app::Foreground::listen(leaving, [&] { ++gone; });
        leaving->removeFromParent();
        h.frame();  // the pool lets it go
    }
    app::Foreground::announce();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(offStage, 0);
    EXPECT_EQ(gone, 0);
}
