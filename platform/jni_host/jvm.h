#pragma once

#include <jni.h>

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace host::jni {

// The process's one Java VM, created in-process from Debian's JDK. A VM cannot be created
// twice in a process, so it is started once and kept until the process ends; every later start
// only checks that it runs. It runs with CheckJNI (-Xcheck:jni), so a wrong signature, a leaked
// local reference or an exception left pending is reported, and with -Xrs, so that SIGINT and
// SIGTERM stay the app's. The VM's diagnostics go to standard error.
class Vm {
  public:
    static Vm& shared();

    // Starts the VM with `classPath` (the compiled host classes and anything a test adds).
    // False with a one-line reason when the JDK cannot be loaded or the VM does not start, or
    // when it already runs on another class path.
    bool start(const std::string& classPath, std::string& error);
    bool running() const { return vm_ != nullptr; }
    // The VM of a Java process that loaded the app as a library (from JNI_OnLoad): kept, never
    // created. False when another VM is kept already.
    bool adopt(JavaVM* vm);

    // The calling thread's environment; a thread that is not attached yet is attached once,
    // for good. Null when the VM does not run.
    JNIEnv* env();

    // Binds natives of `className`; false (and the VM's exception cleared) when the class or a
    // method is missing.
    bool registerNatives(const char* className, const std::vector<JNINativeMethod>& natives,
                         std::string& error);

    // Lines of JNI warnings and errors the VM has printed since it started (CheckJNI's
    // "WARNING in native method", local reference overflows, fatal JNI errors).
    size_t jniDiagnostics() const { return diagnostics_.load(); }

    // Where the JDK's VM library is loaded from and where the compiled host classes are.
    static const char* libraryPath();
    static const char* hostClassPath();

  private:
    Vm() = default;
    static jint printHook(FILE* stream, const char* format, va_list args);

    JavaVM* vm_ = nullptr;
    std::string classPath_;
    std::atomic<size_t> diagnostics_{0};
};

// Describes and clears a pending exception; true when there was one.
bool clearException(JNIEnv* env, const char* what);

}  // namespace host::jni
