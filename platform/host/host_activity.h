#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "host/host_native_callbacks.h"
#include "host/value.h"

namespace host {

class Channel;

// The class the native side looks its static methods up in.
inline constexpr const char* kActivityClass = "jp/pomuta/app/AppActivity";

// The desktop stand-in for the host activity. It publishes every static method of the
// activity on the channel, records each call, and answers later: picker, location, posting and
// density requests wait in a queue per kind until a test, a script or the window answers them
// (oldest first); location and density can be answered automatically. Every answer reaches the
// native callbacks through engine::MainQueue, so it is delivered on the next frame and never
// inside the call that asked. Main thread only.
class HostActivity final : public Host {
  public:
    static HostActivity& shared();

    void setNativeCallbacks(const NativeCallbacks& callbacks) { callbacks_ = callbacks; }
    // Through Channel::shared(), after taking `answers` as its callbacks.
    bool callStaticVoid(const char* className, const char* name, const char* signature,
                        const std::vector<Value>& args, const NativeCallbacks& answers) override;
    // The environment the callbacks run in; tests check that no character buffer is left taken.
    const Env& env() const { return env_; }

    const std::vector<Call>& calls() const override { return calls_; }
    void clearCalls() override { calls_.clear(); }

    size_t pendingCount(Request kind) const override { return queue(kind).size(); }
    const Call* oldestPending(Request kind) const override;

    bool answerPicker(int hour, int minute) override;
    bool cancelPicker() override;
    bool answerLocation(std::string latitude, std::string longitude) override;
    bool cancelLocation() override;
    bool answerPost(bool posted) override;
    bool answerDensity(float density) override;
    bool failDensity() override;
    void reportAuth(bool signedIn) override;

    void setAutoLocation(std::optional<Location> fix) override { autoLocation_ = std::move(fix); }
    void setAutoDensity(std::optional<float> density) override { autoDensity_ = density; }
    const std::optional<Location>& autoLocation() const override { return autoLocation_; }
    std::optional<float> autoDensity() const override { return autoDensity_; }

    // The desktop window opens web and link views in the system browser.
    void setUrlOpener(std::function<void(const std::string& url)> opener) override {
        urlOpener_ = std::move(opener);
    }

    // Files the host keeps in the data directory.
    static std::string alarmPath();
    static std::string outboxPath();
    static std::string analyticsPath();

    // The desktop's device services behind the calls (host_files.cpp), which also serve the
    // Java host's calls. A file that cannot be written is logged and the call goes on.
    // alarmSetting's seven values; alarmCanceling.
    static void writeAlarm(const std::vector<Value>& args);
    static void writeNoAlarm();
    // A post waiting in the outbox; returns its folder (empty when it could not be made).
    static std::string writeOutboxEntry(const std::string& method, const std::string& text,
                                        const std::string& imagePath, const std::string& link);
    static void markOutboxEntry(const std::string& entry, bool posted);
    // setup, sendScreen and sendEvent with their arguments.
    static void appendAnalytics(const std::string& call, const std::vector<Value>& args);

    void startSession() override;
    // Called when the channel is made.
    void publishOn(Channel& channel);

  private:
    struct Pending {
        Call call;
        std::string outboxEntry;  // posts only: the folder the post was written to
    };

    HostActivity();
    std::deque<Pending>& queue(Request kind);
    const std::deque<Pending>& queue(Request kind) const;
    void record(std::string method, const std::vector<Value>& args);
    void enqueue(Request kind, std::string outboxEntry = {});
    std::optional<Pending> takeOldest(Request kind);
    // Posts a native callback to the main queue; dropped if the session ends before it runs.
    // `call` returns false when the native side exported no such callback.
    void deliver(const char* name, std::function<bool(const NativeCallbacks&, Env*, Object*)> call);

    void onGetPicker();
    void onDeleteTimePicker();
    void onGetLocation();
    void onTweet(const std::string& method, const std::string& text, const std::string& image,
                 const std::string& link);
    void onGetDensity();
    void onOpenUrl(const std::string& url);

    NativeCallbacks callbacks_;
    Env env_;
    Object activity_;
    std::vector<Call> calls_;
    std::deque<Pending> pickers_, locations_, posts_, densities_;
    std::optional<Location> autoLocation_;
    std::optional<float> autoDensity_;
    std::function<void(const std::string&)> urlOpener_;
    uint64_t session_ = 0;
};

}  // namespace host
