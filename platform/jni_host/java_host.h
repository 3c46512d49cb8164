#pragma once

#include <jni.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"

namespace host::jni {

// The Java host (jp.pomuta.app.RecordingHost behind jp.pomuta.app.AppActivity) driven through
// JNI, so that a script, a window or a test speaks to it as to the desktop host: its pending
// requests and answers are the Java object's. Once per frame, on the main thread, it
// drains the activity's queue of answers, which reach the natives from there. The record of
// calls is made here, from each call as it is made to the activity, with its arguments as Java
// holds them; nothing is read back from Java for it. The desktop's device services act on each
// such call at once: the alarm file, the outbox (a post marked when it is answered), the
// analytics log, and the URL opener for web and link views. While the activity hands its calls
// to another Java host than the recording one, they are neither recorded nor served, as that
// host never saw them. Main thread only.
class JavaHost final : public Host {
  public:
    static JavaHost& shared();

    // Binds to the activity and its recording host in the running VM (a fresh recording host
    // if another is plugged in). False with a reason when the classes are not there.
    bool attach(std::string& error);
    bool attached() const { return activity_ != nullptr; }

    // Through jni::callStaticVoid on the calling thread's JNIEnv; a call that reached the
    // activity is recorded and served.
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

    // The record as the recording host in Java holds it, read back through JNI, call by call:
    // for tests and benches that hold the record against what Java received, never on the way
    // of a call. receivedCount() is its length at one crossing.
    std::vector<Call> receivedCalls() const;
    size_t receivedCount() const;

  private:
    JavaHost() = default;
    void armDrain();
    // A call the activity was given, with its arguments as Java holds them: kept, and acted on
    // by the device services, while the recording host is the one the activity hands it to.
    void received(const char* method, std::vector<Value> args);
    void serve(const Call& call);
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

    std::vector<Call> calls_;
    mutable Call pendingCopy_[4];
    // Written by the activity (a direct buffer over it) whenever its host changes: 1 while the
    // recording host is plugged in.
    std::atomic<unsigned char> recorderPlugged_{0};
    std::optional<Location> autoLocation_;
    std::optional<float> autoDensity_;
    std::function<void(const std::string&)> urlOpener_;
    // The outbox folders of the posts the Java host holds pending, oldest first.
    std::deque<std::string> outbox_;
    uint64_t session_ = 0;
};

}  // namespace host::jni
