/*
 * Runs the launch sequence and reacts when the app leaves or returns to the screen. Launch sets up
 * the view, the ad and analytics services, the stored flags and the music, then starts the loading
 * scene. The music's clip id goes through the store, and the background and foreground handlers
 * read it from there rather than from the member.
 */
#include "app/app_delegate.h"

#include "ads/ad_networks.h"
#include "app/foreground.h"
#include "app/loading_scene.h"
#include "app/settings.h"
#include "app/sound.h"
#include "app/store_keys.h"
#include "bridges/google_analytics_tracker.h"
#include "bridges/native_callbacks.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/store.h"

namespace app {
namespace {
// The music to pause or resume: the clip under the stored id, but only when it is our music.
// An id stored by an earlier process may now belong to some other sound of this one.
int storedMusicClip() {
    // A result of -1 means there is nothing to pause or resume; both callers test for it.
    const int id = engine::Store::shared().getInt(keys::kBgmId, -1);
    const auto clip = engine::AudioEngine::shared().clip(id);
    return clip && clip->file == kMusicFile ? id : -1;
}
}  // namespace

AppDelegate::GLContextAttrs AppDelegate::initGLContextAttrs() {
    return {8, 8, 8, 8, 24, 8};
}

bool AppDelegate::applicationDidFinishLaunching() {
    auto& director = engine::Director::shared();
    // The size and origin read below come from the view, so one has to exist by then.
    if (!director.hasView())
        director.createView("My Game");

    const engine::Size visible = director.visibleSize();
    const engine::Vec2 origin = director.visibleOrigin();
    engine::log("AppDelegate:visibleOrigin %f %f", origin.x, origin.y);
    auto& store = engine::Store::shared();
    // Before the design resolution: these are the screen's pixels, which the ad banner needs.
    store.setInt(keys::kDispWidth, static_cast<int>(visible.width));
    store.setInt(keys::kDispHeight, static_cast<int>(visible.height));

    // From here on, layouts work in design units instead of screen pixels. It has to precede the
    // loading scene, which places its children while it is being created.
    director.setDesignResolution(640, 1280, engine::ResolutionPolicy::FixedWidth);
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60);

    bridges::installNativeCallbacks();
    bridges::GoogleAnalyticsTracker::setup();
    const auto& settings = Settings::shared();
    ads::AdNetworks::shared().createNendInterstitial(settings.nendInterstitialApiKey(),
                                                     settings.nendInterstitialSpotId());

    store.setBool(keys::kInitLocationFlag, true);
    store.setBool(keys::kInitStartUpFlag, true);

    // A missing flag counts as on, so a first launch plays music. The same choice sets the sound
    // effect flag on each launch.
    if (store.getBool(keys::kBgmFlag, true)) {
        auto& audio = engine::AudioEngine::shared();
        musicId_ = audio.play(kMusicFile, false, 1.0f);
        audio.setLoop(musicId_, true);
        // Lets the lifecycle handlers find this clip later.
        store.setInt(keys::kBgmId, musicId_);
        store.setBool(keys::kSeFlag, true);
    } else {
        store.setBool(keys::kSeFlag, false);
    }
    store.flush();

    director.runWithScene(LoadingScene::createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::shared().stopAnimation();
    if (const int id = storedMusicClip(); id >= 0)
        engine::AudioEngine::shared().pause(id);
    // The system may end a background process without further notice, so pending values are
    // written now.
    engine::Store::shared().flush();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::shared().startAnimation();
    if (const int id = storedMusicClip(); id >= 0)
        engine::AudioEngine::shared().resume(id);
    // Comes last, so that listeners run after the frame loop and the music have been resumed.
    Foreground::announce();
}

}  // namespace app
