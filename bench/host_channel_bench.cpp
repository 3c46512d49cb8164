// One host call, and one callback round trip (a request answered at once by the host, delivered
// on the next frame to the delegate), through the in-process channel, through real JNI to the
// Java host on a JVM this program creates with CheckJNI (as `pomuta --host jvm` runs it), and
// through the Java host of a process that Java owns (as pomuta-java runs it). Beside the JNI arm,
// BM_JvmOwnStaticCallReference makes the same static void call with the same argument by plain
// JNI code, in the same VM, as the limit a host call through JNI is held against.
//
// Built twice. As the program host_channel_bench: the in-process channel and the JVM it creates.
// As libhost_channel_bench_java.so (POMUTA_BENCH_JAVA_OWNED), which `java` loads with
// System.loadLibrary: its JNI_OnLoad keeps the VM, and jp.pomuta.bench.HostChannelBench calls
// run() on a thread Java created, where the in-process channel and the Java-owned arm run side by
// side. A VM cannot be created in a process that already has one, so each process has the arms it
// can have. Either way the run fails (non-zero status) when an arm cannot run or a call did not
// reach the host.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "bridges/jni_callbacks.h"
#include "bridges/resource_delegate.h"
#include "bridges/resource_manager.h"
#include "bridges/web_view.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "host/host_activity.h"
#include "jni_host/java_host.h"
#include "jni_host/jni_channel.h"
#include "jni_host/jvm.h"

