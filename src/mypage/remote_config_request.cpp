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

void applyConfigResponse(bool succeeded, const std::string& body, std::vector<TalkLinkUrl>& links) {
    if (!succeeded) {
        engine::log("HttpRequest failed (callbackHttpRequestConfig)");
        return;
    }
    applyRemoteConfigReply(body, links);
}
}  // namespace

void MyPageScene::getConfig(int) {
    engine::log("MyPageScene:%s", "getConfig");
    engine::HttpRequest request;
    request.url = app::Settings::shared().contentServer() + kConfigPath;
    request.method = engine::HttpMethod::Post;
    request.tag = kConfigTag;
    // The request is made once per launch, so its reply is stored whichever scene runs when it
    // lands; only the talk links need the My Page that asked.
    engine::WeakRef<MyPageScene> self(this);
    request.callback = [self](bool succeeded, int status, const std::string& body,
                              const std::string& error) {
        if (MyPageScene* scene = self.get()) {
            scene->callbackHttpRequestConfig(succeeded, status, body, error);
            return;
        }
        std::vector<TalkLinkUrl> noScene;
        applyConfigResponse(succeeded, body, noScene);
    };
    engine::HttpClient::shared().send(std::move(request));
}

void MyPageScene::callbackHttpRequestConfig(bool succeeded, int, const std::string& body,
                                            const std::string&) {
    applyConfigResponse(succeeded, body, _talkLinkUrl);
}

}  // namespace mypage
