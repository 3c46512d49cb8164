/*
 * Checks the timing and the results of actions run on nodes of a live scene. Each case creates a
 * Harness, puts a node on stage, starts actions on it and moves the clock with advance, then
 * compares the node's properties with values worked out by hand. Nothing waits in real time, so
 * the instants are chosen to fall inside a step or well past its end.
 */
#include "engine/action.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/testing.h"

using namespace engine;
using engine::testing::Harness;

namespace {
// Actions need a running scene to progress, so the node is placed in a new one which the director
// then runs. The same node is returned so that creation and staging fit in one expression.
Node* onStage(Node* n) {
    auto* scene = Scene::create();
    scene->addChild(n);
    Director::shared().runWithScene(scene);
    return n;
}
}  // namespace

TEST(EngineAction, EasingsAtChosenInstants) {
    struct Case {
        const char* name;
        std::function<ActionInterval*(ActionInterval*)> wrap;
        std::function<double(double)> expected;
    };
    // Shared by both back curves, which leave the range 0 to 1 on the way. Back-in at t = 0.5
    // gives 0.25 * (2.70158 * 0.5 - 1.70158), about -0.088.
    const double s = 1.70158;
    const Case cases[] = {
        {"ease-in 2", [](ActionInterval* a) { return EaseIn::create(a, 2); },
         [](double t) { return t * t; }},
        {"ease-out 2", [](ActionInterval* a) { return EaseOut::create(a, 2); },
         [](double t) { return std::sqrt(t); }},
        {"back-in", [](ActionInterval* a) { return EaseBackIn::create(a); },
         [s](double t) { return t * t * ((s + 1) * t - s); }},
        {"back-out", [](ActionInterval* a) { return EaseBackOut::create(a); },
         [s](double t) {
             const double u = t - 1;
             return u * u * ((s + 1) * u + s) + 1;
         }},
        {"back-out of ease-out 1",
         [](ActionInterval* a) { return EaseBackOut::create(EaseOut::create(a, 1)); },
         [s](double t) {
             // An ease-out of rate 1 leaves time unchanged, so the nested easing must match the
             // plain back-out curve.
             const double u = t - 1;
             return u * u * ((s + 1) * u + s) + 1;
         }},
    };
    for (const auto& c : cases) {
        for (double t : {0.0, 0.25, 0.5, 0.8, 1.0}) {
            // Each instant gets its own harness and node, so its value comes from one advance
            // starting at zero.
            Harness h;
            Node* n = onStage(Node::create());
            // Scaling from 0 to 1 over one second makes the node's scale equal to the eased
            // progress itself.
            n->setScale(0);
            n->runAction(c.wrap(ScaleTo::create(1.0f, 1.0f)));
            h.advance(t);
            EXPECT_NEAR(n->scale(), c.expected(t), 1e-3) << c.name << " at " << t;
        }
    }
}

TEST(EngineAction, SequenceRunsStepsInOrderAndCallsAtTheirInstant) {
    Harness h;
    Node* n = onStage(Node::create());
    std::vector<std::pair<std::string, float>> calls;
    // Records a label with the node's x at the moment of the call. The label and node pointer are
    // copied into the callback because it runs after mark has returned.
    auto mark = [&](const char* what) {
        return CallFunc::create([&calls, what, n] { calls.push_back({what, n->positionX()}); });
    };
    // The move takes 0 to 1 s, the delay 1 to 1.5 s and the move back 1.5 to 2 s; the calls take
    // no time.
    n->runAction(Sequence::create(mark("start"), MoveTo::create(1.0f, {100, 0}), mark("moved"),
                                  DelayTime::create(0.5f), MoveBy::create(0.5f, {-50, 0}),
                                  mark("end")));
    h.advance(0.5);
    EXPECT_NEAR(n->positionX(), 50, 0.01);
    ASSERT_EQ(calls.size(), 1u);
    h.advance(0.75);  // t = 1.25: inside the delay
    EXPECT_NEAR(n->positionX(), 100, 0.01);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FLOAT_EQ(calls[1].second, 100);
    h.advance(0.5);  // t = 1.75: halfway back
    EXPECT_NEAR(n->positionX(), 75, 0.01);
    // This reaches t = 2.75, past the end at 2 s, so the last call has run and the finished
    // sequence has been removed.
    h.advance(1);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_NEAR(calls[2].second, 50, 0.01);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST(EngineAction, SpawnRepeatForeverBlinkAndFade) {
    Harness h;
    Node* n = onStage(Node::create());
    n->setOpacity(0);
    // The two parts run side by side with their own lengths: after 1 s the fade is complete and
    // the move is halfway, at 10 of 20.
    n->runAction(Spawn::create(FadeIn::create(1.0f), MoveBy::create(2.0f, {0, 20})));
    h.advance(1.0);
    EXPECT_EQ(n->opacity(), 255);
    EXPECT_NEAR(n->positionY(), 10, 0.01);

    Node* blinker = Node::create();
    n->addChild(blinker);
    // Two blinks every 4 s, forever, as the title prompt does.
    blinker->runAction(RepeatForever::create(Blink::create(4.0f, 2)));
    std::vector<bool> seen;  // at 0.5 s, 1.5 s, ... 5.5 s
    h.advance(0.5);
    for (int i = 0; i < 6; ++i) {
        // Samples fall in the middle of each half, away from the moments of change. The last two,
        // at 4.5 and 5.5 s, belong to the second run of the 4 s blink.
        seen.push_back(blinker->isVisible());
        h.advance(1.0);
    }
    // Each half of a 2 s slice: hidden then shown.
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true, false, true}));
    // The clock stands at 6.5 s, in a hidden half, so the node would stay invisible if stopping
    // did not restore it.
    blinker->stopAllActions();
    EXPECT_TRUE(blinker->isVisible()) << "a stopped blink restores visibility";

    Node* counter = Node::create();
    n->addChild(counter);
    int calls = 0;
    counter->runAction(Repeat::create(
        Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++calls; })), 3));
    // Three rounds of 0.25 s end at 0.75 s; the remaining time shows that no fourth round starts.
    h.advance(2);
    EXPECT_EQ(calls, 3);
}

TEST(EngineAction, RemoveSelfAndCleanupStopActions) {
    Harness h;
    Node* n = onStage(Node::create());
    Node* child = Node::create();
    n->addChild(child);
    bool after = false;
    child->runAction(Sequence::create(DelayTime::create(0.5f), RemoveSelf::create(),
                                      CallFunc::create([&] { after = true; })));
    h.advance(1);
    EXPECT_EQ(n->childCount(), 0u);
    EXPECT_FALSE(after) << "cleanup on removal stops the rest of the sequence";
}

TEST(EngineAction, FrameAnimationShowsEachFrameInTurn) {
    Harness h;
    // The starting image is not one of the animation's frames, so a sprite left untouched would be
    // noticed.
    auto* s = Sprite::create("frame_0.png");
    onStage(s);
    Animation anim;
    for (int i = 1; i <= 3; ++i) anim.frames.push_back("frame_" + std::to_string(i) + ".png");
    anim.delayPerFrame = 0.1f;
    s->runAction(RepeatForever::create(Animate::create(anim)));
    std::vector<std::string> shown;
    // The first frame is shown from 0 to 0.1 s, so the first sample already sees the second, and
    // the third sample sees the wrap back to the first.
    for (int i = 0; i < 4; ++i) {
        h.advance(0.1);
        shown.push_back(s->textureFile());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"frame_2.png", "frame_3.png", "frame_1.png",
                                               "frame_2.png"}));
}
