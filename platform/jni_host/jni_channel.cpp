#include "jni_host/jni_channel.h"

#include <cstring>

#include "engine/log.h"
#include "host/channel.h"
#include "host/host_activity.h"
#include "jni_host/java_host.h"
#include "jni_host/jni_text.h"
#include "jni_host/jvm.h"

namespace host::jni {

bool callStaticVoid(const char* className, const char* name, const char* signature,
                    const std::vector<Value>& args) {
    const auto params = parseSignature(signature);
    if (!params || !argumentsFit(*params, args)) {
        engine::log("HostChannel: %s%s called with arguments that do not match", name, signature);
        return false;
    }
    JNIEnv* env = Vm::shared().env();
    if (!env) {
        engine::log("HostChannel: no Java VM for %s%s", name, signature);
        return false;
    }
    jclass cls = env->FindClass(className);
    if (!cls) {
        clearException(env, className);
        return false;
    }
    jmethodID method = env->GetStaticMethodID(cls, name, signature);
    if (!method) {
        clearException(env, name);
        env->DeleteLocalRef(cls);
        return false;
    }

    std::vector<jvalue> values(args.size());
    std::vector<jstring> created;
    created.reserve(args.size());
    bool complete = true;
    for (size_t i = 0; i < args.size() && complete; ++i) {
        if (const int* v = std::get_if<int>(&args[i])) {
            values[i].i = *v;
        } else if (const float* f = std::get_if<float>(&args[i])) {
            values[i].f = *f;
        } else {
            jstring s = newString(env, std::get<std::string>(args[i]));
            if (!s) {
                clearException(env, name);
                complete = false;
                break;
            }
            created.push_back(s);
            values[i].l = s;
        }
    }
    if (complete) {
        env->CallStaticVoidMethodA(cls, method, values.data());
        // The host's own failure stays on its side of the boundary; the caller gets no report.
        clearException(env, name);
    }
    for (jstring s : created) env->DeleteLocalRef(s);
    env->DeleteLocalRef(cls);
    return complete;
}

// The JNI host's way of calling the activity sits with the JNI call it makes (java_host.cpp is the
// record and the answers). What the call carried is what the host records, so that nothing has
// to be read back from Java after it.
bool JavaHost::callStaticVoid(const char* className, const char* name, const char* signature,
                              const std::vector<Value>& args, const NativeCallbacks&) {
    if (!jni::callStaticVoid(className, name, signature, args))
        return false;
    if (std::strcmp(className, kActivityClass) == 0)
        received(name, args);
    return true;
}

}  // namespace host::jni
