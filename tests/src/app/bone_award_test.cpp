/*
 * Checks the award celebration, which grows a container with a number and a text picture, plays
 * two sounds, and ends by asking for an ad and releasing the menu bar or running a callback. The
 * tests step the virtual clock to moments around the 4.5 s end and look at the container, the
 * audio states and the ad count. The bar's touch flag stays off for the duration. A last test
 * feeds queued random numbers to tweetReward to pin its arithmetic.
 */
#include "app/bone_award.h"

#include <gtest/gtest.h>

#include "ads/ad_networks.h"
#include "app/scene_frame.h"
#include "app/settings.h"
#include "app/store_keys.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/random.h"
#include "engine/store.h"
#include "engine/testing.h"

using engine::testing::Harness;

namespace {
// A running scene with a menu bar at z-order 7; most awards here are placed at 9, above it.
struct Stage {
    Stage() {
        layer = engine::Layer::create();
        bar = app::MenuLayer::createWithParam(1);
        layer->addChild(bar, 7);
        engine::Director::shared().runWithScene(app::sceneWith(layer));
    }
    // Counts the spot ads requested so far; 0 means the celebration has not reached its end.
    static int spots() { return ads::AdNetworks::shared().count(ads::AdKind::Spot); }
    Harness h;
    engine::Layer* layer = nullptr;
    app::MenuLayer* bar = nullptr;
};

// Returns the first label among the direct children, or null if there is none.
engine::Label* numberOf(engine::Sprite* container) {
    for (engine::Node* child : container->children())
        if (auto* label = dynamic_cast<engine::Label*>(child))
            return label;
    return nullptr;
}

// Matches by texture file, since being a sprite is not enough to identify the text picture among
// the children.
engine::Sprite* textOf(engine::Sprite* container) {
    for (engine::Node* child : container->children())
        if (auto* s = dynamic_cast<engine::Sprite*>(child);
            s && s->textureFile() == "text_bone_point.png")
            return s;
    return nullptr;
}
}  // namespace

TEST(AppBoneAward, TimedSequenceEndsWithTheAdAndGivesTheMenuBarBack) {
    Stage s;
    // As the checks below show, 9 becomes the container's z-order and 20 the number's tag. The bar
    // is locked by the call itself, before any time passes.
    engine::Sprite* c = app::playBoneAward(s.layer, 25, {9, 20, s.bar, nullptr});
    EXPECT_EQ(c->localZOrder(), 9);
    EXPECT_FLOAT_EQ(c->scale(), 0.01f);
    EXPECT_EQ(c->opacity(), 0);
    EXPECT_FALSE(s.bar->getTouchFlag());
    ASSERT_NE(numberOf(c), nullptr);
    EXPECT_EQ(numberOf(c)->string(), "25");
    EXPECT_EQ(numberOf(c)->tag(), 20);

    s.h.advance(0.5 + 0.3 + 0.5 + 0.05);  // grown in, the hold begins
    EXPECT_NEAR(c->scale(), 1.0f, 1e-3);
    EXPECT_EQ(engine::AudioEngine::shared().stateOf("sound/b_114.mp3"),
              engine::AudioState::Playing);
    EXPECT_EQ(engine::AudioEngine::shared().stateOf("sound/pui.mp3"), engine::AudioState::None);
    // Brings the clock from 1.35 s to 3.35 s; the second sound starts somewhere between the two.
    s.h.advance(2.0);
    EXPECT_EQ(engine::AudioEngine::shared().stateOf("sound/pui.mp3"), engine::AudioState::Playing);
    EXPECT_FALSE(s.bar->getTouchFlag());
    // Adds 1.05 s and stops at 4.4 s, just short of the end. The following 0.2 s crosses it at 4.5
    // s.
    s.h.advance(4.5 - 3.35 - 0.1);
    EXPECT_EQ(s.spots(), 0) << "not before 4.5 s";
    EXPECT_FALSE(s.bar->getTouchFlag());
    s.h.advance(0.2);
    EXPECT_EQ(s.spots(), 1);
    EXPECT_EQ(ads::AdNetworks::shared().last(ads::AdKind::Spot)->ids[0],
              app::Settings::shared().imobileSpotId());
    EXPECT_TRUE(s.bar->getTouchFlag());
    EXPECT_FLOAT_EQ(c->scale(), 0.0f);
    EXPECT_EQ(c->parent(), s.layer) << "the container stays, at scale 0";
}

