/*
 * Decides what follows a failed location fix and supplies the dialog texts, leaving the scheduling
 * and showing to the caller.
 */
#include "mypage/location_retry.h"

namespace mypage {

// Failure 1 starts the retries and failures 2 to 11 count on. From the twelfth the count stays at
// 11, so each further failure asks for the dialog again.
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

std::optional<LocationFailure> locationFailureFromCode(int code) {
    switch (code) {
        case 0:
            return LocationFailure::NoFix;
        case 1:
            return LocationFailure::ServiceOff;
        case 2:
            return LocationFailure::NoNetwork;
        default:
            return std::nullopt;
    }
}

const char* locationFailureText(LocationFailure failure) {
    switch (failure) {
        case LocationFailure::NoFix:
            return "ネットワークと\n位置情報サービスを\n有効にしてください";
        case LocationFailure::ServiceOff:
            return "位置情報サービスを\n有効にしてください";
        case LocationFailure::NoNetwork:
            return "ネットワークを\n有効にしてください";
    }
    // Reached only by a value cast from outside the enum.
    return "";
}

}  // namespace mypage
