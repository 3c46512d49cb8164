/*
 * Runs the dog's programmes on a simulated clock and checks which skeletons exist, which are
 * visible, where they stand and how fast they move. A test creates a dog in a running scene,
 * queues the random draws that choose its next targets, then advances time past the timer that
 * uses them. Draws must be queued before that advance, or the targets are left to chance. Expected
 * positions are worked out from the visible size and the same tables that the rules tests check.
 */
#include "actors/chara.h"

#include <gtest/gtest.h>

#include "actors/chara_rules.h"
#include "engine/director.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/testing.h"
#include "spine/skeleton_animation.h"

using actors::Chara;
using engine::Vec2;
using engine::testing::Harness;
using spine::SkeletonAnimation;

namespace {

// Added to an advance so that a timer due exactly at its end has surely fired, whatever the
// rounding of the summed frames.
constexpr float kHalfFrame = Harness::kFrame / 2;

// The harness is declared as the first member, so it is built before the constructor body touches
// the director and is destroyed after the other members.
class ActorsChara : public ::testing::Test {
  protected:
    ActorsChara() {
        scene = engine::Scene::create();
        engine::Director::shared().runWithScene(scene);
        const engine::Size size = engine::Director::shared().visibleSize();
        W = size.width;
        H = size.height;
    }

    // The scene takes the dog into its tree, so tests keep a plain pointer and end a dog's life
    // with removeFromParent.
    Chara* make(int type, int direction = 1, int x = 320, int y = 455,
                actors::CharaType look = actors::CharaType::Pomuta) {
        auto* chara = Chara::create(look, type, direction, x, y);
        scene->addChild(chara, 3, 7);
        return chara;
    }
    // Random draws pick these table indices next.
    static void queue(std::initializer_list<uint32_t> values) {
        // Values come out in the order given. Where a programme draws both coordinates, x is drawn
        // before y, so {5, 2} means x entry 5 and y entry 2.
        for (auto v : values) engine::Random::shared().queue(v);
    }