TEST(AppBoneAward, SilentWithoutSoundEffectsButTheAdStillComes) {
    Stage s;
    engine::Store::shared().setBool(app::keys::kSeFlag, false);
    app::playBoneAward(s.layer, 3, {9, 20, s.bar, nullptr});
    // The checks fall at 1.35 s and 3.35 s, the same moments at which the test with sound finds
    // each clip playing. The last step reaches 4.65 s, past the ad.
    s.h.advance(1.35);
    EXPECT_EQ(engine::AudioEngine::shared().stateOf("sound/b_114.mp3"), engine::AudioState::None);
    s.h.advance(2.0);
    EXPECT_EQ(engine::AudioEngine::shared().stateOf("sound/pui.mp3"), engine::AudioState::None);
    s.h.advance(1.3);
    EXPECT_EQ(s.spots(), 1);
}

TEST(AppBoneAward, NumberEndsAtTheTextPicturesLeftEdgeWhateverItsDigits) {
    Stage s;
    // One, three and five digits give labels of different widths, yet the right edge has to meet
    // the picture's left edge each time.
    for (int points : {7, 100, 12345}) {
        engine::Sprite* c = app::playBoneAward(s.layer, points, {9, 20, s.bar, nullptr});
        engine::Label* number = numberOf(c);
        engine::Sprite* text = textOf(c);
        ASSERT_NE(number, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_GT(number->contentSize().width, 0) << points;
        EXPECT_FLOAT_EQ(number->boundingBox().maxX(), text->boundingBox().minX()) << points;
        // The number sits higher than the picture by a third of its own height.
        EXPECT_FLOAT_EQ(number->positionY(), text->positionY() + number->contentSize().height / 3);
    }
}

TEST(AppBoneAward, WithoutAMenuBarTheFinishCallbackRuns) {
    Stage s;
    int finished = 0;
    // Set explicitly, so the check at 2.0 s, when a bar passed to the award would be locked, can
    // show that this one was not touched.
    s.bar->setTouchFlag(true);
    app::playBoneAward(s.layer, 5, {4, engine::kNoTag, nullptr, [&] { ++finished; }});
    s.h.advance(2.0);
    EXPECT_TRUE(s.bar->getTouchFlag()) << "a scene without a bar leaves it alone";
    // 4.6 s in total: the callback has run once, and the ad was requested as well.
    s.h.advance(2.6);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(s.spots(), 1);
}

TEST(AppBoneAward, LeavingTheSceneEndsTheCelebrationQuietly) {
    Stage s;
    app::playBoneAward(s.layer, 5, {9, 20, s.bar, nullptr});
    s.h.advance(0.2);
    engine::Director::shared().replaceScene(app::sceneWith(engine::Layer::create()));
    // The clock reaches 5.2 s, well past the usual end. The layer and bar belong to the replaced
    // scene, so only the ad count is read from here on.
    s.h.advance(5.0);
    EXPECT_EQ(s.spots(), 0);
}

TEST(AppBoneAward, TweetRewardDrawsOneToRange) {
    Harness h;
    struct Case {
        int range;
        uint32_t draw;
        int points;
    };
    // The result is the draw modulo the range, plus 1. For range 100, a draw of 100 wraps to 1,
    // and 4294967295 leaves 95 and gives 96. Range 1 leaves remainder 0, hence 1, for every draw.
    const Case cases[] = {
        {100, 0, 1}, {100, 99, 100}, {100, 100, 1}, {100, 4294967295u, 96},
        {10, 7, 8},  {1, 12345, 1},
    };
    for (const auto& c : cases) {
        engine::Random::shared().queue(c.draw);
        EXPECT_EQ(app::tweetReward(c.range), c.points) << c.range << " " << c.draw;
        // An empty queue shows that the reward used the queued number.
        EXPECT_EQ(engine::Random::shared().queued(), 0u);
    }
    // Below 1 there is no draw: half the range, toward zero.
    engine::Random::shared().queue(5);
    // -7 / 2 truncates to -3, where rounding down would give -4. The queued 5 is still there
    // afterwards, so neither call drew.
    EXPECT_EQ(app::tweetReward(0), 0);
    EXPECT_EQ(app::tweetReward(-7), -3);
    EXPECT_EQ(engine::Random::shared().queued(), 1u);
}
