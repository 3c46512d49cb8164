#include "session/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/log.h"
#include "engine/web_url.h"
#include "host/value.h"

extern char** environ;

namespace desktop {

std::string findBrowser() {
    const char* path = std::getenv("PATH");
    if (!path)
        return {};
    for (const char* name : {"xdg-open", "sensible-browser", "x-www-browser", "firefox", "chromium",
                             "google-chrome"}) {
        std::stringstream dirs(path);
        std::string dir;
        while (std::getline(dirs, dir, ':')) {
            if (dir.empty())
                continue;
            const std::string candidate = dir + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
    }
    return {};
}

void openUrl(const std::string& url) {
    // Links come from the content server too: a launcher given "--manual" or "file:///..."
    // would take an option or open a local file, so nothing but a web address reaches it.
    if (!engine::isWebUrl(url)) {
        engine::log("UrlOpener: refused %s: only http and https links are opened",
                    host::quoteText(url).c_str());
        return;
    }
    std::printf("pomuta: web view %s\n", url.c_str());
    std::fflush(stdout);
    const std::string browser = findBrowser();
    if (browser.empty())
        return;
    // A shell puts the browser in the background and exits at once, so nothing is left to
    // reap; the address reaches the browser as an argument, never as shell text.
    const char* argv[] = {"/bin/sh",       "-c",        "\"$0\" \"$1\" >/dev/null 2>&1 &",
                          browser.c_str(), url.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) == 0)
        ::waitpid(pid, nullptr, 0);
}

void openUrlOr(const std::string& url, const std::function<void(const std::string&)>& showInstead) {
    openUrl(url);
    if (findBrowser().empty() && showInstead)
        showInstead(url);
}

}  // namespace desktop
