#include "jni_host/jvm.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/log.h"
#include "jni_host/jni_text.h"

namespace host::jni {
namespace {
using CreateJavaVm = jint (*)(JavaVM**, void**, void*);

// What CheckJNI and the VM print when native code misuses JNI.
bool isJniDiagnostic(const char* text) {
    return std::strstr(text, "in native method") || std::strstr(text, "JNI local refs") ||
           std::strstr(text, "FATAL ERROR");
}
}  // namespace

// The process's, not an engine context's: a JVM cannot be created twice in one process, so it
// outlives every context and is never torn down before exit.
Vm& Vm::shared() {
    static Vm vm;
    return vm;
}

const char* Vm::libraryPath() {
    return POMUTA_LIBJVM;
}

const char* Vm::hostClassPath() {
    return POMUTA_HOST_CLASSES;
}

jint Vm::printHook(FILE*, const char* format, va_list args) {
    char buffer[4096];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0)
        return n;
    std::fputs(buffer, stderr);
    if (isJniDiagnostic(buffer))
        ++shared().diagnostics_;
    return n;
}

bool Vm::start(const std::string& classPath, std::string& error) {
    if (vm_) {
        if (classPath == classPath_)
            return true;
        error = "the Java VM already runs with the class path " + classPath_;
        return false;
    }
    void* library = dlopen(libraryPath(), RTLD_NOW | RTLD_GLOBAL);
    if (!library) {
        error = std::string("cannot load the Java VM (install default-jdk-headless): ") + dlerror();
        return false;
    }
    auto create = reinterpret_cast<CreateJavaVm>(dlsym(library, "JNI_CreateJavaVM"));
    if (!create) {
        error = std::string("no JNI_CreateJavaVM in ") + libraryPath();
        return false;
    }
    std::string classPathOption = "-Djava.class.path=" + classPath;
    std::vector<JavaVMOption> options;
    const auto add = [&](const char* option, void* extra = nullptr) {
        options.push_back(JavaVMOption{const_cast<char*>(option), extra});
    };
    add(classPathOption.c_str());
    add("-Xcheck:jni");
    add("-Xrs");
    // Everything the VM says goes to standard error, through the hook that counts JNI
    // diagnostics; standard output stays the app's (a script's PASS and FAIL lines).
    add("vfprintf", reinterpret_cast<void*>(&Vm::printHook));
    add("-XX:+DisplayVMOutputToStderr");
    // Libraries of the app set SIGPIPE to be ignored after the VM is up; CheckJNI would
    // otherwise report the VM's handler for it as replaced.
    add("-XX:+AllowUserSignalHandlers");
    add("-Xlog:disable");
    add("-Xlog:all=warning:stderr");
    // The host keeps little; many test processes run side by side.
    add("-Xmx128m");
    add("-XX:+UseSerialGC");
    add("-XX:-UsePerfData");

    JavaVMInitArgs init{};
    init.version = JNI_VERSION_10;
    init.nOptions = static_cast<jint>(options.size());
    init.options = options.data();
    init.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    const jint status = create(&vm, reinterpret_cast<void**>(&env), &init);
    if (status != JNI_OK) {
        error =
            "the Java VM did not start (JNI_CreateJavaVM returned " + std::to_string(status) + ")";
        return false;
    }
    vm_ = vm;
    classPath_ = classPath;
    return true;
}

bool Vm::adopt(JavaVM* vm) {
    if (vm_)
        return vm_ == vm;
    vm_ = vm;
    // The loading process's class path is its own; start() with any other is refused.
    classPath_ = "(the class path of the Java process that loaded the app)";
    return true;
}

JNIEnv* Vm::env() {
    if (!vm_)
        return nullptr;
    JNIEnv* env = nullptr;
    const jint status = vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_10);
    if (status == JNI_OK)
        return env;
    if (status != JNI_EDETACHED)
        return nullptr;
    JavaVMAttachArgs args{JNI_VERSION_10, const_cast<char*>("pomuta-engine"), nullptr};
    if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&env), &args) != JNI_OK)
        return nullptr;
    return env;
}

bool Vm::registerNatives(const char* className, const std::vector<JNINativeMethod>& natives,
                         std::string& error) {
    JNIEnv* e = env();
    if (!e) {
        error = "the Java VM does not run";
        return false;
    }
    jclass cls = e->FindClass(className);
    if (!cls) {
        clearException(e, className);
        error = std::string("no class ") + className + " on the class path " + classPath_;
        return false;
    }
    const jint status = e->RegisterNatives(cls, natives.data(), static_cast<jint>(natives.size()));
    e->DeleteLocalRef(cls);
    if (status != JNI_OK) {
        clearException(e, "RegisterNatives");
        error = std::string("the natives of ") + className + " could not be bound";
        return false;
    }
    return true;
}

bool clearException(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck())
        return false;
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    // The exception's text, for the log line; the VM's own description goes to standard error.
    std::string text = "an exception";
    if (jclass throwable = env->FindClass("java/lang/Throwable")) {
        if (jmethodID toString = env->GetMethodID(throwable, "toString", "()Ljava/lang/String;")) {
            auto described = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
            if (env->ExceptionCheck()) {
                env->ExceptionClear();
            } else if (described) {
                text = stringText(env, described);
                env->DeleteLocalRef(described);
            }
        }
        env->DeleteLocalRef(throwable);
    }
    env->ExceptionClear();
    env->DeleteLocalRef(thrown);
    engine::log("JNI: %s: %s", what, text.c_str());
    return true;
}

}  // namespace host::jni
