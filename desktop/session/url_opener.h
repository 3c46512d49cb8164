#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace desktop {

// How long a launcher has to fail before it counts as having opened the link. Debian's stock
// sensible-browser with no browser behind it exits 1 at once ("Couldn't find a suitable web
// browser!"); a launcher that hands the link on exits 0, and a browser started in the foreground
// is still running.
inline constexpr std::chrono::milliseconds kLauncherGrace{2000};

// The browser launchers on PATH in the order they are tried: xdg-open and the usual
// alternatives, the first of each name found.
std::vector<std::string> findBrowsers();

// The first of findBrowsers(); empty when there is none.
std::string findBrowser();

// Gives a web address to each launcher in turn until one takes it: one that exits 0 or is still
// running after `grace` has opened it, one that exits otherwise within it counts as none. Blocks
// for as long as that takes (up to `grace` for each); true when a launcher opened it. The
// launcher runs in a process group of its own with nothing on its standard streams, and a
// launcher still running is reaped whenever it ends. Only for addresses already checked to be
// web addresses.
bool launchBrowser(const std::string& url, const std::vector<std::string>& launchers,
                   std::chrono::milliseconds grace = kLauncherGrace);

// openUrlOr without anything shown instead.
void openUrl(const std::string& url);

// The window's web and link views: the address is printed on standard output, then opened in
// the system's browser on a thread of its own, so the caller (the frame loop) never waits for a
// launcher. When no launcher opens it, `showInstead` gets the address on the main thread: it is
// posted to the engine's main queue, which the director runs during a later tick. Only http://
// and https:// addresses are opened; anything else is refused with a log line and neither
// opened nor shown. The future says whether a launcher opened the address once that is known
// (after `showInstead` was posted, when it was).
std::shared_future<bool> openUrlOr(const std::string& url,
                                   std::function<void(const std::string&)> showInstead);

// Waits until every address handed to a launcher has been decided, so nothing is posted to an
// engine that is gone (the window's end).
void waitForUrlOpeners();

}  // namespace desktop