namespace {

enum Channel { kInProcess = 0, kJni = 1, kJavaOwned = 2 };

const char* label(int channel) {
    switch (channel) {
        case kJni:
            return "JNI";
        case kJavaOwned:
            return "Java-owned";
        default:
            return "in-process";
    }
}

// SkipWithError alone leaves the program's status 0; every failure is counted for it too.
int g_failures = 0;

void fail(benchmark::State& state, const std::string& why) {
    ++g_failures;
    state.SkipWithError(why.c_str());
}

// Puts one channel and its host in place; false with the reason when it cannot be had.
bool useChannel(int channel, std::string& error) {
    engine::Log::shared().setEcho(false);
    engine::MainQueue::shared().clear();
    if (channel == kInProcess) {
        host::Host::use(nullptr);
        host::HostActivity::shared().startSession();
        return true;
    }
    auto& vm = host::jni::Vm::shared();
    static std::string attachError;
    if (channel == kJni) {
        static bool ready =
            vm.start(host::jni::Vm::hostClassPath(), attachError) &&
            vm.registerNatives(host::kActivityClass, bridges::jniNativeMethods(), attachError) &&
            host::jni::JavaHost::shared().attach(attachError);
        if (!ready) {
            error = attachError;
            return false;
        }
    } else {
        // The VM is the one that loaded us (JNI_OnLoad kept it); the natives are found by their
        // JNI names, and the host is bound as pomuta-java's app binds it.
        if (!vm.running()) {
            error = "no Java VM loaded this library (run it through host_channel_java_bench)";
            return false;
        }
        static bool ready = host::jni::JavaHost::shared().attach(attachError);
        if (!ready) {
            error = attachError;
            return false;
        }
    }
    host::Host::use(&host::jni::JavaHost::shared());
    host::jni::JavaHost::shared().startSession();
    return true;
}

// Both hosts keep every call; a bounded record keeps the comparison about the call. The record
// is checked before it is cleared, so a call that never reached the host fails the run. The Java
// host's record is made on the native side, so what the recording host in Java received is
// counted too (one crossing per bound).
constexpr int kRecordBound = 4096;

bool javaReceived(benchmark::State& state, size_t expected) {
    const size_t received = host::jni::JavaHost::shared().receivedCount();
    if (received == expected)
        return true;
    fail(state, "the Java host received " + std::to_string(received) + " calls, not " +
                    std::to_string(expected));
    return false;
}

bool recordHolds(benchmark::State& state, const host::Host& host, size_t expected) {
    if (host.calls().size() != expected) {
        fail(state, "the host recorded " + std::to_string(host.calls().size()) + " calls, not " +
                        std::to_string(expected));
        return false;
    }
    if (&host == &host::jni::JavaHost::shared())
        return javaReceived(state, expected);
    return true;
}

void BM_HostCall(benchmark::State& state) {
    const int channel = static_cast<int>(state.range(0));
    std::string error;
    if (!useChannel(channel, error))
        return fail(state, error);
    auto& host = host::Host::active();
    int n = 0;
    for (auto _ : state) {
        bridges::WebView::openWebView("https://pomuta.example/help/", "ヘルプ");
        if (++n % kRecordBound == 0) {
            if (!recordHolds(state, host, kRecordBound))
                break;
            host.clearCalls();
        }
    }
    if (!state.error_occurred())
        recordHolds(state, host, static_cast<size_t>(n % kRecordBound));
    state.SetLabel(label(channel));
}

struct Density : bridges::ResourceDelegate {
    void onSuccessDensity(float d) override {
        last = d;
        ++answers;
    }
    float last = 0;
    long answers = 0;
};

void BM_CallbackRoundTrip(benchmark::State& state) {
    const int channel = static_cast<int>(state.range(0));
    std::string error;
    if (!useChannel(channel, error))
        return fail(state, error);
    auto& host = host::Host::active();
    host.setAutoDensity(2.0f);
    Density delegate;
    bridges::ResourceManager::setDelegate(&delegate);
    int n = 0;
    for (auto _ : state) {
        bridges::ResourceManager::getDensity();
        engine::MainQueue::shared().runPending();  // the next frame delivers the answer
        if (++n % kRecordBound == 0) {
            if (!recordHolds(state, host, kRecordBound))
                break;
            host.clearCalls();
        }
    }
    bridges::ResourceManager::setDelegate(nullptr);
    if (!state.error_occurred() &&
        recordHolds(state, host, static_cast<size_t>(n % kRecordBound)) && delegate.answers != n)
        fail(state, "an answer went missing: " + std::to_string(delegate.answers) + " of " +
                        std::to_string(n));
    state.SetLabel(label(channel));
}

#ifndef POMUTA_BENCH_JAVA_OWNED
// What BM_HostCall/1 makes of WebView::openWebView, written as plain JNI code would: the class
// and the method looked up on each call, a string made for the argument, the call, the
// exception check, the references deleted. The same VM with CheckJNI and the same Java host
// receiving it, whose record is checked and cleared as the JNI arm's is.
void BM_JvmOwnStaticCallReference(benchmark::State& state) {
    std::string error;
    if (!useChannel(kJni, error))
        return fail(state, error);
    auto& javaHost = host::jni::JavaHost::shared();
    JNIEnv* env = host::jni::Vm::shared().env();
    int n = 0;
    for (auto _ : state) {
        jclass cls = env->FindClass(host::kActivityClass);
        jmethodID method =
            cls ? env->GetStaticMethodID(cls, "webView", "(Ljava/lang/String;)V") : nullptr;
        if (!method) {
            env->ExceptionClear();
            if (cls)
                env->DeleteLocalRef(cls);
            fail(state, "the activity's webView(String) cannot be found");
            break;
        }
        jstring url = env->NewStringUTF("https://pomuta.example/help/");
        env->CallStaticVoidMethod(cls, method, url);
        if (env->ExceptionCheck())
            env->ExceptionClear();
        env->DeleteLocalRef(url);
        env->DeleteLocalRef(cls);
        if (++n % kRecordBound == 0) {
            if (!javaReceived(state, kRecordBound))
                break;
            javaHost.clearCalls();
        }
    }
    if (!state.error_occurred())
        javaReceived(state, static_cast<size_t>(n % kRecordBound));
    state.SetLabel("JNI by hand");
}
#endif

#ifdef POMUTA_BENCH_JAVA_OWNED
BENCHMARK(BM_HostCall)->Arg(kInProcess)->Arg(kJavaOwned);
BENCHMARK(BM_CallbackRoundTrip)->Arg(kInProcess)->Arg(kJavaOwned);
#else
BENCHMARK(BM_HostCall)->Arg(kInProcess)->Arg(kJni);
BENCHMARK(BM_JvmOwnStaticCallReference);
BENCHMARK(BM_CallbackRoundTrip)->Arg(kInProcess)->Arg(kJni);
#endif

// Google Benchmark's own main, with a status that says whether every arm ran and every call
// reached its host; a filter that matches nothing fails too, so a renamed arm cannot pass unrun.
int runBenchmarks(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    benchmark::Initialize(&argc, argv.data());
    if (benchmark::ReportUnrecognizedArguments(argc, argv.data()))
        return 2;
    g_failures = 0;
    const size_t ran = benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Java's exit does not wait for what the reporters left in the C++ streams.
    std::cout.flush();
    std::fflush(stdout);
    if (ran == 0) {
        std::fprintf(stderr, "%s: no benchmark matched\n", args[0].c_str());
        return 1;
    }
    if (g_failures > 0) {
        std::fprintf(stderr, "%s: %d benchmark(s) failed\n", args[0].c_str(), g_failures);
        return 1;
    }
    return 0;
}

}  // namespace

#ifdef POMUTA_BENCH_JAVA_OWNED
#include <jni.h>

#include "jni_host/jni_text.h"

extern "C" {

// Keeps the VM, as libpomuta.so's does: the benchmarks start in run().
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    if (!host::jni::Vm::shared().adopt(vm))
        return JNI_ERR;
    return JNI_VERSION_10;
}

// Runs the benchmarks on the calling thread, which Java created; Google Benchmark's arguments.
JNIEXPORT jint JNICALL Java_jp_pomuta_bench_HostChannelBench_run(JNIEnv* env, jclass,
                                                                 jobjectArray options) {
    std::vector<std::string> args{"host_channel_java_bench"};
    if (!host::jni::appendStringTexts(env, options, args)) {
        host::jni::clearException(env, "HostChannelBench.run");
        return 2;
    }
    return runBenchmarks(std::move(args));
}

}  // extern "C"
#else
int main(int argc, char** argv) {
    return runBenchmarks(std::vector<std::string>(argv, argv + argc));
}
#endif
