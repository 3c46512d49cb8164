/*
 * Checks how long the window's loop may sleep between frames and how the time slept is given back
 * to the engine. The engine's timeUntilDue goes into a State, waitAfterFrame makes a Wait of it,
 * and the Pacer turns that into the earliest and latest times of the next frame, then splits the
 * time passed into a catch-up and an ordinary step. The tests take these links one at a time, and
 * the last one runs them together on a simulated clock. The engine's parts are shared singletons,
 * so each case builds a new Stage around them.
 */
#include "window/frame_pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/main_queue.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/testing.h"
#include "tests/platform/engine/mp3_fixture.h"

namespace {
namespace fs = std::filesystem;
using desktop::pacing::FrameTime;
using desktop::pacing::Pacer;
using desktop::pacing::State;
using desktop::pacing::Wait;
using desktop::pacing::waitAfterFrame;

// The two waits without a wake time: the next frame comes at the usual pace, or not until an event
// arrives.
constexpr Wait kPaced{};
constexpr Wait kUntilAnEvent{false, std::nullopt};

// Sounds of known lengths, for every engine of the test.
class Sounds {
  public:
    // The second file is two bytes of text under a name the engine can be asked to play: a sound
    // whose length cannot be known.
    Sounds() {
        write("sound/second.mp3", tone(1.0));
        write("sound/note.txt", {'n', 'o'});
    }
    const std::string& path() const { return dir_.path(); }

