#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_native_callbacks.h"
#include "host/value.h"

namespace host {

// What a runner, a window or a test drives of the host activity, whichever implements it: the
// record of its calls, its pending requests and the answers to them. The desktop host
// (HostActivity) is the default; `--host jvm` puts the Java host (JavaHost) in its place. Every
// answer reaches the native callbacks on the main thread on a later frame, never inside the
// call that asked. Main thread only.
class Host {
  public:
    enum class Request { Picker, Location, Post, Density };

    struct Location {
        std::string latitude;
        std::string longitude;
    };

    // The host in use; the desktop host unless another was chosen at start-up.
    static Host& active();
    // The one switch between hosts: the host chosen here is also the way every host call
    // reaches the activity. nullptr goes back to the desktop host.
    static void use(Host* host);

    // One call of a static void method of the activity, the way this host is reached: the
    // desktop host through the in-process channel, the Java host through JNI. `answers` are the
    // natives the desktop host calls back, put in place before the call; the Java host's were
    // bound to the VM when it started, so it leaves them aside. False when the class has no
    // method of that name and signature (or, over JNI, nothing could be called); arguments that
    // do not match the signature are refused with a log line.
    virtual bool callStaticVoid(const char* className, const char* name, const char* signature,
                                const std::vector<Value>& args, const NativeCallbacks& answers) = 0;

    // Every call received since the session started or the last clearCalls, oldest first.
    virtual const std::vector<Call>& calls() const = 0;
    size_t callCount(std::string_view method) const;
    const Call* lastCall(std::string_view method) const;
    virtual void clearCalls() = 0;

    virtual size_t pendingCount(Request kind) const = 0;
    // The request the next answer of this kind goes to (a window presets its picker from it).
    virtual const Call* oldestPending(Request kind) const = 0;

    // Each answers the oldest pending request of its kind; false when none is pending.
    virtual bool answerPicker(int hour, int minute) = 0;
    virtual bool cancelPicker() = 0;
    virtual bool answerLocation(std::string latitude, std::string longitude) = 0;
    virtual bool cancelLocation() = 0;
    virtual bool answerPost(bool posted) = 0;
    virtual bool answerDensity(float density) = 0;
    virtual bool failDensity() = 0;
    // The posting service's sign-in; it neither needs nor answers a pending post.
    virtual void reportAuth(bool signedIn) = 0;

    // nullopt leaves later requests pending. Requests already pending are not answered.
    virtual void setAutoLocation(std::optional<Location> fix) = 0;
    virtual void setAutoDensity(std::optional<float> density) = 0;
    virtual const std::optional<Location>& autoLocation() const = 0;
    virtual std::optional<float> autoDensity() const = 0;

    // Where web and link views open (the window's system browser); headless they are only
    // recorded.
    virtual void setUrlOpener(std::function<void(const std::string& url)> opener) = 0;

    // A new process on the same data: calls, pending requests and undelivered answers are
    // forgotten; automatic answers, callbacks and the URL opener carry on.
    virtual void startSession() = 0;

  protected:
    Host() = default;
    ~Host() = default;
};

}  // namespace host
