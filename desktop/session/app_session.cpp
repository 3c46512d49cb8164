#include "session/app_session.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "ads/ad_networks.h"
#include "app/app_delegate.h"
#include "app/settings.h"
#include "compose/scenes.h"
#include "engine/audio.h"
#include "engine/bitmap_font.h"
#include "engine/clock.h"
#include "engine/context.h"
#include "engine/data_file.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/files.h"
#include "engine/http_client.h"
#include "engine/image_info.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/store.h"
#include "host/host_activity.h"
#include "services/server.h"
#include "session/termination.h"

namespace desktop {
namespace {
// Far above any reply of the embedded services; only a remote server given on the command line
// could take this long, and then the frame goes on without its reply.
constexpr std::chrono::milliseconds kSettleLimit{10'000};
}  // namespace

AppSession::AppSession(Options options) : options_(std::move(options)) {}

AppSession::~AppSession() {
    if (!prepared_)
        return;
    engine::Context::current().endScenes();
    engine::AudioEngine::shared().reset();
    engine::MessageBox::shared().reset();
    // Still told if even this last flush fails: headless that is a line on stderr.
    engine::Store::shared().close();
    engine::Store::shared().setFlushFailureHandler(nullptr);
    engine::Files::shared().setWriteFailureHandler(nullptr);
    delegate_.reset();
    if (server_)
        server_->stop();
    // lock_ goes last, once nothing writes the directory any more.
}

const engine::MessageBoxRecord& AppSession::unsavedBox() {
    static const engine::MessageBoxRecord box{
        "保存できませんでした",
        "最新の変更を保存できませんでした。ディスクの空きを確かめてください。変更はアプリを終了"
        "するまで残り、次に保存するときに書き込まれます。"};
    return box;
}

engine::MessageBoxRecord AppSession::unwrittenBox(const std::string& name) {
    return {"保存できませんでした",
            "データフォルダの「" + name +
                "」に書き込めませんでした。そこにリンクやフォルダなどが置かれていないか、ディスクの"
                "空きを確かめてください。"};
}

std::string AppSession::directoryName() const {
    std::string dir = dataDir_;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

AppSession::Refusal AppSession::refusal(const std::string& reason, const std::string& text) const {
    const std::string dir = directoryName();
    return {"cannot start on the data directory " + dir + ": " + reason,
            {"起動できません", text + "\n" + dir}};
}

std::optional<AppSession::Refusal> AppSession::prepare() {
    auto& files = engine::Files::shared();
    if (!options_.dataDir.empty())
        files.setWritablePath(options_.dataDir);
    // writablePath() makes the directory when it is missing.
    dataDir_ = files.writablePath();
    std::error_code ec;
    if (!std::filesystem::is_directory(dataDir_, ec))
        return refusal("it cannot be created", "データフォルダを作れません。");
    switch (lock_.acquire(dataDir_)) {
        case DataDirLock::Outcome::Held:
            break;
        case DataDirLock::Outcome::InUse:
            return refusal(lock_.error(),
                           "ほかのポムタがこのデータフォルダを使っています。そちらを終了してから"
                           "起動してください。");
        case DataDirLock::Outcome::Failed:
            return refusal(lock_.error(), "データフォルダを使えません。");
    }
    // A read-only directory (or file system) would start the app on a store it cannot keep.
    if (::access(dataDir_.c_str(), W_OK | X_OK) != 0)
        return refusal(std::string("it cannot be written (") + std::strerror(errno) + ")",
                       "データフォルダに書き込めません。");
    // Before anything is opened or written, so a refusal leaves the directory as it was.
    if (auto refused = checkDataFiles())
        return refused;
    engine::Log::shared().setEcho(options_.echoLogs);
    if (auto refused = openStore())
        return refused;
    if (auto refused = checkSettings()) {
        engine::Store::shared().close();
        return refused;
    }
    makePrivate();
    engine::Store::shared().setFlushFailureHandler(
        [this](const std::string& reason) { onFlushFailed(reason); });
    engine::Files::shared().setWriteFailureHandler(
        [this](const std::string& path, const std::string& error) { onWriteFailed(path, error); });
    prepared_ = true;
    return std::nullopt;
}

std::optional<AppSession::Refusal> AppSession::checkDataFiles() const {
    // The files of fixed names the app reads or writes here: whatever stands in the place of one
    // (a link planted to a file elsewhere, a FIFO, a folder) is refused now rather than met in
    // the middle of the run.
    const auto badFile = [this](const std::string& name, const std::string& reason) {
        return refusal(reason,
                       "データフォルダの「" + name +
                           "」が通常のファイルではありません。リンクやフォルダなどを取り除い"
                           "てから起動してください。");
    };
    std::string error;
    for (const std::string& name :
         {std::string("settings.json"), std::string(engine::HttpClient::kCookieFileName),
          std::string("analytics.log"), std::string("alarm.json")})
        if (!engine::checkDataFile(dataDir_ + name, error))
            return badFile(name, error);
    // The outbox is a folder of the app's own.
    const std::string outbox = host::HostActivity::outboxPath();
    const std::string folder = outbox.substr(0, outbox.size() - 1);
    const std::string kind = engine::dataFileKind(folder);
    if (!kind.empty() && kind != "a folder")
        return refusal(folder + " is " + kind + ", not a folder",
                       "データフォルダの「outbox」がフォルダではありません。取り除いてから起動して"
                       "ください。");
    return std::nullopt;
}

void AppSession::makePrivate() {
    // Only once everything else has been accepted: a refusal leaves even the mode as it was.
    bool tightened = false;
    std::string error;
    const std::string dir = directoryName();
    if (!engine::makePrivateFolder(dataDir_, tightened, error))
        privacyNote_ = "the data directory " + dir + " could not be made private: " + error;
    else if (tightened)
        privacyNote_ = "the data directory " + dir +
                       " could be read by other users; it is now private to its owner";
}

std::optional<AppSession::Refusal> AppSession::openStore() {
    opened_ = engine::Store::shared().openFile(dataDir_);
    storeFresh_ = true;
    if (!opened_.refused)
        return std::nullopt;
    if (!opened_.setAsidePath.empty())
        return refusal(opened_.message,
                       "保存データが壊れていたため「" +
                           std::filesystem::path(opened_.setAsidePath).filename().string() +
                           "」として残しましたが、新しい保存データを作れません。ディスクの空きを"
                           "確かめてください。");
    return refusal(opened_.message,
                   "保存データを開けません。ディスクの空きや、ほかのプログラムが使っていないかを"
                   "確かめてください。保存データはそのまま残してあります。");
}

std::optional<AppSession::Refusal> AppSession::checkSettings() {
    // launch() reads the settings again and reports what it finds there, once.
    auto& log = engine::Log::shared();
    const bool echo = log.echo();
    log.setEcho(false);
    auto refused = applySettings();
    log.setEcho(echo);
    return refused;
}

std::optional<AppSession::Refusal> AppSession::applySettings() {
    auto& settings = app::Settings::shared();
    settings.reset();
    settings.load();
    const auto notAddress = [&](const std::string& address) {
        const std::string line = "not a server address: " + address;
        return Refusal{line, {"起動できません", line}};
    };
    if (!options_.contentServer.empty() && !settings.set("contentServer", options_.contentServer))
        return notAddress(options_.contentServer);
    if (!options_.weatherService.empty() &&
        !settings.set("weatherService", options_.weatherService))
        return notAddress(options_.weatherService);
    const bool content = settings.contentServerEmbedded();
    const bool weather = settings.weatherServiceEmbedded();
    if (!content && !weather)
        return std::nullopt;
    if (!server_) {
        server_ = std::make_unique<services::Server>();
        if (options_.echoLogs)
            server_->setLogSink(
                [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
        else
            server_->setLogSink([](const std::string&) {});
        if (!server_->start()) {
            server_.reset();
            const std::string line = "the embedded services could not start";
            return Refusal{line, {"起動できません", line}};
        }
    }
    // The address stays the same while `network down` has the server stopped.
    const std::string base = server_->baseUrl();
    if (content)
        settings.set("contentServer", base);
    if (weather)
        settings.set("weatherService", base);
    return std::nullopt;
}

void AppSession::reportStore() {
    if (opened_.setAsidePath.empty())
        return;
    // The window's stderr carries the log already.
    if (!options_.echoLogs)
        std::fprintf(stderr, "pomuta: %s\n", opened_.message.c_str());
    engine::log("%s", opened_.message.c_str());
    engine::messageBox("保存データが壊れていたため、新しい保存データで始めます。壊れたデータは「" +
                           std::filesystem::path(opened_.setAsidePath).filename().string() +
                           "」としてデータフォルダに残してあります。",
                       "保存データ");
}

void AppSession::reportPrivacy() {
    if (privacyNote_.empty())
        return;
    if (!options_.echoLogs)
        std::fprintf(stderr, "pomuta: %s\n", privacyNote_.c_str());
    engine::log("AppSession: %s", privacyNote_.c_str());
    privacyNote_.clear();
}

void AppSession::onWriteFailed(const std::string& path, const std::string& error) {
    // The writer has logged the line; the window echoes the log on stderr already.
    if (!options_.echoLogs)
        std::fprintf(stderr, "pomuta: %s\n", error.c_str());
    const std::string name =
        path.compare(0, dataDir_.size(), dataDir_) == 0 ? path.substr(dataDir_.size()) : path;
    const auto box = unwrittenBox(name);
    engine::messageBox(box.text, box.title);
}

void AppSession::onFlushFailed(const std::string& reason) {
    if (!options_.echoLogs)
        std::fprintf(stderr,
                     "pomuta: the latest changes could not be saved (%s); they are kept and "
                     "written at the next save\n",
                     reason.c_str());
    engine::log("AppSession: the latest changes could not be saved (%s)", reason.c_str());
    engine::messageBox(unsavedBox().text, unsavedBox().title);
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
    engine::Context::current().endScenes();
    engine::HttpClient::shared().reset();
    auto& audio = engine::AudioEngine::shared();
    audio.reset();
    audio.setOutput(audioOutput_);
    engine::EventDispatcher::shared().reset();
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

void AppSession::launch() {
    if (!storeFresh_) {
        // A second launch in this process reads the store afresh, as a new process would.
        if (const auto refused = restart())
            engine::log("AppSession: %s", refused->line.c_str());
        return;
    }
    resetLaunchState();
    delegate_.reset();
    storeFresh_ = false;
    // The file checkSettings() accepted, read again into the log that this launch starts.
    if (const auto refused = applySettings())
        engine::log("AppSession: %s", refused->line.c_str());
    reportPrivacy();
    reportStore();
    reportSettingsDamage();
    engine::Director::shared().setFrameSize(options_.frame);
    // The scenes open one another by id; this program is the one that knows them all.
    compose::registerScenes();
    delegate_ = std::make_unique<app::AppDelegate>();
    delegate_->applicationDidFinishLaunching();
}

std::optional<AppSession::Refusal> AppSession::restart() {
    // Scenes go before the store is closed: their destructors may still write it.
    resetLaunchState();
    delegate_.reset();
    if (auto refused = checkDataFiles())
        return refused;
    if (auto refused = openStore())
        return refused;
    if (auto refused = checkSettings())
        return refused;
    launch();
    return std::nullopt;
}

namespace {
AppSession::FrameHook g_frameHook = nullptr;
}  // namespace

void AppSession::setFrameHook(FrameHook hook) {
    g_frameHook = hook;
}

bool AppSession::hasFrameHook() {
    return g_frameHook != nullptr;
}

void AppSession::frame(float dt) {
    if (g_frameHook)
        g_frameHook(*this);
    if (background_) {
        engine::Clock::shared().advance(dt);
        return;
    }
    if (options_.settleNetwork)
        engine::HttpClient::shared().waitUntilIdle(kSettleLimit);
    engine::Director::shared().tick(dt);
}

void AppSession::advance(double seconds) {
    double left = seconds;
    while (left > 1e-9 && !Termination::requested()) {
        const double dt = std::min<double>(kFrame, left);
        frame(static_cast<float>(dt));
        left -= dt;
    }
}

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
