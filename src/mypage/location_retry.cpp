#include "mypage/location_retry.h"

namespace mypage {

LocationRetry::Action LocationRetry::onFailure() {
    if (count_ == 0) {
        count_ = 1;
        return Action::StartRetrying;
    }
    if (count_ < kMaxCount) {
        ++count_;
        return Action::CountOn;
    }
    return Action::StopAndShowDialog;
}

const char* locationFailureText(int code) {
    switch (code) {
        case 0:
            return "ネットワークと\n位置情報サービスを\n有効にしてください";
        case 1:
            return "位置情報サービスを\n有効にしてください";
        case 2:
            return "ネットワークを\n有効にしてください";
        default:
            return nullptr;
    }
}

}  // namespace mypage
