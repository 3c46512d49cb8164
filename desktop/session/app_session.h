#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/geometry.h"
#include "engine/message_box.h"
#include "engine/store.h"
#include "session/data_dir_lock.h"

namespace app {
class AppDelegate;
}
namespace engine {
class AudioOutput;
}
namespace services {
class Server;
}

namespace desktop {

// The app as one process would run it, on one data directory: the store and settings of that
// directory, the embedded stand-in services when the settings ask for them, and launches of the
// app delegate. What belongs to the runner rather than to the app (the clock, the random queue,
// the services and their switches, the host's automatic answers) carries on across restart().
class AppSession {
  public:
    struct Options {
        std::string dataDir;  // empty: the user's data directory
        engine::Size frame{720, 1280};
        // Command-line overrides of the server settings; empty keeps the settings' value.
        std::string contentServer;
        std::string weatherService;
        // Send the services' request lines to standard error (the window); headless they are
        // dropped, as are the app's log lines on standard error.
        bool echoLogs = false;
        // Headless: before each frame, wait for network transfers in flight, so that a reply
        // always arrives on the frame after its request however fast frames run.
        bool settleNetwork = false;
    };

    // Why the app cannot run: the process shows it and exits with status 2. A refusal on the
    // data directory (it cannot be made or written, another process holds it, one of the app's
    // files there is a link, a FIFO, a device or a folder, the store cannot be opened) leaves
    // everything in the directory as it was.
    struct Refusal {
        std::string line;              // for stderr, naming the data directory and the reason
        engine::MessageBoxRecord box;  // what the window shows before it closes
    };

    explicit AppSession(Options options);
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    // Takes the data directory for this process, opens its store and settings, applies the
    // overrides and starts the embedded services if needed; nullopt when the app can run. The
    // store stays open for the first launch.
    std::optional<Refusal> prepare();
    const std::string& dataDir() const { return dataDir_; }

    void setFrameSize(engine::Size pixels) { options_.frame = pixels; }
    engine::Size frameSize() const { return options_.frame; }

    // Runs the app's launch sequence; the title scene is then running. A store set aside as
    // damaged by prepare() is reported here, in the log and a message box of this launch.
    void launch();
    // Ends this launch as a process exit would (scenes torn down, the store flushed and closed)
    // and launches again on the same data directory, reading the store and settings afresh. A
    // refusal leaves no app running.
    std::optional<Refusal> restart();
    bool launched() const { return delegate_ != nullptr; }

    static constexpr float kFrame = 1.0f / 60;
    // One frame of `dt`; in the background the frame loop is stopped and only the clock moves.
    void frame(float dt = kFrame);
    // Called at the start of every frame, in the background too, before anything of the frame
    // runs: where a host that owns the process hands the engine what it posted to the engine
    // thread (its input and lifecycle, which must reach a stopped frame loop too). One for the
    // process; null for none.
    using FrameHook = void (*)(AppSession& session);
    static void setFrameHook(FrameHook hook);
    // A host that hands over its events only through the hook needs a frame to get them through.
    static bool hasFrameHook();
    // Frames of 1/60 s until `seconds` have passed (a shorter last frame if needed).
    void advance(double seconds);

    // False when the app is in that state already.
    bool enterBackground();
    bool enterForeground();
    bool inBackground() const { return background_; }
    bool ended() const;

    // The embedded services; null when both servers were given.
    services::Server* services() const { return server_.get(); }

    // Where sounds become audible and message boxes are shown (the window); both are kept
    // across restarts.
    void setAudioOutput(engine::AudioOutput* output);
    void setMessagePresenter(std::function<void(const engine::MessageBoxRecord&)> presenter);

    // The message box that tells the user once that the latest changes could not be saved.
    static const engine::MessageBoxRecord& unsavedBox();
    // The one that tells of a file of the data directory (`name`, as it is named there) that
    // could not be written, once until that file is written again.
    static engine::MessageBoxRecord unwrittenBox(const std::string& name);

  private:
    // The data directory without its trailing slash, as lines name it.
    std::string directoryName() const;
    // A link, FIFO, device or folder in the place of one of the app's files refuses the start.
    std::optional<Refusal> checkDataFiles() const;
    // Takes the rights of others away from the directory; what it did is told by the launch.
    void makePrivate();
    void reportPrivacy();
    void onWriteFailed(const std::string& path, const std::string& error);
    std::optional<Refusal> openStore();
    // Reads the settings without echoing what it logs, to refuse a start before anything runs.
    std::optional<Refusal> checkSettings();
    std::optional<Refusal> applySettings();
    Refusal refusal(const std::string& reason, const std::string& text) const;
    // A settings.json that could not be read: a line on stderr and a message box.
    void reportSettingsDamage() const;
    void resetLaunchState();
    void reportStore();
    void onFlushFailed(const std::string& reason);

    Options options_;
    std::string dataDir_;
    DataDirLock lock_;
    bool prepared_ = false;
    // What opening the store found, reported by the next launch.
    engine::Store::OpenResult opened_;
    bool storeFresh_ = false;  // opened by prepare() or restart() and not launched on yet
    std::unique_ptr<services::Server> server_;
    std::unique_ptr<app::AppDelegate> delegate_;
    engine::AudioOutput* audioOutput_ = nullptr;
    std::function<void(const engine::MessageBoxRecord&)> presenter_;
    bool background_ = false;
    // The directory made private (or that it could not be), for the next launch to tell once.
    std::string privacyNote_;
};

}  // namespace desktop
