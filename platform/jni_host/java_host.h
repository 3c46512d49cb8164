#pragma once

#include <jni.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"

namespace host::jni {

// The Java host (jp.pomuta.app.RecordingHost behind jp.pomuta.app.AppActivity) driven through
// JNI, so that a script, a window or a test speaks to it as to the desktop host: its record,
// pending requests and answers are the Java object's. Once per frame, on the main thread, it
// drains the activity's queue of answers, which reach the natives from there. The desktop's
// device services act on every call the Java host receives, right after it: the alarm file, the
// outbox (a post marked when it is answered), the analytics log, and the URL opener for web and
// link views. Main thread only.
class JavaHost final : public Host {
  public:
    static JavaHost& shared();

    // Binds to the activity and its recording host in the running VM (a fresh recording host
    // if another is plugged in). False with a reason when the classes are not there.
    bool attach(std::string& error);
    bool attached() const { return activity_ != nullptr; }

    // Through jni::callStaticVoid on the calling thread's JNIEnv.
    bool callStaticVoid(const char* className, const char* name, const char* signature,
                        const std::vector<Value>& args, const NativeCallbacks& answers) override;

    const std::vector<Call>& calls() const override;
    void clearCalls() override;
    size_t pendingCount(Request kind) const override;
    const Call* oldestPending(Request kind) const override;

    bool answerPicker(int hour, int minute) override;
    bool cancelPicker() override;
    bool answerLocation(std::string latitude, std::string longitude) override;
    bool cancelLocation() override;
    bool answerPost(bool posted) override;
    bool answerDensity(float density) override;
    bool failDensity() override;
    void reportAuth(bool signedIn) override;

    void setAutoLocation(std::optional<Location> fix) override;
    void setAutoDensity(std::optional<float> density) override;
    const std::optional<Location>& autoLocation() const override { return autoLocation_; }
    std::optional<float> autoDensity() const override { return autoDensity_; }

    void setUrlOpener(std::function<void(const std::string& url)> opener) override {
        urlOpener_ = std::move(opener);
    }

    // Also arms the once-per-frame drain on engine::MainQueue, where the desktop host's answers
    // are delivered too.
    void startSession() override;

    // Runs the answers the activity has queued (what the per-frame drain does); returns how
    // many ran.
    int drain();

  private:
    JavaHost() = default;
    void armDrain();
    // The device services for the calls received since the last time.
    void serveNewCalls();
    bool callBoolean(jmethodID method, const std::vector<jvalue>& args) const;
    void callVoid(jmethodID method, const std::vector<jvalue>& args) const;
    // Converts one boxed Java argument; false for a type the channel cannot carry.
    static bool toValue(JNIEnv* env, jobject boxed, Value& out);
    std::vector<Value> toValues(JNIEnv* env, jobjectArray array) const;

    jobject activity_ = nullptr;  // global references
    jobject recorder_ = nullptr;
    jclass integerClass_ = nullptr, floatClass_ = nullptr, stringClass_ = nullptr;
    jmethodID intValue_ = nullptr, floatValue_ = nullptr;
    jmethodID drainEvents_ = nullptr;
    jmethodID callCount_ = nullptr, callMethod_ = nullptr, callArgs_ = nullptr;
    jmethodID clearCalls_ = nullptr, pendingCount_ = nullptr, pendingMethod_ = nullptr,
              pendingArgs_ = nullptr;
    jmethodID answerPicker_ = nullptr, cancelPicker_ = nullptr, answerLocation_ = nullptr,
              cancelLocation_ = nullptr, answerPost_ = nullptr, answerDensity_ = nullptr,
              failDensity_ = nullptr, reportAuth_ = nullptr;
    jmethodID setAutoLocation_ = nullptr, setAutoDensity_ = nullptr, startSession_ = nullptr;
    jmethodID floatBox_ = nullptr;

    // The Java record as last read; the Java side only appends between clears, which go
    // through here.
    mutable std::vector<Call> calls_;
    mutable Call pendingCopy_[4];
    std::optional<Location> autoLocation_;
    std::optional<float> autoDensity_;
    std::function<void(const std::string&)> urlOpener_;
    size_t served_ = 0;
    // The outbox folders of the posts the Java host holds pending, oldest first.
    std::deque<std::string> outbox_;
    uint64_t session_ = 0;
};

}  // namespace host::jni
