#pragma once

#include <optional>

// How My Page answers failed location fixes: one failure starts a retry every second, the
// twelfth failure gives up with the dialog. The count lives as long as the scene and is never
// reset, so a later episode only counts on.
namespace mypage {

class LocationRetry {
  public:
    enum class Action {
        StartRetrying,      // schedule the location request every second
        CountOn,            // counted; retries already scheduled, if any, go on
        StopAndShowDialog,  // stop the retries, show the network and location dialog
    };
    static constexpr int kMaxCount = 11;

    // A fix failed with code 0 (no location for now).
    Action onFailure();
    // A fix arrived; true when the repeating request has to be stopped.
    bool onSuccess() const { return count_ > 0; }
    int count() const { return count_; }

  private:
    int count_ = 0;
};

// Why the host could not give a location. The host sends these numbers to `onCancel`.
enum class LocationFailure : int {
    NoFix = 0,       // no location for now: retried, then the network and location dialog
    ServiceOff = 1,  // the location service is off
    NoNetwork = 2,   // no network
};

// The failure of a code from the host; nothing for a code the host does not send.
std::optional<LocationFailure> locationFailureFromCode(int code);

// The text of the dialog for a location failure.
const char* locationFailureText(LocationFailure failure);

}  // namespace mypage