  private:
    static std::vector<uint8_t> tone(double seconds) {
        mp3_fixture::Encoding e;
        // Samples are seconds times the sample rate, so tone(1.0) lasts one second at whatever
        // rate the encoding has by default.
        e.samples = static_cast<int64_t>(seconds * e.sampleRate);
        return mp3_fixture::encode(e);
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path path = fs::path(dir_.path()) / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    engine::testing::TempDirectory dir_{"pomuta-pacing"};
};

// A fresh engine as a window runs it: a running scene with one node on it, one node on no
// scene, and the sounds.
struct Stage {
    explicit Stage(const Sounds& sounds) {
        // Only the path is handed to the engine, so the Sounds object must outlive every Stage
        // that plays from it.
        engine::Files::shared().addSearchPath(sounds.path());
        auto* scene = engine::Scene::create();
        node = engine::Node::create();
        scene->addChild(node);
        offStage = engine::Node::create();
        // No parent holds this node, so the stage keeps a reference of its own until its
        // destructor.
        offStage->retain();
        engine::Director::shared().runWithScene(scene);
        // One frame puts the scene in place. A scene still waiting to be put in is work due at
        // once and would hide what a case sets up.
        harness.frame();
    }
    ~Stage() { offStage->release(); }
    // A copy would release offStage a second time.
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // As a member it is constructed before the constructor's body touches the engine, and
    // destroyed after the destructor's body has released offStage.
    engine::testing::Harness harness;
    engine::Node* node = nullptr;
    engine::Node* offStage = nullptr;
};

// What the engine says is due next, and the wait the loop makes of it.
TEST(NextDue, EachKindOfWorkGivesItsTimeAndTheWaitFollows) {
    // A due of nullopt means that nothing will come due by itself, which differs from 0.0, work
    // for the very next frame.
    struct Case {
        const char* name;
        std::function<void(Stage&)> setUp;
        std::optional<double> due;  // seconds of tick time
    };
    const auto none = [](float) {};
    const Case cases[] = {
        {"nothing at all", [](Stage&) {}, std::nullopt},
        {"a timer in 2 s", [&](Stage& s) { s.node->scheduleOnce(none, "t", 2.0f); }, 2.0},
        {"a timer in 2 s, half a second on",
         [&](Stage& s) {
             s.node->scheduleOnce(none, "t", 2.0f);
             s.harness.advance(0.5);
         },
         1.5},
        {"the sooner of two timers",
         [&](Stage& s) {
             s.node->scheduleOnce(none, "late", 2.0f);
             s.node->schedule(none, "often", 0.75f);
         },
         0.75},
        {"a repeating timer after its first fire",
         [&](Stage& s) {
             // The delay of 0.25 s sets the first fire and the interval of 1 s the next, at 1.25
             // s. Half a second on, 0.75 s remain.
             s.node->schedule(none, "t", 1.0f, engine::kRepeatForever, 0.25f);
             s.harness.advance(0.5);
         },
         0.75},
        {"a timer of every frame", [&](Stage& s) { s.node->schedule(none, "t"); }, 0.0},
        {"a timer due before the next frame",
         [&](Stage& s) { s.node->scheduleOnce(none, "t", 0.01f); }, 0.01},
        {"a cancelled timer",
         [&](Stage& s) {
             // The timer must be gone from the reckoning as well, or the loop would wake for
             // nothing.
             s.node->scheduleOnce(none, "t", 2.0f);
             s.node->unschedule("t");
         },
         std::nullopt},
        {"a timer on a node on no scene",
         [&](Stage& s) { s.offStage->scheduleOnce(none, "t", 2.0f); }, std::nullopt},
        {"an action, even one that only waits",
         [](Stage& s) { s.node->runAction(engine::DelayTime::create(5)); }, 0.0},
        {"an update of every frame", [](Stage& s) { s.node->scheduleUpdate(); }, 0.0},
        {"work posted to the main queue", [](Stage&) { engine::MainQueue::shared().post([] {}); },
         0.0},
        {"a scene to put in",
         [](Stage&) { engine::Director::shared().replaceScene(engine::Scene::create()); }, 0.0},
        {"a cross-fade under way",
         [](Stage& s) {
             engine::Director::shared().replaceScene(engine::Scene::create(), 1.0f);
             // The frame takes up the new scene, so that the fade itself is what keeps the engine
             // busy, not the scene waiting to be put in.
             s.harness.frame();
         },
         0.0},
        {"the end asked for", [](Stage&) { engine::Director::shared().end(); }, 0.0},
        {"after the end",
         [&](Stage& s) {
             // The timer is still pending when the frame carries out the end, yet it no longer
             // counts.
             s.node->scheduleOnce(none, "t", 2.0f);
             engine::Director::shared().end();
             s.harness.frame();
         },
         std::nullopt},
        {"a timer while the loop is stopped",
         [&](Stage& s) {
             s.node->scheduleOnce(none, "t", 2.0f);
             engine::Director::shared().stopAnimation();
         },
         std::nullopt},
        {"a sound of one second, a quarter in",
         [](Stage& s) {
             // The end of a sound is due work: one second less the quarter played leaves 0.75 s. A
             // looping or paused sound has no such end.
             engine::AudioEngine::shared().play("sound/second.mp3");
             s.harness.advance(0.25);
         },
         0.75},
        {"a sound and a sooner timer",
         [&](Stage& s) {
             engine::AudioEngine::shared().play("sound/second.mp3");
             s.node->scheduleOnce(none, "t", 0.5f);
         },
         0.5},
        {"a sound of no length",
         [](Stage&) { engine::AudioEngine::shared().play("sound/note.txt"); }, 0.0},
        {"a looping sound",
         [](Stage&) { engine::AudioEngine::shared().play("sound/second.mp3", true); },
         std::nullopt},
        {"a paused sound",
         [](Stage&) {
             auto& sound = engine::AudioEngine::shared();
             sound.pause(sound.play("sound/second.mp3"));
         },
         std::nullopt},
    };
    const Sounds sounds;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage(sounds);
        c.setUp(stage);
        const std::optional<double> due = engine::Director::shared().timeUntilDue();
        ASSERT_EQ(due.has_value(), c.due.has_value());
        const Wait wait = waitAfterFrame(State{due});
        if (!due) {
            EXPECT_EQ(wait, kUntilAnEvent);
            continue;
        }
        EXPECT_NEAR(*due, *c.due, 1e-4);
        // Work due sooner than a frame is not worth a sleep: the timer at 0.01 s is 10 ms away and
        // is met by the usual pace.
        if (*c.due * 1000 < desktop::pacing::kFrameMs) {
            EXPECT_EQ(wait, kPaced);
            continue;
        }
        // Woken when it is due, never before it.
        ASSERT_FALSE(wait.paced);
        ASSERT_TRUE(wait.wakeAfterMs.has_value());
        // The wake time is in whole milliseconds, so it may lie up to 2 ms after the due time but
        // not before it, where the frame would find nothing to do.
        EXPECT_GE(static_cast<double>(*wait.wakeAfterMs), *due * 1000);
        EXPECT_LE(static_cast<double>(*wait.wakeAfterMs), *due * 1000 + 2);
    }
}

TEST(FramePacing, WhatTheWindowAndTheHostNeedComesBeforeTheEngine) {
    struct Case {
        const char* name;
        State state;
        Wait wait;
    };
    // The fields of State are the due time, whether the window is in the background, whether a
    // host's hook needs frames, and whether changes are still to be shown. A wake time is one past
    // the due millisecond, so 2.5 s gives 2501, and 30 days, or 2,592,000,000 ms, gives
    // kLongestSleepMs.
    const Case cases[] = {
        {"nothing due", {std::nullopt}, kUntilAnEvent},
        {"work at once", {0.0}, kPaced},
        {"a timer within the frame", {0.0159}, kPaced},
        {"a timer at the frame's end", {0.016}, {false, 17}},
        {"a timer in 2.5 s", {2.5}, {false, 2501}},
        {"a timer in 30 days", {30 * 86400.0}, {false, desktop::pacing::kLongestSleepMs}},
        {"changes still to show", {std::nullopt, false, false, true}, kPaced},
        {"a timer and changes to show", {2.5, false, false, true}, kPaced},
        // In the background the engine's frames do not run; only the host's hook needs them.
        {"background, work posted", {0.0, true}, kUntilAnEvent},
        {"background, a timer", {2.5, true}, kUntilAnEvent},
        {"background with a host's hook", {std::nullopt, true, true}, kPaced},
        {"a host's hook", {std::nullopt, false, true}, kPaced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(waitAfterFrame(c.state), c.wait);
    }
}

TEST(FramePacing, ASleepIsCaughtUpWhileTheFrameKeepsItsUsualTime) {
    struct Case {
        const char* name;
        uint64_t elapsedMs, sleptMs;
        double catchUp;
        float dt;
    };
    // The catch-up is the sleep, limited to the time that passed; dt is the rest, held between
    // 0.001 and 0.25 s. So 5300 ms with 5000 asleep gives 5.0 and a rest of 0.3, cut to 0.25, and
    // 10 ms with 50 asleep gives 0.010 and the least step.
    const Case cases[] = {
        {"the usual pace", 16, 0, 0, 0.016f},
        {"the first frame", 0, 0, 0, 0.001f},
        {"a stall, no sleep", 2000, 0, 0, 0.25f},
        {"five seconds asleep", 5016, 5000, 5.0, 0.016f},
        {"an hour asleep", 3'600'017, 3'600'000, 3600.0, 0.017f},
        {"asleep after a stalled frame", 5300, 5000, 5.0, 0.25f},
        {"more sleep than time", 10, 50, 0.010, 0.001f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameTime time = desktop::pacing::frameTime(c.elapsedMs, c.sleptMs);
        EXPECT_DOUBLE_EQ(time.catchUp, c.catchUp);
        EXPECT_FLOAT_EQ(time.dt, c.dt);
    }
}

// The pacer's reckoning from one frame to the next: the frame began at 1000 and took `workMs`.
TEST(FramePacing, ThePacerCountsOnlyTheSleepPastThePaceAndUpToItsTime) {
    struct Case {
        const char* name;
        uint64_t workMs;
        Wait wait;
        std::optional<uint64_t> wokeAt;  // nullopt: no sleep
        uint64_t earliest;
        std::optional<uint64_t> latest;
        uint64_t nextAt;  // when the next frame begins
        double catchUp;
        float dt;
    };
    // The earliest next frame is 1016, or the end of the work if that is later. The latest is 1000
    // plus the wake time, counted from the frame's beginning and not from the end of its work:
    // 3001 after 3 ms and after 900 ms alike. Sleep counts from the earliest time to the waking,
    // at most up to the latest: 3001 - 1016 is 1.985 s, also when the waking comes at 601000, and
    // 3001 - 1900 is 1.101 s.
    const Case cases[] = {
        {"paced", 3, kPaced, std::nullopt, 1016, std::nullopt, 1016, 0, 0.016f},
        {"paced, a long frame", 40, kPaced, std::nullopt, 1040, std::nullopt, 1040, 0, 0.040f},
        {"woken by its timer", 3, {false, 2001}, 3001, 1016, 3001, 3001, 1.985, 0.016f},
        {"woken by an event within the pace", 3, {false, 2001}, 1005, 1016, 3001, 1016, 0, 0.016f},
        {"woken by an event",
         3,
         {false, std::nullopt},
         61000,
         1016,
         std::nullopt,
         61000,
         59.984,
         0.016f},
        {"woken long after its time", 3, {false, 2001}, 601000, 1016, 3001, 601000, 1.985, 0.25f},
        {"a stalled frame, then asleep", 900, {false, 2001}, 3001, 1900, 3001, 3001, 1.101, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pacer starts one pace before the frame at 1000, so that frame is an ordinary one.
        Pacer pacer(1000 - 16);
        pacer.beginFrame(1000);
        const Pacer::Next next = pacer.endFrame(1000 + c.workMs, c.wait);
        EXPECT_EQ(next.earliestMs, c.earliest);
        EXPECT_EQ(next.sleep, c.wokeAt.has_value());
        EXPECT_EQ(next.latestMs, c.latest);
        // A waking is reported only when the pacer asked for a sleep, and before the next frame
        // begins.
        if (c.wokeAt)
            pacer.woke(*c.wokeAt);
        const FrameTime time = pacer.beginFrame(c.nextAt);
        EXPECT_NEAR(time.catchUp, c.catchUp, 1e-9);
        EXPECT_FLOAT_EQ(time.dt, c.dt);
    }
}

// The loop of the window over the engine alone, on a clock of the test's own: a frame's work takes
// a millisecond, a sleep ends at its latest time or when the next event comes, and the events run
// between the frame's catch-up and its own tick, as the window handles them.
class SimulatedLoop {
  public:
    struct Event {
        uint64_t at;
        std::function<void()> run;
    };

    uint64_t now() const { return now_; }
    int frames() const { return frames_; }

    // `afterFrame` is called after each frame's tick.
    void runUntil(uint64_t endMs, const std::vector<Event>& events, bool paceOnly,
                  const std::function<void()>& afterFrame) {
        auto& director = engine::Director::shared();
        size_t next = 0;
        while (now_ < endMs) {
            const FrameTime time = pacer_.beginFrame(now_);
            // The sleep is ticked before the events run. Otherwise an action started by an event
            // would be moved on by time that passed before it existed.
            if (time.catchUp > 0)
                director.tick(static_cast<float>(time.catchUp));
            for (; next < events.size() && events[next].at <= now_; ++next) events[next].run();
            director.tick(time.dt);
            ++frames_;
            afterFrame();
            now_ += 1;
            const Wait wait = paceOnly ? kPaced : waitAfterFrame(State{director.timeUntilDue()});
            const Pacer::Next n = pacer_.endFrame(now_, wait);
            if (n.sleep) {
                // With nothing due the pacer gives no latest time; the end of the run then bounds
                // the sleep, so the loop finishes even without events.
                uint64_t wake = std::min(n.latestMs.value_or(endMs), endMs);
                if (next < events.size())
                    wake = std::min(wake, events[next].at);
                // An event may already lie behind the clock, which must not run backwards.
                now_ = std::max(now_, wake);
                // The pacer hears the real waking time, before the clock moves on to the earliest
                // frame. A waking within the pace therefore counts as no sleep.
                pacer_.woke(now_);
            }
            now_ = std::max(now_, n.earliestMs);
        }
    }

  private:
    uint64_t now_ = 0;
    Pacer pacer_{0};
    int frames_ = 0;
};

// Timers fire at their times through the sleeps, as they do at the usual pace, and an action
// that an event starts after a long sleep gets an ordinary first frame, not the sleep.
TEST(NextDue, ThroughSleepsTimersKeepTheirTimesAndAnEventsActionStartsAsUsual) {
    const Sounds sounds;
    // Both rounds must pass the same checks on times and movement; only the number of frames may
    // differ.
    for (const bool paceOnly : {true, false}) {
        SCOPED_TRACE(paceOnly ? "at the usual pace" : "sleeping");
        Stage stage(sounds);
        engine::Node* node = stage.node;
        SimulatedLoop loop;
        std::vector<uint64_t> everySecond, once;
        node->schedule([&](float) { everySecond.push_back(loop.now()); }, "second", 1.0f);
        node->scheduleOnce([&](float) { once.push_back(loop.now()); }, "once", 2.5f);
        bool started = false;
        std::optional<float> firstStep;
        const std::vector<SimulatedLoop::Event> events = {
            {3300, [&] {
                 node->runAction(engine::MoveBy::create(0.5f, {100, 0}));
                 started = true;
             }}};
        loop.runUntil(6000, events, paceOnly, [&] {
            // The step is taken after the tick of the very frame in which the event ran, and only
            // once.
            if (started && !firstStep)
                firstStep = node->position().x;
        });

        // Each at its time or within the frame after it.
        const auto near = [](const std::vector<uint64_t>& fired, std::vector<uint64_t> expected) {
            // An ASSERT in a lambda returns from the lambda alone: the test is marked as failed
            // but goes on. The run stops at 6000, so the fire due then is not expected.
            ASSERT_EQ(fired.size(), expected.size());
            for (size_t i = 0; i < fired.size(); ++i) {
                // One millisecond early is allowed: the first frame ticks 0.001 s although no time
                // has passed, so tick time can run that far ahead of the clock.
                EXPECT_GE(fired[i] + 1, expected[i]) << i;
                EXPECT_LE(fired[i], expected[i] + 17) << i;
            }
        };
        near(everySecond, {1000, 2000, 3000, 4000, 5000});
        near(once, {2500});
        // A frame of the usual length moves it 100 / 0.5 s * 17 ms at most.
        ASSERT_TRUE(firstStep.has_value());
        EXPECT_GT(*firstStep, 0.0f);
        // 200 units a second for 17 ms is 3.4. Had the sleep before the event at 3300 gone into
        // the action, nearly 0.3 s since the timer at 3000, the step would be over 50.
        EXPECT_LE(*firstStep, 3.5f);
        EXPECT_FLOAT_EQ(node->position().x, 100.0f);
        // 6000 ms at 16 ms a frame is 375 frames. Asleep, the action takes about 32 and the few
        // wakes one or two each.
        if (paceOnly)
            EXPECT_GT(loop.frames(), 300);
        else  // a frame or two a wake, and the half second of the action at the usual pace
            EXPECT_LT(loop.frames(), 60);
    }
}

}  // namespace
