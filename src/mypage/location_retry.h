#pragma once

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

// The text of the dialog for a location failure code from the host; nullptr for a code the host
// does not send.
const char* locationFailureText(int code);

}  // namespace mypage
