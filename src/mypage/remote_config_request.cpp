// The configuration request of the first My Page of a launch and what its reply changes.
#include "app/settings.h"
#include "engine/http_client.h"
#include "engine/log.h"
#include "mypage/my_page_scene.h"
#include "mypage/remote_config.h"

namespace mypage {
namespace {
constexpr const char* kConfigPath = "/pomuta/config_android_v106.php";
constexpr const char* kConfigTag = "conf";
}  // namespace

void MyPageScene::getConfig(int) {
    engine::log("MyPageScene:%s", "getConfig");
    engine::HttpRequest request;
    request.url = app::Settings::shared().contentServer() + kConfigPath;
    request.method = engine::HttpMethod::Post;
    request.tag = kConfigTag;
    // A My Page left before the reply never sees it; the next launch asks again.
    request.owner = engine::WeakRef<engine::Ref>(this);
    request.callback = [this](bool succeeded, int status, const std::string& body,
                              const std::string& error) {
        callbackHttpRequestConfig(succeeded, status, body, error);
    };
    engine::HttpClient::shared().send(std::move(request));
}

void MyPageScene::callbackHttpRequestConfig(bool succeeded, int, const std::string& body,
                                            const std::string&) {
    if (!succeeded) {
        engine::log("HttpRequest failed (callbackHttpRequestConfig)");
        return;
    }
    applyRemoteConfigReply(body, _talkLinkUrl);
}

}  // namespace mypage
