/*
 * Drives the app delegate through launch, background and foreground, and reads the outcome from
 * the engine's shared store, director and audio engine and from the ad and host records. Store
 * values that should influence launch have to be set before run(). The music's clip id, saved in
 * the store at launch, is what ties the later pause and resume to the clip that launch started.
 */
#include "app/app_delegate.h"

#include <gtest/gtest.h>

#include "ads/ad_networks.h"
#include "app/sound.h"
#include "app/store_keys.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/store.h"
#include "engine/testing.h"
#include "host/host_activity.h"

using engine::testing::Harness;
namespace keys = app::keys;

namespace {
// A launch on a fresh engine that has no design resolution yet, as the device gives it.
struct Launch {
    // The harness sets up the engine first; the reset then clears the director, and the frame size
    // is given again after it.
    Launch() : h("2026-03-05 08:30", "Asia/Tokyo", {1080, 2340}) {
        engine::Director::shared().reset();
        engine::Director::shared().setFrameSize({1080, 2340});
    }
    bool run() { return delegate.applicationDidFinishLaunching(); }
    // Declared before the delegate, so the harness is built first and destroyed last.
    Harness h;
    app::AppDelegate delegate;
};
}  // namespace

TEST(AppDelegateLaunch, FreshStoreStartsMusicAndSeedsTheFlags) {
    Launch l;
    ASSERT_TRUE(l.run());
    auto& store = engine::Store::shared();
    EXPECT_EQ(store.getInt(keys::kDispWidth, 0), 1080) << "the screen's pixels";
    EXPECT_EQ(store.getInt(keys::kDispHeight, 0), 2340);
    // The store holds 1080 physical pixels, while the visible width is 640 design units.
    EXPECT_FLOAT_EQ(engine::Director::shared().visibleSize().width, 640);
    // The flags are read with false as fallback, so true shows that launch stored them.
    EXPECT_TRUE(store.getBool(keys::kInitLocationFlag, false));
    EXPECT_TRUE(store.getBool(keys::kInitStartUpFlag, false));
    EXPECT_TRUE(store.getBool(keys::kSeFlag, false));
    EXPECT_EQ(engine::AudioEngine::shared().stateOf(app::kMusicFile), engine::AudioState::Playing);
    const auto music = engine::AudioEngine::shared().clip(store.getInt(keys::kBgmId, -1));
    ASSERT_TRUE(music);
    EXPECT_TRUE(music->loop);
    EXPECT_EQ(ads::AdNetworks::shared().count(ads::AdKind::Interstitial), 1);
    EXPECT_EQ(host::HostActivity::shared().callCount("setup"), 1);
    l.h.frame();
    ASSERT_NE(l.h.mainLayer(), nullptr);
    EXPECT_EQ(l.h.mainLayer()->className(), "LoadingScene");
}

TEST(AppDelegateLaunch, MusicOffClearsTheSoundFlagToo) {
    Launch l;
    engine::Store::shared().setBool(keys::kBgmFlag, false);
    engine::Store::shared().setBool(keys::kSeFlag, true);
    l.run();
    // Here the fallback is true, so false has to come from the store.
    EXPECT_FALSE(engine::Store::shared().getBool(keys::kSeFlag, true));
    EXPECT_EQ(engine::AudioEngine::shared().stateOf(app::kMusicFile), engine::AudioState::None);
}

TEST(AppDelegateLaunch, BackgroundPausesAndForegroundResumesTheSameMusic) {
    Launch l;
    l.run();
    // One second of play moves the position off 0, so that a restart could be told from a resume.
    l.h.advance(1.0);
    auto& audio = engine::AudioEngine::shared();
    const int id = engine::Store::shared().getInt(keys::kBgmId, -1);
    l.delegate.applicationDidEnterBackground();
    EXPECT_EQ(audio.stateOf(app::kMusicFile), engine::AudioState::Paused);
    EXPECT_FALSE(engine::Director::shared().isAnimating());
    const double position = audio.clip(id)->position;
    l.delegate.applicationWillEnterForeground();
    EXPECT_EQ(audio.stateOf(app::kMusicFile), engine::AudioState::Playing);
    EXPECT_DOUBLE_EQ(audio.clip(id)->position, position) << "resumed, not restarted";
}

TEST(AppDelegateLaunch, AStoredIdOfAnotherSoundIsLeftAlone) {
    Launch l;
    // Without music at launch, the button sound started below is the sound the stored id leads to.
    engine::Store::shared().setBool(keys::kBgmFlag, false);
    l.run();
    // An id kept from an earlier process now names this process's button sound.
    const int click = engine::AudioEngine::shared().play(app::kButtonSoundFile, true, 1.0f);
    engine::Store::shared().setInt(keys::kBgmId, click);
    // The handler finds a valid id of a playing clip, yet must not pause it, because the clip is
    // not the music.
    l.delegate.applicationDidEnterBackground();
    EXPECT_EQ(engine::AudioEngine::shared().stateOf(app::kButtonSoundFile),
              engine::AudioState::Playing);
}
