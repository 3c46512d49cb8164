#pragma once

#include <string>

namespace app {

// Whether the content server answers its date page: a blocking GET of at most 3 seconds on the
// calling (main) thread. On a failure, `showMessage` also shows the message box titled
// "ネットワーク未接続" with `message`.
bool checkNetwork(bool showMessage, const std::string& message);

// The transfer behind it: true only for a completed transfer with status below 400 and a
// non-empty body, which is appended to `buffer`.
bool getServerDate(const std::string& url, std::string& buffer);

}  // namespace app
