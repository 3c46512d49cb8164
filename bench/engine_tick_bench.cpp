// One director tick of a busy scene: 500 nodes, 100 running actions, 50 timers.
#include <benchmark/benchmark.h>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "engine/testing.h"

namespace {
// Scene building stays outside the timed loop, so the figure covers ticks alone.
void BM_TickBusyScene(benchmark::State& state) {
    engine::testing::Harness h;
    auto* scene = engine::Scene::create();
    auto* layer = engine::Layer::create();
    scene->addChild(layer);
    int fired = 0;
    for (int i = 0; i < 500; ++i) {
        auto* n = engine::Node::create();
        n->setPosition(static_cast<float>(i % 640), static_cast<float>(i));
        // The z order cycles through 0 to 6, so children arrive out of drawing order: node 7 gets
        // z 0 after node 6 got z 6.
        layer->addChild(n, i % 7, i);
        // The two moves cancel out, so a node is back at its start every two seconds, however many
        // iterations run.
        if (i < 100)
            n->runAction(engine::RepeatForever::create(engine::Sequence::create(
                engine::MoveBy::create(1.0f, {10, 0}), engine::MoveBy::create(1.0f, {-10, 0}))));
        else if (i < 150)
            n->schedule([&fired](float) { ++fired; }, "timer", 0.5f);
    }
    engine::Director::shared().runWithScene(scene);
    // A half-second timer comes due about once in 30 of these ticks.
    for (auto _ : state) engine::Director::shared().tick(1.0f / 60);
    benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_TickBusyScene)->Unit(benchmark::kMicrosecond);
}  // namespace
