#include "jni_host/java_host.h"

#include "engine/log.h"
#include "engine/main_queue.h"
#include "host/host_activity.h"
#include "jni_host/jni_channel.h"
#include "jni_host/jni_text.h"
#include "jni_host/jvm.h"

namespace host::jni {
namespace {
constexpr const char* kRecorderClass = "jp/pomuta/app/RecordingHost";
constexpr const char* kDefaultLatitude = "35.681200";
constexpr const char* kDefaultLongitude = "139.767100";
constexpr float kDefaultDensity = 2.0f;

jint kindOf(Host::Request kind) {
    return static_cast<jint>(kind);
}

// A local reference deleted when it goes out of scope, so that the main thread, which has no
// Java frame to pop, never piles them up.
template <typename T>
class Local {
  public:
    Local(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
    ~Local() {
        if (ref_)
            env_->DeleteLocalRef(ref_);
    }
    Local(const Local&) = delete;
    Local& operator=(const Local&) = delete;
    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }

  private:
    JNIEnv* env_;
    T ref_;
};

JNIEnv* engineEnv() {
    return Vm::shared().env();
}
}  // namespace

// The process's, like the VM it holds global references into: those references stay valid for
// as long as the VM runs (the whole process), and the host choice keeps a pointer to this host
// across contexts. What a session records is the Java object's, cleared by startSession().
JavaHost& JavaHost::shared() {
    static JavaHost host;
    return host;
}

bool JavaHost::attach(std::string& error) {
    if (attached())
        return true;
    JNIEnv* env = engineEnv();
    if (!env) {
        error = "the Java VM does not run";
        return false;
    }
    const auto find = [env](const char* name) {
        jclass cls = env->FindClass(name);
        clearException(env, name);
        return cls;
    };
    Local<jclass> activityClass(env, find(kActivityClass));
    Local<jclass> recorderClass(env, find(kRecorderClass));
    Local<jclass> integerClass(env, find("java/lang/Integer"));
    Local<jclass> floatClass(env, find("java/lang/Float"));
    Local<jclass> stringClass(env, find("java/lang/String"));
    if (!activityClass || !recorderClass || !integerClass || !floatClass || !stringClass) {
        error = std::string("the host classes are not on the class path (") + kActivityClass +
                ", " + kRecorderClass + ")";
        return false;
    }
    const auto method = [&](jclass cls, const char* name, const char* signature) {
        jmethodID id = env->GetMethodID(cls, name, signature);
        if (!id) {
            clearException(env, name);
            error = std::string("the Java host lacks ") + name + signature;
        }
        return id;
    };
    const jclass r = recorderClass.get();
    intValue_ = method(integerClass.get(), "intValue", "()I");
    floatValue_ = method(floatClass.get(), "floatValue", "()F");
    drainEvents_ = method(activityClass.get(), "drainEvents", "()I");
    callCount_ = method(r, "callCount", "()I");
    callMethod_ = method(r, "callMethod", "(I)Ljava/lang/String;");
    callArgs_ = method(r, "callArgs", "(I)[Ljava/lang/Object;");
    clearCalls_ = method(r, "clearCalls", "()V");
    pendingCount_ = method(r, "pendingCount", "(I)I");
    pendingMethod_ = method(r, "pendingMethod", "(I)Ljava/lang/String;");
    pendingArgs_ = method(r, "pendingArgs", "(I)[Ljava/lang/Object;");
    answerPicker_ = method(r, "answerPicker", "(II)Z");
    cancelPicker_ = method(r, "cancelPicker", "()Z");
    answerLocation_ = method(r, "answerLocation", "(Ljava/lang/String;Ljava/lang/String;)Z");
    cancelLocation_ = method(r, "cancelLocation", "()Z");
    answerPost_ = method(r, "answerPost", "(Z)Z");
    answerDensity_ = method(r, "answerDensity", "(F)Z");
    failDensity_ = method(r, "failDensity", "()Z");
    reportAuth_ = method(r, "reportAuth", "(Z)V");
    setAutoLocation_ = method(r, "setAutoLocation", "(Ljava/lang/String;Ljava/lang/String;)V");
    setAutoDensity_ = method(r, "setAutoDensity", "(Ljava/lang/Float;)V");
    startSession_ = method(r, "startSession", "()V");
    const auto staticMethod = [&](jclass cls, const char* name, const char* signature) {
        jmethodID id = env->GetStaticMethodID(cls, name, signature);
        if (!id) {
            clearException(env, name);
            error = std::string("the Java host lacks ") + name + signature;
        }
        return id;
    };
    floatBox_ = staticMethod(floatClass.get(), "valueOf", "(F)Ljava/lang/Float;");
    jmethodID current =
        staticMethod(activityClass.get(), "current", "()Ljp/pomuta/app/AppActivity;");
    jmethodID hostOf = staticMethod(activityClass.get(), "host", "()Ljp/pomuta/app/Host;");
    jmethodID setHost = staticMethod(activityClass.get(), "setHost", "(Ljp/pomuta/app/Host;)V");
    jmethodID watchHost = staticMethod(activityClass.get(), "watchHost",
                                       "(Ljp/pomuta/app/Host;Ljava/nio/ByteBuffer;)V");
    jmethodID makeRecorder = method(r, "<init>", "(Ljp/pomuta/app/AppActivity;)V");
    if (!error.empty())
        return false;

    Local<jobject> activity(env, env->CallStaticObjectMethod(activityClass.get(), current));
    if (clearException(env, "JavaHost") || !activity) {
        error = "the host activity could not be reached";
        return false;
    }
    Local<jobject> plugged(env, env->CallStaticObjectMethod(activityClass.get(), hostOf));
    if (clearException(env, "JavaHost")) {
        error = "the host activity could not be reached";
        return false;
    }
    jobject recorder = nullptr;
    if (plugged && env->IsInstanceOf(plugged.get(), r)) {
        recorder = env->NewGlobalRef(plugged.get());
    } else {
        Local<jobject> fresh(env, env->NewObject(r, makeRecorder, activity.get()));
        if (clearException(env, "JavaHost") || !fresh) {
            error = "the recording host could not be made";
            return false;
        }
        env->CallStaticVoidMethod(activityClass.get(), setHost, fresh.get());
        if (clearException(env, "JavaHost")) {
            error = "the recording host could not be plugged in";
            return false;
        }
        recorder = env->NewGlobalRef(fresh.get());
    }
    static_assert(sizeof(recorderPlugged_) == 1 && decltype(recorderPlugged_)::is_always_lock_free);
    Local<jobject> flag(env, env->NewDirectByteBuffer(&recorderPlugged_, 1));
    if (!clearException(env, "JavaHost") && flag)
        env->CallStaticVoidMethod(activityClass.get(), watchHost, recorder, flag.get());
    if (clearException(env, "JavaHost") || !flag) {
        env->DeleteGlobalRef(recorder);
        error = "the activity's host could not be watched";
        return false;
    }
    activity_ = env->NewGlobalRef(activity.get());
    recorder_ = recorder;
    integerClass_ = static_cast<jclass>(env->NewGlobalRef(integerClass.get()));
    floatClass_ = static_cast<jclass>(env->NewGlobalRef(floatClass.get()));
    stringClass_ = static_cast<jclass>(env->NewGlobalRef(stringClass.get()));
    setAutoLocation(Location{kDefaultLatitude, kDefaultLongitude});
    setAutoDensity(kDefaultDensity);
    return true;
}

void JavaHost::callVoid(jmethodID method, const std::vector<jvalue>& args) const {
    JNIEnv* env = engineEnv();
    if (!env || !recorder_)
        return;
    env->CallVoidMethodA(recorder_, method, args.data());
    clearException(env, "JavaHost");
}

bool JavaHost::callBoolean(jmethodID method, const std::vector<jvalue>& args) const {
    JNIEnv* env = engineEnv();
    if (!env || !recorder_)
        return false;
    const jboolean answered = env->CallBooleanMethodA(recorder_, method, args.data());
    if (clearException(env, "JavaHost"))
        return false;
    return answered == JNI_TRUE;
}

bool JavaHost::toValue(JNIEnv* env, jobject boxed, Value& out) {
    JavaHost& self = shared();
    if (boxed && env->IsInstanceOf(boxed, self.integerClass_)) {
        out = static_cast<int>(env->CallIntMethod(boxed, self.intValue_));
        return !clearException(env, "JavaHost");
    }
    if (boxed && env->IsInstanceOf(boxed, self.floatClass_)) {
        out = static_cast<float>(env->CallFloatMethod(boxed, self.floatValue_));
        return !clearException(env, "JavaHost");
    }
    if (!boxed || env->IsInstanceOf(boxed, self.stringClass_)) {
        out = stringText(env, static_cast<jstring>(boxed));
        return true;
    }
    return false;
}

std::vector<Value> JavaHost::toValues(JNIEnv* env, jobjectArray array) const {
    std::vector<Value> values;
    if (!array)
        return values;
    const jsize n = env->GetArrayLength(array);
    for (jsize i = 0; i < n; ++i) {
        Local<jobject> element(env, env->GetObjectArrayElement(array, i));
        if (clearException(env, "JavaHost"))
            break;
        Value v;
        if (toValue(env, element.get(), v))
            values.push_back(std::move(v));
        else
            engine::log("JavaHost: an argument of a type the channel cannot carry");
    }
    return values;
}

const std::vector<Call>& JavaHost::calls() const {
    return calls_;
}

size_t JavaHost::receivedCount() const {
    JNIEnv* env = engineEnv();
    if (!env || !recorder_)
        return 0;
    const jint count = env->CallIntMethod(recorder_, callCount_);
    if (clearException(env, "JavaHost") || count < 0)
        return 0;
    return static_cast<size_t>(count);
}

std::vector<Call> JavaHost::receivedCalls() const {
    std::vector<Call> received;
    const auto count = static_cast<jint>(receivedCount());
    JNIEnv* env = engineEnv();
    for (jint i = 0; i < count; ++i) {
        Local<jstring> method(
            env, static_cast<jstring>(env->CallObjectMethod(recorder_, callMethod_, i)));
        if (clearException(env, "JavaHost"))
            break;
        Local<jobjectArray> args(
            env, static_cast<jobjectArray>(env->CallObjectMethod(recorder_, callArgs_, i)));
        if (clearException(env, "JavaHost"))
            break;
        received.push_back(Call{stringText(env, method.get()), toValues(env, args.get())});
    }
    return received;
}

void JavaHost::received(const char* method, std::vector<Value> args) {
    if (!recorder_ || recorderPlugged_.load(std::memory_order_acquire) != 1)
        return;
    calls_.push_back(Call{method, std::move(args)});
    serve(calls_.back());
}

void JavaHost::clearCalls() {
    callVoid(clearCalls_, {});
    calls_.clear();
}

size_t JavaHost::pendingCount(Request kind) const {
    JNIEnv* env = engineEnv();
    if (!env || !recorder_)
        return 0;
    const jint n = env->CallIntMethod(recorder_, pendingCount_, kindOf(kind));
    if (clearException(env, "JavaHost") || n < 0)
        return 0;
    return static_cast<size_t>(n);
}

const Call* JavaHost::oldestPending(Request kind) const {
    JNIEnv* env = engineEnv();
    if (!env || !recorder_)
        return nullptr;
    Local<jstring> method(
        env, static_cast<jstring>(env->CallObjectMethod(recorder_, pendingMethod_, kindOf(kind))));
    if (clearException(env, "JavaHost") || !method)
        return nullptr;
    Local<jobjectArray> args(env, static_cast<jobjectArray>(env->CallObjectMethod(
                                      recorder_, pendingArgs_, kindOf(kind))));
    if (clearException(env, "JavaHost"))
        return nullptr;
    Call& copy = pendingCopy_[static_cast<size_t>(kind)];
    copy = Call{stringText(env, method.get()), toValues(env, args.get())};
    return &copy;
}

bool JavaHost::answerPicker(int hour, int minute) {
    jvalue a[2];
    a[0].i = hour;
    a[1].i = minute;
    return callBoolean(answerPicker_, {a[0], a[1]});
}

bool JavaHost::cancelPicker() {
    return callBoolean(cancelPicker_, {});
}

bool JavaHost::answerLocation(std::string latitude, std::string longitude) {
    JNIEnv* env = engineEnv();
    if (!env || !recorder_)
        return false;
    Local<jstring> lat(env, newString(env, latitude));
    if (clearException(env, "JavaHost"))
        return false;
    Local<jstring> lon(env, newString(env, longitude));
    if (clearException(env, "JavaHost"))
        return false;
    jvalue a[2];
    a[0].l = lat.get();
    a[1].l = lon.get();
    return callBoolean(answerLocation_, {a[0], a[1]});
}

bool JavaHost::cancelLocation() {
    return callBoolean(cancelLocation_, {});
}

bool JavaHost::answerPost(bool posted) {
    jvalue a;
    a.z = posted ? JNI_TRUE : JNI_FALSE;
    if (!callBoolean(answerPost_, {a}))
        return false;
    if (!outbox_.empty()) {
        if (!outbox_.front().empty())
            HostActivity::markOutboxEntry(outbox_.front(), posted);
        outbox_.pop_front();
    }
    return true;
}

bool JavaHost::answerDensity(float density) {
    jvalue a;
    a.f = density;
    return callBoolean(answerDensity_, {a});
}

bool JavaHost::failDensity() {
    return callBoolean(failDensity_, {});
}

void JavaHost::reportAuth(bool signedIn) {
    jvalue a;
    a.z = signedIn ? JNI_TRUE : JNI_FALSE;
    callVoid(reportAuth_, {a});
}

void JavaHost::setAutoLocation(std::optional<Location> fix) {
    JNIEnv* env = engineEnv();
    if (!env || !recorder_)
        return;
    Local<jstring> lat(env, fix ? newString(env, fix->latitude) : nullptr);
    if (clearException(env, "JavaHost"))
        return;
    Local<jstring> lon(env, fix ? newString(env, fix->longitude) : nullptr);
    if (clearException(env, "JavaHost"))
        return;
    jvalue a[2];
    a[0].l = lat.get();
    a[1].l = lon.get();
    callVoid(setAutoLocation_, {a[0], a[1]});
    autoLocation_ = std::move(fix);
}

void JavaHost::setAutoDensity(std::optional<float> density) {
    JNIEnv* env = engineEnv();
    if (!env || !recorder_)
        return;
    Local<jobject> boxed(env, density ? env->CallStaticObjectMethod(floatClass_, floatBox_,
                                                                    static_cast<double>(*density))
                                      : nullptr);
    if (clearException(env, "JavaHost"))
        return;
    jvalue a;
    a.l = boxed.get();
    callVoid(setAutoDensity_, {a});
    autoDensity_ = density;
}

void JavaHost::startSession() {
    ++session_;
    callVoid(startSession_, {});
    calls_.clear();
    outbox_.clear();
    armDrain();
}

void JavaHost::armDrain() {
    engine::MainQueue::shared().post([this, session = session_] {
        if (session != session_)
            return;
        // Re-armed first, so that the drain stays the first task of each frame's queue and
        // an answer to a request made later in this frame waits for the next one.
        armDrain();
        drain();
    });
}

int JavaHost::drain() {
    JNIEnv* env = engineEnv();
    if (!env || !activity_)
        return 0;
    const jint ran = env->CallIntMethod(activity_, drainEvents_);
    if (clearException(env, "JavaHost: an answer failed"))
        return 0;
    return ran;
}

void JavaHost::serve(const Call& c) {
    const auto text = [&c](size_t i) -> std::string {
        const auto* s = i < c.args.size() ? std::get_if<std::string>(&c.args[i]) : nullptr;
        return s ? *s : std::string();
    };
    if (c.method == "alarmSetting") {
        HostActivity::writeAlarm(c.args);
    } else if (c.method == "alarmCanceling") {
        HostActivity::writeNoAlarm();
    } else if (c.method == "tweet" || c.method == "tweet2") {
        outbox_.push_back(HostActivity::writeOutboxEntry(c.method, text(0), text(1),
                                                         c.method == "tweet" ? text(2) : ""));
    } else if (c.method == "webView" || c.method == "linkView") {
        if (urlOpener_)
            urlOpener_(text(0));
    } else if (c.method == "setup" || c.method == "sendScreen" || c.method == "sendEvent") {
        HostActivity::appendAnalytics(c.method, c.args);
    }
}

}  // namespace host::jni
