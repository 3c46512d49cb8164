/*
 * Asks the content server for its date page and reports whether a usable answer came back.
 * checkNetwork() builds the address from the settings and hands getServerDate() an empty buffer,
 * libcurl fills that buffer through appendBody(), and the text itself is then dropped.
 */
#include "app/network_check.h"

#include <curl/curl.h>

#include "app/settings.h"
#include "engine/http_client.h"
#include "engine/log.h"
#include "engine/message_box.h"

namespace app {
namespace {
// libcurl may deliver one body in several pieces. It takes a return value other than the offered
// byte count as a write error and aborts the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}
}  // namespace

bool getServerDate(const std::string& url, std::string& buffer) {
    engine::ensureCurlInitialized();
    CURL* curl = curl_easy_init();
    if (!curl)
        return false;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &buffer);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 3L);
    // Keeps libcurl from using signals for its timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A resolver that hangs must not hold the clean-up past the timeout.
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // The emptiness test covers the whole buffer, so it speaks for the response only when the
    // caller passed an empty one.
    return result == CURLE_OK && !buffer.empty();
}

bool checkNetwork(bool showMessage, const std::string& message) {
    engine::log("MyPageScene:%s", "checkNetwork");
    std::string buffer;
    if (getServerDate(Settings::shared().contentServer() + "/pomuta/date.php", buffer)) {
        engine::log("ネットワークチェック：有効");
        return true;
    }
    engine::log("ネットワークチェック：無効");
    if (showMessage)
        engine::messageBox(message, "ネットワーク未接続");
    return false;
}

}  // namespace app
