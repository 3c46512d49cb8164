#pragma once

#include <functional>
#include <string>

namespace desktop {

// The window's web and link views: the address is printed on standard output, then opened in
// the system's browser when one is installed (xdg-open and the usual alternatives), without
// waiting for it. Only http:// and https:// addresses are opened; anything else is refused with
// a log line.
void openUrl(const std::string& url);

// openUrl, and where no browser launcher is installed `showInstead` with the address, so the
// window can show it to the user instead of nothing happening.
void openUrlOr(const std::string& url, const std::function<void(const std::string&)>& showInstead);

// The first browser launcher found on PATH; empty when there is none.
std::string findBrowser();

}  // namespace desktop
