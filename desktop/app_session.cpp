/*
 * Runs the app inside a desktop process: opens its data directory, feeds its settings, starts the
 * delegate and drives it frame by frame. prepare() comes first, since it finds the directory in
 * which launch() opens the store. launch() resets the shared engine services and builds a new
 * delegate, and restart() takes the same path again. The embedded server, the audio output and the
 * message presenter are held by the session, so they carry over to the next launch.
 */
#include "app_session.h"

#include <cstdio>
#include <filesystem>

#include "ads/ad_networks.h"
#include "app/app_delegate.h"
#include "app/settings.h"
#include "engine/audio.h"
#include "engine/bitmap_font.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/files.h"
#include "engine/http_client.h"
#include "engine/image_info.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/store.h"
#include "host/host_activity.h"
#include "services/server.h"

namespace desktop {
namespace {
// Far above any reply of the embedded services; only a remote server given on the command line
// could take this long, and then the frame goes on without its reply.
constexpr std::chrono::milliseconds kSettleLimit{10'000};
}  // namespace

AppSession::AppSession(Options options) : options_(std::move(options)) {}

// The store closes once the scenes, requests and queued calls are gone, so a late write from them
// still finds it open. The embedded server stops last, after the HTTP client has shut down.
AppSession::~AppSession() {
    engine::Director::shared().reset();
    engine::HttpClient::shared().shutdown();
    engine::AudioEngine::shared().reset();
    engine::MessageBox::shared().reset();
    engine::MainQueue::shared().clear();
    engine::AutoreleasePool::shared().drain();
    engine::Store::shared().close();
    delegate_.reset();
    if (server_)
        server_->stop();
}

bool AppSession::prepare(std::string& error) {
    auto& files = engine::Files::shared();
    // An empty option keeps the path Files already has; reading it back gives dataDir_ the path in
    // use either way.
    if (!options_.dataDir.empty())
        files.setWritablePath(options_.dataDir);
    dataDir_ = files.writablePath();
    std::error_code ec;
    if (!std::filesystem::is_directory(dataDir_, ec)) {
        error = "cannot create the data directory " + dataDir_;
        return false;
    }
    engine::Log::shared().setEcho(options_.echoLogs);
    const auto opened = engine::Store::shared().openFile(dataDir_);
    if (!opened.message.empty())
        std::fprintf(stderr, "pomuta: %s\n", opened.message.c_str());
    // launch() reads the settings again and reports what it finds there, once.
    engine::Log::shared().setEcho(false);
    // The result is held back so that the echo setting is restored on failure too.
    const bool applied = applySettings(error);
    engine::Log::shared().setEcho(options_.echoLogs);
    return applied;
}

// Later sources win: load() comes first, then the command-line addresses, then the embedded
// server's address where a setting still asks for it. A refused address returns at once, so the
// steps after it do not run.
bool AppSession::applySettings(std::string& error) {
    auto& settings = app::Settings::shared();
    settings.reset();
    settings.load();
    if (!options_.contentServer.empty() && !settings.set("contentServer", options_.contentServer)) {
        error = "not a server address: " + options_.contentServer;
        return false;
    }
    if (!options_.weatherService.empty() &&
        !settings.set("weatherService", options_.weatherService)) {
        error = "not a server address: " + options_.weatherService;
        return false;
    }
    const bool content = settings.contentServerEmbedded();
    const bool weather = settings.weatherServiceEmbedded();
    if (!content && !weather)
        return true;
    // One server answers for both settings and is kept for later launches. If it fails to start it
    // is dropped, so the next call tries a new one instead of using the address of one that never
    // ran.
    if (!server_) {
        server_ = std::make_unique<services::Server>();
        if (options_.echoLogs)
            server_->setLogSink(
                [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
        else
            server_->setLogSink([](const std::string&) {});
        if (!server_->start()) {
            server_.reset();
            error = "the embedded services could not start";
            return false;
        }
    }
    // The address stays the same while `network down` has the server stopped.
    const std::string base = server_->baseUrl();
    if (content)
        settings.set("contentServer", base);
    if (weather)
        settings.set("weatherService", base);
    return true;
}

void AppSession::reportSettingsDamage() const {
    const std::string& damage = app::Settings::shared().damage();
    if (damage.empty())
        return;
    // The window echoes the app's log, which has the line already.
    if (!engine::Log::shared().echo())
        std::fprintf(stderr, "pomuta: %s\n", damage.c_str());
    engine::messageBox(app::kSettingsDamagedText, app::kSettingsDamagedTitle);
}

void AppSession::resetLaunchState() {
    // Scenes go first: their destructors may still write the store or cancel requests.
    engine::Director::shared().reset();
    engine::HttpClient::shared().reset();
    auto& audio = engine::AudioEngine::shared();
    audio.reset();
    audio.setOutput(audioOutput_);
    engine::EventDispatcher::shared().reset();
    engine::MainQueue::shared().clear();
    engine::AutoreleasePool::shared().drain();
    engine::Log::shared().clear();
    engine::MessageBox::shared().reset();
    engine::MessageBox::shared().setPresenter(presenter_);
    engine::ImageInfo::shared().reset();
    engine::BitmapFontCache::shared().reset();
    // Pictures may have changed on disk between two runs of a process.
    engine::Renderer::shared().reset();
    host::Host::active().startSession();
    ads::AdNetworks::shared().reset();
    background_ = false;
}

// A failure in applySettings() is logged and the app still starts. The damage report has to follow
// resetLaunchState(), which resets the message boxes and sets their presenter; coming before the
// delegate, it precedes any box the app raises.
void AppSession::launch() {
    resetLaunchState();
    delegate_.reset();
    const auto opened = engine::Store::shared().openFile(dataDir_);
    if (!opened.message.empty())
        std::fprintf(stderr, "pomuta: %s\n", opened.message.c_str());
    std::string error;
    if (!applySettings(error))
        engine::log("AppSession: %s", error.c_str());
    reportSettingsDamage();
    engine::Director::shared().setFrameSize(options_.frame);
    delegate_ = std::make_unique<app::AppDelegate>();
    delegate_->applicationDidFinishLaunching();
}

void AppSession::restart() {
    launch();
}

void AppSession::frame(float dt) {
    if (background_) {
        engine::Clock::shared().advance(dt);
        return;
    }
    // Waiting before the tick lets replies to requests from earlier frames arrive first, so a
    // script does not depend on how fast they come.
    if (options_.settleNetwork)
        engine::HttpClient::shared().waitUntilIdle(kSettleLimit);
    engine::Director::shared().tick(dt);
}

// Cuts the time into steps of at most kFrame: two and a half frames' worth runs as two full frames
// and a half one. The 1e-9 bound drops the rounding residue of the subtractions, which could
// otherwise run as an extra, almost empty frame.
void AppSession::advance(double seconds) {
    double left = seconds;
    while (left > 1e-9) {
        const double dt = std::min<double>(kFrame, left);
        frame(static_cast<float>(dt));
        left -= dt;
    }
}

// Returns false, without calling the delegate, before the first launch or when already in the
// background, so the delegate's background and foreground calls alternate.
bool AppSession::enterBackground() {
    if (background_ || !delegate_)
        return false;
    background_ = true;
    delegate_->applicationDidEnterBackground();
    return true;
}

bool AppSession::enterForeground() {
    if (!background_ || !delegate_)
        return false;
    background_ = false;
    delegate_->applicationWillEnterForeground();
    return true;
}

bool AppSession::ended() const {
    return engine::Director::shared().isEnded();
}

void AppSession::setAudioOutput(engine::AudioOutput* output) {
    audioOutput_ = output;
    engine::AudioEngine::shared().setOutput(output);
}

void AppSession::setMessagePresenter(
    std::function<void(const engine::MessageBoxRecord&)> presenter) {
    presenter_ = std::move(presenter);
    engine::MessageBox::shared().setPresenter(presenter_);
}

}  // namespace desktop
