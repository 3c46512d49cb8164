/*
 * Plays the activity's side of the channel: a published handler records the call, then writes a
 * file, opens a URL, queues a request or posts an automatic answer. Answering a queued request
 * takes the oldest of its kind and posts the matching native callback to the main queue. The
 * callback is looked up when the posted task runs, and the task is dropped if the session number
 * has changed by then. Recording has to come before queueing, because a pending request copies the
 * newest recorded call.
 */
#include "host/host_activity.h"

#include <algorithm>

#include "engine/context.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "host/channel.h"

namespace host {
namespace {
constexpr const char* kDefaultLatitude = "35.681200";
constexpr const char* kDefaultLongitude = "139.767100";
constexpr float kDefaultDensity = 2.0f;

// std::get throws on another type; the handlers may call this because the channel has already
// matched the arguments to the published signature.
const std::string& stringArg(const std::vector<Value>& args, size_t i) {
    return std::get<std::string>(args[i]);
}
}  // namespace

HostActivity& HostActivity::shared() {
    return engine::Context::current().part<HostActivity>(
        [] { return std::unique_ptr<HostActivity>(new HostActivity); });
}

// Both automatic answers start switched on, so location and density requests stay out of their
// queues until the setting is cleared with nullopt.
HostActivity::HostActivity()
    : autoLocation_(Location{kDefaultLatitude, kDefaultLongitude}), autoDensity_(kDefaultDensity) {}

bool HostActivity::callStaticVoid(const char* className, const char* name, const char* signature,
                                  const std::vector<Value>& args, const NativeCallbacks& answers) {
    // The callbacks are replaced before the look-up, so they stay replaced even when the method is
    // not found. Answers already posted but not yet run will use the new set too.
    setNativeCallbacks(answers);
    auto& channel = Channel::shared();
    const auto found = channel.findStaticMethod(className, name, signature);
    if (!found)
        return false;
    channel.callStaticVoid(*found, args);
    // True means the method was found; the channel may still have refused the arguments with a log
    // line.
    return true;
}

void HostActivity::startSession() {
    // Answers already posted stay in the main queue; the new number makes them return without
    // calling anything when their turn comes.
    ++session_;
    calls_.clear();
    pickers_.clear();
    locations_.clear();
    posts_.clear();
    densities_.clear();
}

std::deque<HostActivity::Pending>& HostActivity::queue(Request kind) {
    switch (kind) {
        case Request::Picker:
            return pickers_;
        case Request::Location:
            return locations_;
        case Request::Post:
            return posts_;
        case Request::Density:
            return densities_;
    }
    // Reached only by a value outside the enumeration.
    return pickers_;
}

const std::deque<HostActivity::Pending>& HostActivity::queue(Request kind) const {
    // Casting away const keeps the switch in one place; the other overload changes nothing and
    // only picks a reference.
    return const_cast<HostActivity*>(this)->queue(kind);
}

const Call* HostActivity::oldestPending(Request kind) const {
    const auto& q = queue(kind);
    // The pointer stays good while this request is at the front; answering, cancelling or clearing
    // the queue ends it.
    return q.empty() ? nullptr : &q.front().call;
}

void HostActivity::record(std::string method, const std::vector<Value>& args) {
    calls_.push_back(Call{std::move(method), args});
}

void HostActivity::enqueue(Request kind, std::string outboxEntry) {
    // Needs a call recorded just before, since back() on an empty list is undefined. The copy
    // keeps the request intact when clearCalls empties the record.
    queue(kind).push_back(Pending{calls_.back(), std::move(outboxEntry)});
}

std::optional<HostActivity::Pending> HostActivity::takeOldest(Request kind) {
    auto& q = queue(kind);
    if (q.empty())
        return std::nullopt;
    Pending p = std::move(q.front());
    q.pop_front();
    return p;
}

void HostActivity::deliver(const char* name,
                           std::function<bool(const NativeCallbacks&, Env*, Object*)> call) {
    // The session number is captured by value: an answer posted in session 0 finds session_ at 1
    // after a restart and is dropped. The name is kept as a bare pointer, so pass a string
    // literal.
    engine::MainQueue::shared().post([this, name, call = std::move(call), session = session_] {
        if (session != session_)
            return;
        if (!call(callbacks_, &env_, &activity_))
            engine::log("HostActivity: no native %s registered, answer dropped", name);
    });
}

// True means a pending request was used up, not that the native side has been called. That happens
// later, and a missing callback is only logged then. The other answers and cancellations that take
// a request work the same way.
bool HostActivity::answerPicker(int hour, int minute) {
    if (!takeOldest(Request::Picker))
        return false;
    deliver("onSuccessPicker", [hour, minute](const NativeCallbacks& cb, Env* env, Object* obj) {
        if (!cb.onSuccessPicker)
            return false;
        cb.onSuccessPicker(env, obj, hour, minute);
        return true;
    });
    return true;
}

bool HostActivity::cancelPicker() {
    if (!takeOldest(Request::Picker))
        return false;
    deliver("onCancelPicker", [](const NativeCallbacks& cb, Env* env, Object* obj) {
        if (!cb.onCancelPicker)
            return false;
        cb.onCancelPicker(env, obj);
        return true;
    });
    return true;
}

bool HostActivity::answerLocation(std::string latitude, std::string longitude) {
    if (!takeOldest(Request::Location))
        return false;
    deliver("onSuccess", [latitude = std::move(latitude), longitude = std::move(longitude)](
                             const NativeCallbacks& cb, Env* env, Object* obj) {
        if (!cb.onSuccess)
            return false;
        // The String arguments point into the strings held by this closure, so they are good only
        // while the callback runs.
        cb.onSuccess(env, obj, String{&latitude}, String{&longitude});
        return true;
    });
    return true;
}

bool HostActivity::cancelLocation() {
    if (!takeOldest(Request::Location))
        return false;
    deliver("onCancel", [](const NativeCallbacks& cb, Env* env, Object* obj) {
        if (!cb.onCancel)
            return false;
        cb.onCancel(env, obj);
        return true;
    });
    return true;
}

bool HostActivity::answerPost(bool posted) {
    auto post = takeOldest(Request::Post);
    if (!post)
        return false;
    // The outbox is marked at once, not when the callback runs, so the result stays on disk even
    // if the session ends first. The entry is empty when its folder could not be made; the answer
    // is still delivered.
    if (!post->outboxEntry.empty())
        markOutboxEntry(post->outboxEntry, posted);
    if (posted) {
        deliver("onSuccessTwitter", [](const NativeCallbacks& cb, Env* env, Object* obj) {
            if (!cb.onSuccessTwitter)
                return false;
            cb.onSuccessTwitter(env, obj);
            return true;
        });
    } else {
        deliver("onFailTwitter", [](const NativeCallbacks& cb, Env* env, Object* obj) {
            if (!cb.onFailTwitter)
                return false;
            cb.onFailTwitter(env, obj);
            return true;
        });
    }
    return true;
}

void HostActivity::reportAuth(bool signedIn) {
    if (signedIn) {
        deliver("onSuccessAuth", [](const NativeCallbacks& cb, Env* env, Object* obj) {
            if (!cb.onSuccessAuth)
                return false;
            cb.onSuccessAuth(env, obj);
            return true;
        });
    } else {
        deliver("onFailAuth", [](const NativeCallbacks& cb, Env* env, Object* obj) {
            if (!cb.onFailAuth)
                return false;
            cb.onFailAuth(env, obj);
            return true;
        });
    }
}

bool HostActivity::answerDensity(float density) {
    if (!takeOldest(Request::Density))
        return false;
    deliver("onSuccessDensity", [density](const NativeCallbacks& cb, Env* env, Object* obj) {
        if (!cb.onSuccessDensity)
            return false;
        cb.onSuccessDensity(env, obj, density);
        return true;
    });
    return true;
}

bool HostActivity::failDensity() {
    if (!takeOldest(Request::Density))
        return false;
    deliver("onFailDensity", [](const NativeCallbacks& cb, Env* env, Object* obj) {
        if (!cb.onFailDensity)
            return false;
        cb.onFailDensity(env, obj);
        return true;
    });
    return true;
}

void HostActivity::onGetPicker() {
    enqueue(Request::Picker);
}

// Closing the picker means no answer will come for it.
void HostActivity::onDeleteTimePicker() {
    // Drops every waiting picker request, so a later answerPicker returns false. An answer already
    // posted to the main queue is still delivered.
    pickers_.clear();
}

void HostActivity::onGetLocation() {
    if (!autoLocation_) {
        enqueue(Request::Location);
        return;
    }
    // The fix is copied now, so changing the automatic location before the next frame does not
    // alter this answer. Nothing is queued, and pendingCount does not count the request.
    deliver("onSuccess", [fix = *autoLocation_](const NativeCallbacks& cb, Env* env, Object* obj) {
        if (!cb.onSuccess)
            return false;
        cb.onSuccess(env, obj, String{&fix.latitude}, String{&fix.longitude});
        return true;
    });
}

void HostActivity::onGetDensity() {
    if (!autoDensity_) {
        enqueue(Request::Density);
        return;
    }
    deliver("onSuccessDensity",
            [density = *autoDensity_](const NativeCallbacks& cb, Env* env, Object* obj) {
                if (!cb.onSuccessDensity)
                    return false;
                cb.onSuccessDensity(env, obj, density);
                return true;
            });
}

void HostActivity::onTweet(const std::string& method, const std::string& text,
                           const std::string& image, const std::string& link) {
    // The post is written to disk before it is queued, so that the pending request can carry the
    // folder answerPost marks. There is no automatic answer for posts.
    enqueue(Request::Post, writeOutboxEntry(method, text, image, link));
}

void HostActivity::onOpenUrl(const std::string& url) {
    if (urlOpener_)
        urlOpener_(url);
}

// Each handler calls record first, which enqueue relies on. The handlers hold this object's bare
// pointer, so it must outlive their use by the channel.
void HostActivity::publishOn(Channel& channel) {
    using Args = const std::vector<Value>&;
    const std::string cls = kActivityClass;
    const std::string s = "Ljava/lang/String;";
    channel.publish(cls, "getPicker", "(III)V", [this](Args a) {
        record("getPicker", a);
        onGetPicker();
    });
    channel.publish(cls, "deleteTimePicker", "()V", [this](Args a) {
        record("deleteTimePicker", a);
        onDeleteTimePicker();
    });
    channel.publish(cls, "getLocation", "()V", [this](Args a) {
        record("getLocation", a);
        onGetLocation();
    });
    channel.publish(cls, "alarmSetting", "(IIIIIII)V", [this](Args a) {
        record("alarmSetting", a);
        // Nothing is queued or delivered for the alarm calls; the written file is their whole
        // effect beyond the record.
        writeAlarm(a);
    });
    channel.publish(cls, "alarmCanceling", "()V", [this](Args a) {
        record("alarmCanceling", a);
        writeNoAlarm();
    });
    // Three copies of the string type make three String parameters, which is what allows indexes 0
    // to 2 below. Change the signature and the indexes together.
    channel.publish(cls, "tweet", "(" + s + s + s + ")V", [this](Args a) {
        record("tweet", a);
        onTweet("tweet", stringArg(a, 0), stringArg(a, 1), stringArg(a, 2));
    });
    channel.publish(cls, "tweet2", "(" + s + s + ")V", [this](Args a) {
        record("tweet2", a);
        // This form has no link, so an empty one is passed; writeOutboxEntry puts a link in
        // post.json only for "tweet".
        onTweet("tweet2", stringArg(a, 0), stringArg(a, 1), {});
    });
    channel.publish(cls, "getDensity", "()V", [this](Args a) {
        record("getDensity", a);
        onGetDensity();
    });
    channel.publish(cls, "webView", "(" + s + ")V", [this](Args a) {
        record("webView", a);
        onOpenUrl(stringArg(a, 0));
    });
    channel.publish(cls, "linkView", "(" + s + ")V", [this](Args a) {
        record("linkView", a);
        onOpenUrl(stringArg(a, 0));
    });
    channel.publish(cls, "setup", "()V", [this](Args a) {
        record("setup", a);
        appendAnalytics("setup", a);
    });
    channel.publish(cls, "sendScreen", "(" + s + ")V", [this](Args a) {
        record("sendScreen", a);
        appendAnalytics("sendScreen", a);
    });
    // The signature gives three strings and then an int, the order in which appendAnalytics reads
    // category, action, label and value.
    channel.publish(cls, "sendEvent", "(" + s + s + s + "I)V", [this](Args a) {
        record("sendEvent", a);
        appendAnalytics("sendEvent", a);
    });
}

}  // namespace host
