#include "jni_host/jni_channel.h"

#include <cstring>

#include "engine/log.h"
#include "host/channel.h"
#include "host/host_activity.h"
#include "jni_host/java_host.h"
#include "jni_host/jni_text.h"
#include "jni_host/jvm.h"

namespace host::jni {

namespace {
// jni::callStaticVoid; when `held` is given, it receives the arguments as Java holds them (each
// string as the Java string made from it reads back).
bool call(const char* className, const char* name, const char* signature,
          const std::vector<Value>& args, std::vector<Value>* held) {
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

    // The activity's methods take a few arguments: they are laid out on the stack.
    constexpr size_t kOnStack = 8;
    jvalue valuesOnStack[kOnStack];
    jstring createdOnStack[kOnStack];
    std::vector<jvalue> valuesOnHeap;
    std::vector<jstring> createdOnHeap;
    jvalue* values = valuesOnStack;
    jstring* created = createdOnStack;
    if (args.size() > kOnStack) {
        valuesOnHeap.resize(args.size());
        createdOnHeap.resize(args.size());
        values = valuesOnHeap.data();
        created = createdOnHeap.data();
    }
    size_t strings = 0;
    if (held) {
        held->clear();
        held->reserve(args.size());
    }
    bool complete = true;
    for (size_t i = 0; i < args.size(); ++i) {
        if (const int* v = std::get_if<int>(&args[i])) {
            values[i].i = *v;
        } else if (const float* f = std::get_if<float>(&args[i])) {
            values[i].f = *f;
        } else {
            const std::string& text = std::get<std::string>(args[i]);
            bool wellFormed = true;
            jstring s = newString(env, text, &wellFormed);
            if (!s) {
                clearException(env, name);
                complete = false;
                break;
            }
            created[strings++] = s;
            values[i].l = s;
            if (held) {
                held->emplace_back(wellFormed ? text : textAsJavaHoldsIt(text));
                continue;
            }
        }
        if (held)
            held->push_back(args[i]);
    }
    if (complete) {
        env->CallStaticVoidMethodA(cls, method, values);
        // The host's own failure stays on its side of the boundary; the caller gets no report.
        clearException(env, name);
    }
    for (size_t i = 0; i < strings; ++i) env->DeleteLocalRef(created[i]);
    env->DeleteLocalRef(cls);
    return complete;
}
}  // namespace

bool callStaticVoid(const char* className, const char* name, const char* signature,
                    const std::vector<Value>& args) {
    return call(className, name, signature, args, nullptr);
}

// The JNI host's way of calling the activity sits with the JNI call it makes (java_host.cpp is the
// record and the answers). What the call carried is what the host records, so that nothing has
// to be read back from Java after it.
bool JavaHost::callStaticVoid(const char* className, const char* name, const char* signature,
                              const std::vector<Value>& args, const NativeCallbacks&) {
    if (std::strcmp(className, kActivityClass) != 0)
        return jni::callStaticVoid(className, name, signature, args);
    std::vector<Value> held;
    if (!call(className, name, signature, args, &held))
        return false;
    received(name, std::move(held));
    return true;
}

}  // namespace host::jni