    Harness h;
    engine::Scene* scene = nullptr;
    float W = 0, H = 0;
};

void expectNear(Vec2 actual, Vec2 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

TEST_F(ActorsChara, WalkerCreatedFacingRightShowsTheStandingSkeletonMirroredAtOnce) {
    // Direction -1 means facing right. The art is drawn facing left, so right is shown by a
    // horizontal scale of -1.
    auto* c = make(1, -1);
    EXPECT_TRUE(h.logged("name_anim:pomuta1"));
    EXPECT_EQ(c->getNameAnim2(), "pomuta1_2");
    auto* still = c->skeleton(1);
    auto* walker = c->skeleton(2);
    ASSERT_TRUE(still && walker);
    EXPECT_EQ(still->skeletonFile(), "chara/pomuta/pomuta1_2/pomuta1_2.json");
    EXPECT_EQ(still->atlasFile(), "chara/pomuta/pomuta1_2/pomuta1_2.atlas");
    EXPECT_EQ(still->animationName(), "pomuta1_2");
    EXPECT_TRUE(still->isLooping());
    EXPECT_TRUE(still->isVisible());
    EXPECT_EQ(still->scaleX(), -1);
    EXPECT_EQ(still->localZOrder(), 2);
    EXPECT_EQ(walker->animationName(), "pomuta1");
    EXPECT_FALSE(walker->isVisible());
    // The hidden walker is not mirrored yet: its scale is set when a walk begins, from the
    // direction of that walk.
    EXPECT_EQ(walker->scaleX(), 1);
    EXPECT_EQ(still->position(), Vec2(320, 455));
    // Movement runs in the per-frame update, which stays off while the dog stands. Only the walk
    // timer is waiting.
    EXPECT_FALSE(c->isUpdateScheduled());
    EXPECT_TRUE(c->isScheduled("charaAnimWalk"));
}

TEST_F(ActorsChara, WalkAlternatesWithStandingEveryThreeSeconds) {
    auto* c = make(1, 1, 200, 420);
    queue({5, 2});  // x 0.7, y 0.39: to the right
    h.advance(3.0 + kHalfFrame);
    auto* still = c->skeleton(1);
    auto* walker = c->skeleton(2);
    // Entry 5 is 0.2 + 0.5 = 0.7 and entry 2 is 0.35 + 0.04 = 0.39. At a width of 640 the target x
    // is 448, so the speed from 200 is 248 / 3, about 82.7 a second.
    const Vec2 target{0.7f * W, 0.39f * H};
    EXPECT_FALSE(still->isVisible());
    EXPECT_TRUE(walker->isVisible());
    expectNear(c->getVelocity(), (target - Vec2(200, 420)) * (1 / 3.0f), 1e-3f, "velocity");
    // Walking right shows the left-facing art mirrored.
    EXPECT_EQ(c->getDirection(), -1);
    // Both skeletons are turned, also the hidden one, so that the dog still faces the same way
    // when it stops.
    EXPECT_EQ(still->scaleX(), -1);
    EXPECT_EQ(walker->scaleX(), -1);
    EXPECT_TRUE(c->isUpdateScheduled());

    h.advance(3.0);
    EXPECT_FALSE(c->isUpdateScheduled());
    EXPECT_FALSE(walker->isVisible());
    EXPECT_TRUE(still->isVisible());
    // Movement is added up frame by frame, so the arrival is exact only to within a pixel.
    expectNear(walker->position(), target, 1.0f, "walker at the target");
    // The standing skeleton is moved to where the walk ended. Without this the dog would jump back
    // to its old place at the swap.
    EXPECT_EQ(still->position(), walker->position());
    EXPECT_EQ(c->getPos(), walker->position());
    EXPECT_EQ(c->getPosX(), walker->position().x);

    // Queued during the standing phase, because the next target is drawn when the next walk
    // starts.
    queue({0, 0});  // x 0.2: back to the left
    h.advance(3.0);
    EXPECT_TRUE(walker->isVisible());
    EXPECT_LT(c->getVelocity().x, 0);
    EXPECT_EQ(c->getDirection(), 1);
    EXPECT_EQ(walker->scaleX(), 1);
    EXPECT_EQ(still->scaleX(), 1);
}

TEST_F(ActorsChara, WalkStraightUpOrDownFacesLeft) {
    auto* c = make(1, -1, 320, 455);
    // The dog starts facing right, so the flip to 1 below shows that zero horizontal speed counts
    // as left and does not keep the old direction.
    queue({3, 0});  // x 0.5 of 640 is the start's x
    h.advance(3.0 + kHalfFrame);
    EXPECT_EQ(c->getVelocity().x, 0);
    EXPECT_EQ(c->getDirection(), 1);
    EXPECT_EQ(c->skeleton(1)->scaleX(), 1);
    EXPECT_EQ(c->skeleton(2)->scaleX(), 1);
}

TEST_F(ActorsChara, StillProgrammesKeepTheCreationPosition) {
    // Five seconds outlast the intro swaps at 1.5 and 2 seconds and several hand-overs of type 18,
    // so changing skeletons is shown not to move the dog.
    for (int type : {2, 3, 4, 5, 6, 7, 9, 11, 13, 14, 16, 18}) {
        auto* c = make(type, 1, 300, 400);
        h.advance(5.0);
        EXPECT_EQ(c->getPos(), Vec2(300, 400)) << type;
        EXPECT_EQ(c->getPosX(), 300) << type;
        EXPECT_EQ(c->getPosY(), 400) << type;
        EXPECT_FALSE(c->isUpdateScheduled()) << type;
        c->removeFromParent();
    }
    auto* walker = make(1, 1, 300, 400);
    // Just short of the first walk at 3 seconds, so even the walker must still be where it was
    // created.
    h.advance(2.9);
    EXPECT_EQ(walker->getPos(), Vec2(300, 400));
}

TEST_F(ActorsChara, SingleSkeletonProgrammes) {
    struct Case {
        int type;
        int direction;
        float scaleX;
    };
    // Only the touch reaction takes the direction; the others show the art as drawn.
    const Case cases[] = {{2, -1, -1}, {2, 1, 1}, {3, -1, 1}, {5, 1, 1},  {6, 1, 1},
                          {7, 1, 1},   {9, 1, 1}, {11, 1, 1}, {14, -1, 1}};
    for (const auto& k : cases) {
        auto* c = make(k.type, k.direction, 300, 400, actors::CharaType::Gyaru);
        ASSERT_EQ(c->childCount(), 1u) << k.type;
        // A lone skeleton sits under tag 2, the tag that also holds the main or moving skeleton of
        // other programmes.
        auto* s = c->skeleton(2);
        ASSERT_TRUE(s) << k.type;
        EXPECT_EQ(s->animationName(), "gyaru" + std::to_string(k.type));
        EXPECT_TRUE(s->isLooping());
        EXPECT_EQ(s->scaleX(), k.scaleX) << k.type;
        EXPECT_EQ(s->position(), Vec2(300, 400));
        // With no timer pending, nothing will replace or hide the looping skeleton later.
        EXPECT_EQ(c->timerCount(), 0u) << k.type;
        c->removeFromParent();
    }
}

TEST_F(ActorsChara, IntroProgrammesSwapTheOneShotForTheLoop) {
    struct Case {
        int type;
        float step;
    };
    // Each programme has its own intro length, which the dog reports as its step time.
    for (const auto& k : {Case{4, 1.5f}, Case{13, 2.0f}, Case{16, 2.0f}}) {
        auto* c = make(k.type, 1, 300, 400, actors::CharaType::Mother);
        EXPECT_EQ(c->getStepTime(), k.step);
        auto* intro = c->skeleton(1);
        auto* loop = c->skeleton(2);
        ASSERT_TRUE(intro && loop);
        EXPECT_EQ(intro->animationName(), "mother" + std::to_string(k.type));
        EXPECT_FALSE(intro->isLooping());
        EXPECT_EQ(loop->animationName(), "mother" + std::to_string(k.type) + "_2");
        EXPECT_TRUE(loop->isLooping());
        EXPECT_FALSE(loop->isVisible());
        // The swap is bracketed: for type 4 the checks fall at 1.45 and 1.55 seconds, on either
        // side of 1.5.
        h.advance(k.step - 0.05f);
        EXPECT_TRUE(c->skeleton(1));
        h.advance(0.1);
        // The intro is removed and not just hidden, so from here on a lookup of tag 1 gives null.
        EXPECT_FALSE(c->skeleton(1)) << k.type;
        EXPECT_TRUE(loop->isVisible());
        EXPECT_EQ(c->childCount(), 1u);
        c->removeFromParent();
    }
}

TEST_F(ActorsChara, RunnerCrossesBackAndForthSwappingSkeletons) {
    auto* c = make(8, 1, 320, 455);
    EXPECT_EQ(c->getStepTime(), 2.2f);
    EXPECT_TRUE(c->isUpdateScheduled());
    h.advance(0.5 + kHalfFrame);
    // The first run starts at 0.5 seconds and lasts only half a step, 1.1 seconds, at 2W / 2.2.
    // That covers one full width, so a dog starting in the middle ends well beyond the left edge.
    EXPECT_FLOAT_EQ(c->getVelocity().x, -2 * W / 2.2f);
    EXPECT_EQ(c->skeleton(2)->animationName(), "pomuta8");
    h.advance(1.1);
    EXPECT_EQ(c->skeleton(2)->animationName(), "pomuta8_2");
    // Later runs move at one width a second, to the right here and back to the left 2.2 seconds
    // later.
    EXPECT_FLOAT_EQ(c->getVelocity().x, W);
    EXPECT_EQ(c->childCount(), 1u);
    const float x = c->skeleton(2)->positionX();
    h.advance(2.2);
    EXPECT_EQ(c->skeleton(2)->animationName(), "pomuta8");
    EXPECT_FLOAT_EQ(c->getVelocity().x, -W);
    // The new skeleton takes over where the old one stopped, so a whole run adds 2.2 widths. The
    // tolerance is two frames of travel, about 21 pixels at a width of 640.
    EXPECT_NEAR(c->skeleton(2)->positionX(), x + 2.2f * W, 2 * W / 60);
    EXPECT_EQ(c->getVelocity().y, 0);
    EXPECT_EQ(c->getPosY(), 455);
    EXPECT_EQ(c->childCount(), 1u);
}

TEST_F(ActorsChara, RunnerWithoutItsSkeletonStillKeepsTime) {
    auto* c = make(8);
    h.advance(0.5 + kHalfFrame);
    // The run routine must cope with finding no skeleton under its tag: it builds no new one, but
    // still sets the speed and keeps the next run scheduled.
    c->removeChildByTag(2);
    h.advance(1.1);
    EXPECT_EQ(c->childCount(), 0u);
    EXPECT_FLOAT_EQ(c->getVelocity().x, W);
    EXPECT_TRUE(c->isScheduled("charaAnimRun2"));
}

TEST_F(ActorsChara, DrifterAimsAtTheMiddleEveryEightSeconds) {
    auto* c = make(10, 1, 320, 400);
    auto* drifter = c->skeleton(2);
    auto* cloud = c->skeleton(3);
    // The dog starts 200 above the creation height and the cloud 100 above it, so y 400 gives 600
    // and 500.
    EXPECT_EQ(drifter->position(), Vec2(320, 600));
    EXPECT_FALSE(drifter->isLooping());
    EXPECT_EQ(cloud->position(), Vec2(320, 500));
    EXPECT_EQ(cloud->localZOrder(), 3);
    EXPECT_EQ(cloud->animationName(), "pomuta10_2");
    h.advance(0.1 + kHalfFrame);
    // The first aim is taken after 0.1 seconds. Its velocity spreads the whole way to the target
    // over 8 seconds.
    expectNear(c->getVelocity(), (Vec2(0.5f * W, 0.4f * H) - Vec2(320, 600)) * (1 / 8.0f), 1e-3f,
               "aim");
    h.advance(8.0);
    expectNear(drifter->position(), {0.5f * W, 0.4f * H}, 1.0f, "reached the middle");
    // Only the skeleton under tag 2 is moved by the update; the cloud stays where it was put.
    EXPECT_EQ(cloud->position(), Vec2(320, 500));
    expectNear(c->getPos(), drifter->position(), 1e-3f, "_pos follows");
}

TEST_F(ActorsChara, HovererKeepsItsLiftInEveryAim) {
    auto* c = make(12, 1, 320, 400);
    auto* s = c->skeleton(2);
    // The lift is a share of the width, not the height: at a width of 640 it is 192, so the dog
    // starts at y 592.
    EXPECT_EQ(s->position(), Vec2(320, 400 + 0.3f * W));
    // Two pairs: entries 1 and 4 give (0.3, 0.43), entries 6 and 0 give (0.8, 0.35). The lift is
    // added to both heights.
    queue({1, 4, 6, 0});
    // Whole frames, so that each check falls on the frame on which the next aim is taken.
    h.advance(0.1);
    const Vec2 first{0.3f * W, 0.43f * H + 0.3f * W};
    // An aim lasts one second here, so the velocity equals the distance and needs no division.
    expectNear(c->getVelocity(), first - Vec2(320, 400 + 0.3f * W), 1e-2f, "first aim");
    h.advance(1.0);
    expectNear(s->position(), first, 0.5f, "reached the first target");
    const Vec2 second{0.8f * W, 0.35f * H + 0.3f * W};
    h.advance(1.0);
    expectNear(s->position(), second, 0.5f, "reached the second target");
    EXPECT_EQ(s->scaleX(), 1);
}

TEST_F(ActorsChara, LoopingPathRunsEveryHalfSecondAndRepeatsAfterEightyRuns) {
    auto* c = make(15, 1, 320, 400);
    auto* s = c->skeleton(2);
    EXPECT_EQ(c->skeleton(3)->position(), Vec2(320, 560));
    EXPECT_EQ(c->getCountSchedule(), 0);
    h.advance(0.1 + kHalfFrame);
    EXPECT_EQ(c->getCountSchedule(), 1);
    // The log shows the counter before it is raised, so the first run writes 0 while the getter
    // already gives 1.
    EXPECT_TRUE(h.logged("countSchedule:0"));
    std::vector<Vec2> reached;
    for (int run = 1; run <= 85; ++run) {
        h.advance(0.5);
        // The check comes half a second after a run took its aim, so at loop step 1 the dog has
        // reached point 0, the target of the first run.
        const Vec2 f = actors::loopPathPoint(run - 1);
        expectNear(s->position(), {W * f.x, H * f.y}, 1.5f, "on the path");
        reached.push_back(s->position());
    }
    // One run before the loop and 85 inside it. The counter goes on past 80, and only the path
    // repeats.
    EXPECT_EQ(c->getCountSchedule(), 86);
    expectNear(reached[80], reached[0], 1.5f, "repeats after 80 runs");
    EXPECT_EQ(c->skeleton(3)->position(), Vec2(320, 560));
}

TEST_F(ActorsChara, FlyerReplacesItsPlaceholderAndCrossesBothWays) {
    auto* c = make(17, 1, 320, 400, actors::CharaType::God);
    // A skeleton without an animation waits off screen until the first flight replaces it, so that
    // tag 2 is filled from the start.
    auto* placeholder = c->skeleton(2);
    EXPECT_EQ(placeholder->position(), Vec2(-100, -100));
    EXPECT_EQ(placeholder->animationName(), "");
    EXPECT_TRUE(c->isUpdateScheduled());
    // One draw for each flight, for the target height only: entry 9 is 0.80 for the flight right,
    // entry 0 is 0.35 for the flight left.
    queue({9, 0});
    h.advance(0.1);
    auto* right = c->skeleton(2);
    ASSERT_NE(right, placeholder);
    EXPECT_EQ(c->childCount(), 1u);
    EXPECT_EQ(right->animationName(), "god17");
    EXPECT_FALSE(right->isLooping());
    EXPECT_EQ(right->position(), Vec2(0.15f * W, 0.4f * H));
    // The flight goes from 0.15 to 1.35 widths in 2.5 seconds, so the target lies beyond the right
    // edge.
    expectNear(c->getVelocity(), (Vec2(1.35f * W, 0.8f * H) - right->position()) * (1 / 2.5f),
               1e-2f, "right");
    h.advance(1.0);
    EXPECT_GT(c->getPosX(), 0.15f * W);
    EXPECT_EQ(c->getPos(), right->position());
    // Now 3.6 seconds in, 3.5 after the first flight began. The exact start position expected
    // below holds only on the frame of the change, so no half frame is added.
    h.advance(2.5);
    auto* left = c->skeleton(2);
    EXPECT_EQ(left->animationName(), "god17_2");
    EXPECT_EQ(left->position(), Vec2(0.95f * W, 0.4f * H));
    expectNear(c->getVelocity(), (Vec2(-0.25f * W, 0.35f * H) - left->position()) * (1 / 2.5f),
               1e-2f, "left");
    h.advance(3.5);
    EXPECT_EQ(c->skeleton(2)->animationName(), "god17");
}

TEST_F(ActorsChara, AlternatingOneShotsHandOverInPlace) {
    auto* c = make(18, 1, 300, 400);
    auto* first = c->skeleton(1);
    EXPECT_FALSE(first->isLooping());
    // The first one-shot hands over after 1.63 seconds. The second is created at the same place,
    // under the other tag.
    h.advance(1.63 + kHalfFrame);
    auto* second = c->skeleton(2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->animationName(), "pomuta18_2");
    EXPECT_FALSE(second->isLooping());
    EXPECT_EQ(second->position(), Vec2(300, 400));
    // The outgoing one stays for a moment so that no frame is empty.
    EXPECT_EQ(c->skeleton(1), first);
    h.advance(0.1);
    EXPECT_FALSE(c->skeleton(1));
    // At about 2.63 seconds the first animation is back as a new skeleton, and again the outgoing
    // one is removed a moment later.
    h.advance(0.9);
    ASSERT_TRUE(c->skeleton(1));
    EXPECT_EQ(c->skeleton(1)->animationName(), "pomuta18");
    h.advance(0.1);
    EXPECT_FALSE(c->skeleton(2));
    h.advance(1.6);
    EXPECT_TRUE(c->skeleton(2));
    EXPECT_EQ(c->getPos(), Vec2(300, 400));
}

TEST_F(ActorsChara, AnimTypesOutsideTheProgrammesBuildNothing) {
    // 0 and 19 lie directly beside the valid range of 1 to 18. Four seconds would be enough for
    // the first timer of any valid programme to show.
    for (int type : {0, 19, -1, 100}) {
        auto* c = make(type);
        h.advance(4.0);
        EXPECT_EQ(c->childCount(), 0u) << type;
        EXPECT_EQ(c->timerCount(), 0u) << type;
        EXPECT_FALSE(c->isUpdateScheduled()) << type;
        EXPECT_EQ(c->getPos(), Vec2(320, 455));
        c->removeFromParent();
    }
}

TEST_F(ActorsChara, AccessorsReadAndWriteTheFields) {
    // Type 2 has no timers and no update, so nothing but the setters changes the fields.
    auto* c = make(2, -1, 10, 20, actors::CharaType::Rapper);
    EXPECT_EQ(c->getCharaType(), actors::CharaType::Rapper);
    EXPECT_EQ(c->getAnimType(), 2);
    EXPECT_EQ(c->getDirection(), -1);
    EXPECT_EQ(c->className(), "Chara");
    c->setPos({1, 2});
    // The position and its x are separate fields: after this call getPos still gives x 1, as
    // checked below. Code that moves the dog has to write both.
    c->setPosX(3);
    c->setDirection(1);
    EXPECT_EQ(c->getPos(), Vec2(1, 2));
    EXPECT_EQ(c->getPosX(), 3);
    EXPECT_EQ(c->getDirection(), 1);
}

}  // namespace
