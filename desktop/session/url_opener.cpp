#include "session/url_opener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/web_url.h"
#include "host/value.h"

extern char** environ;

namespace desktop {
namespace {

// The watchers still deciding, so the window's end can wait for them.
struct Watchers {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
};

Watchers& watchers() {
    static Watchers* all = new Watchers;  // never destroyed: a watcher may outlive main's statics
    return *all;
}

// Starts one launcher with the address as its only argument; 0 when it could not be started.
pid_t spawnLauncher(const std::string& launcher, const std::string& url) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // A browser writes chatter on its streams, and the window's terminal is not its place.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A group of its own: Ctrl-C in the terminal and `timeout`'s signal to the app's group end
    // the app, not the browser the user opened. Signals as a fresh program has them, whatever
    // the thread that starts it blocks.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGTERM, SIGPIPE, SIGHUP, SIGQUIT}) sigaddset(&defaults, sig);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const char* argv[] = {launcher.c_str(), url.c_str(), nullptr};
    pid_t pid = 0;
    const int error =
        posix_spawn(&pid, launcher.c_str(), &actions, &attr, const_cast<char**>(argv), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        engine::log("UrlOpener: cannot start %s: %s", launcher.c_str(), std::strerror(error));
        return 0;
    }
    return pid;
}

enum class Outcome { Opened, Failed };

Outcome waitForLauncher(pid_t pid, const std::string& launcher, std::chrono::milliseconds grace) {
    const auto until = std::chrono::steady_clock::now() + grace;
    while (true) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return Outcome::Opened;
            if (WIFEXITED(status))
                engine::log("UrlOpener: %s exited with status %d", launcher.c_str(),
                            WEXITSTATUS(status));
            else
                engine::log("UrlOpener: %s ended by signal %d", launcher.c_str(),
                            WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            return Outcome::Failed;
        }
        if (done < 0 && errno != EINTR) {
            // Someone else reaped it, so its status is unknown: it did not fail where we saw.
            return Outcome::Opened;
        }
        if (std::chrono::steady_clock::now() >= until)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Still running after the grace: a browser in the foreground, which has the link. It is
    // reaped whenever it ends, so no zombie stays behind.
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return Outcome::Opened;
}
}  // namespace

std::vector<std::string> findBrowsers() {
    std::vector<std::string> found;
    const char* path = std::getenv("PATH");
    if (!path)
        return found;
    for (const char* name : {"xdg-open", "sensible-browser", "x-www-browser", "firefox", "chromium",
                             "google-chrome"}) {
        std::stringstream dirs(path);
        std::string dir;
        while (std::getline(dirs, dir, ':')) {
            if (dir.empty())
                continue;
            const std::string candidate = dir + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) {
                found.push_back(candidate);
                break;
            }
        }
    }
    return found;
}

std::string findBrowser() {
    const auto all = findBrowsers();
    return all.empty() ? std::string() : all.front();
}

bool launchBrowser(const std::string& url, const std::vector<std::string>& launchers,
                   std::chrono::milliseconds grace) {
    for (const std::string& launcher : launchers) {
        const pid_t pid = spawnLauncher(launcher, url);
        if (pid != 0 && waitForLauncher(pid, launcher, grace) == Outcome::Opened)
            return true;
    }
    return false;
}

void openUrl(const std::string& url) {
    openUrlOr(url, nullptr);
}

std::shared_future<bool> openUrlOr(const std::string& url,
                                   std::function<void(const std::string&)> showInstead) {
    std::promise<bool> decided;
    std::shared_future<bool> result = decided.get_future().share();
    // Links come from the content server too: a launcher given "--manual" or "file:///..."
    // would take an option or open a local file, so nothing but a web address reaches it.
    if (!engine::isWebUrl(url)) {
        engine::log("UrlOpener: refused %s: only http and https links are opened",
                    host::quoteText(url).c_str());
        decided.set_value(false);
        return result;
    }
    std::printf("pomuta: web view %s\n", url.c_str());
    std::fflush(stdout);
    // PATH and the engine's queue are read here, on the caller's thread.
    std::vector<std::string> launchers = findBrowsers();
    engine::MainQueue& queue = engine::MainQueue::shared();
    {
        std::lock_guard lock(watchers().mutex);
        ++watchers().running;
    }
    std::thread([url, launchers = std::move(launchers), showInstead = std::move(showInstead),
                 &queue, decided = std::move(decided)]() mutable {
        const bool opened = launchBrowser(url, launchers);
        if (!opened) {
            engine::log("UrlOpener: no browser opened %s; the address is shown instead",
                        host::quoteText(url).c_str());
            if (showInstead)
                queue.post([showInstead, url] { showInstead(url); });
        }
        decided.set_value(opened);
        std::lock_guard lock(watchers().mutex);
        if (--watchers().running == 0)
            watchers().idle.notify_all();
    }).detach();
    return result;
}

void waitForUrlOpeners() {
    std::unique_lock lock(watchers().mutex);
    watchers().idle.wait(lock, [] { return watchers().running == 0; });
}

}  // namespace desktop
