// One host call, and one callback round trip (a request answered at once by the host, delivered
// on the next frame to the delegate), through the in-process channel against real JNI to the
// Java host on an in-process JVM with CheckJNI, as `pomuta --host jvm` runs it.
#include <benchmark/benchmark.h>

#include <string>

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

enum Channel { kInProcess = 0, kJni = 1 };

// Puts one channel and its host in place; false when the JVM cannot be had.
bool useChannel(int channel, std::string& error) {
    engine::Log::shared().setEcho(false);
    engine::MainQueue::shared().clear();
    if (channel == kInProcess) {
        host::Host::use(nullptr);
        host::HostActivity::shared().startSession();
        return true;
    }
    auto& vm = host::jni::Vm::shared();
    static bool ready =
        vm.start(host::jni::Vm::hostClassPath(), error) &&
        vm.registerNatives(host::kActivityClass, bridges::jniNativeMethods(), error) &&
        host::jni::JavaHost::shared().attach(error);
    if (!ready)
        return false;
    host::Host::use(&host::jni::JavaHost::shared());
    host::jni::JavaHost::shared().startSession();
    return true;
}

void BM_HostCall(benchmark::State& state) {
    std::string error;
    if (!useChannel(static_cast<int>(state.range(0)), error))
        return state.SkipWithError(error.c_str());
    auto& host = host::Host::active();
    int n = 0;
    for (auto _ : state) {
        bridges::WebView::openWebView("https://pomuta.example/help/", "ヘルプ");
        // Both hosts keep every call; a bounded record keeps the comparison about the call.
        if (++n % 4096 == 0)
            host.clearCalls();
    }
    state.SetLabel(state.range(0) == kJni ? "JNI" : "in-process");
}
BENCHMARK(BM_HostCall)->Arg(kInProcess)->Arg(kJni);

struct Density : bridges::ResourceDelegate {
    void onSuccessDensity(float d) override {
        last = d;
        ++answers;
    }
    float last = 0;
    long answers = 0;
};

void BM_CallbackRoundTrip(benchmark::State& state) {
    std::string error;
    if (!useChannel(static_cast<int>(state.range(0)), error))
        return state.SkipWithError(error.c_str());
    auto& host = host::Host::active();
    host.setAutoDensity(2.0f);
    Density delegate;
    bridges::ResourceManager::setDelegate(&delegate);
    int n = 0;
    for (auto _ : state) {
        bridges::ResourceManager::getDensity();
        engine::MainQueue::shared().runPending();  // the next frame delivers the answer
        if (++n % 4096 == 0)
            host.clearCalls();
    }
    if (delegate.answers != static_cast<long>(state.iterations()))
        state.SkipWithError("an answer went missing");
    state.SetLabel(state.range(0) == kJni ? "JNI" : "in-process");
}
BENCHMARK(BM_CallbackRoundTrip)->Arg(kInProcess)->Arg(kJni);

}  // namespace
