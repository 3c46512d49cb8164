#pragma once

#include <string>

namespace desktop {

// The window's web and link views: the address is printed on standard output, then opened in
// the system's browser when one is installed (xdg-open and the usual alternatives), without
// waiting for it. Only http:// and https:// addresses are opened; anything else is refused with
// a log line.
void openUrl(const std::string& url);

// The first browser launcher found on PATH; empty when there is none.
std::string findBrowser();

}  // namespace desktop
