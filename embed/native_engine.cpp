// libpomuta.so's own entry points: JNI_OnLoad and the natives of jp.pomuta.app.NativeEngine,
// through which a Java process that loaded the library creates the app, runs it on a thread of
// its own and tells it of input and its lifecycle. The natives of jp.pomuta.app.AppActivity come
// from src/bridges/jni_callbacks.cpp, found by the VM under their JNI names.
#include <SDL.h>
#include <jni.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine/context.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/store.h"
#include "host/host.h"
#include "jni_host/java_host.h"
#include "jni_host/jni_text.h"
#include "jni_host/jvm.h"
#include "runner/headless.h"
#include "session/app_session.h"
#include "session/command_line.h"
#include "session/termination.h"
#include "subcommands/subcommands.h"
#include "window/window.h"

namespace {

// What create() was given, for run(). Written by create() before the engine thread starts and
// read by that thread only.
struct Created {
    bool made = false;
    int width = 0;
    int height = 0;
    float density = 0;
    std::string dataFolder;
    std::vector<std::string> options;
};
Created g_created;

// The thread in run(); any thread may compare itself with it. No thread while none runs.
std::atomic<std::thread::id> g_engineThread;
// Engine thread only. The session whose frame is running the posted events: the natives of input
// and lifecycle act on it, and only while it is set.
desktop::AppSession* g_session = nullptr;
jclass g_engineClass = nullptr;  // a global reference
jmethodID g_runPosted = nullptr;

void throwState(JNIEnv* env, const std::string& text) {
    if (jclass cls = env->FindClass("java/lang/IllegalStateException")) {
        env->ThrowNew(cls, text.c_str());
        env->DeleteLocalRef(cls);
    }
}

// The natives of input and lifecycle run the app on the calling thread, without locks, so they
// are refused on any thread but the engine's, and outside the frame that runs what was posted.
desktop::AppSession* postedFrame(JNIEnv* env, const char* name) {
    if (std::this_thread::get_id() == g_engineThread.load() && g_session)
        return g_session;
    throwState(env, std::string("NativeEngine.") + name +
                        " runs on the engine thread only, from an event posted with "
                        "NativeEngine.post");
    return nullptr;
}

// Once a frame, foreground and background: the events Java posted to the engine thread.
void runPosted(desktop::AppSession& session) {
    JNIEnv* env = host::jni::Vm::shared().env();
    if (!env || !g_engineClass)
        return;
    g_session = &session;
    env->CallStaticVoidMethod(g_engineClass, g_runPosted);
    host::jni::clearException(env, "NativeEngine: a posted event failed");
    g_session = nullptr;
}

// A touch point in the frame's pixels (origin top left, as a view reports it) in design units.
engine::Vec2 designPoint(const desktop::AppSession& session, float x, float y) {
    const float scale = engine::Director::shared().contentScale();
    return {x / scale, (session.frameSize().height - y) / scale};
}

// What `pomuta`'s main does after making the engine context, with the JVM that loaded us as
// the host's.
int runApp(const Created& created) {
    auto asked = desktop::commandLineToRun(created.options);
    if (const auto* status = std::get_if<int>(&asked))
        return *status;
    desktop::CommandLine line = std::get<desktop::CommandLine>(std::move(asked));
    // What create() was given stands where the command line says nothing.
    if (!line.frame && created.width > 0 && created.height > 0)
        line.frame =
            engine::Size{static_cast<float>(created.width), static_cast<float>(created.height)};
    if (line.dataDir.empty())
        line.dataDir = created.dataFolder;
    // The JVM owns the signals here (its shutdown ends the app through requestEnd); SDL would
    // otherwise take SIGINT and SIGTERM for a quit event of its own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Whatever --host says, the host is the Java process's own: it loaded the app.
    auto& javaHost = host::jni::JavaHost::shared();
    if (std::string error; !javaHost.attach(error)) {
        std::fprintf(stderr, "pomuta: %s\n", error.c_str());
        return 2;
    }
    if (created.density > 0)
        javaHost.setAutoDensity(created.density);
    host::Host::use(&javaHost);
    desktop::AppSession::setFrameHook(&runPosted);
    const int status = line.headless ? desktop::runHeadless(line) : desktop::runWindow(line);
    desktop::AppSession::setFrameHook(nullptr);
    host::Host::use(nullptr);
    return status;
}

}  // namespace

extern "C" {

// Keeps the VM and nothing else: the app starts in create() and run().
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    if (!host::jni::Vm::shared().adopt(vm))
        return JNI_ERR;
    return JNI_VERSION_10;
}

JNIEXPORT void JNICALL Java_jp_pomuta_app_NativeEngine_create(JNIEnv* env, jclass cls, jint width,
                                                              jint height, jfloat density,
                                                              jstring dataFolder,
                                                              jobjectArray options) {
    if (g_created.made) {
        throwState(env, "NativeEngine.create: the engine is made once per process");
        return;
    }
    Created created;
    created.width = width;
    created.height = height;
    created.density = density;
    created.dataFolder = host::jni::stringText(env, dataFolder);
    if (!host::jni::appendStringTexts(env, options, created.options))
        return;
    g_runPosted = env->GetStaticMethodID(cls, "runPosted", "()V");
    if (!g_runPosted)
        return;  // NoSuchMethodError is pending for the caller
    g_engineClass = static_cast<jclass>(env->NewGlobalRef(cls));
    created.made = true;
    g_created = std::move(created);
}

JNIEXPORT jint JNICALL Java_jp_pomuta_app_NativeEngine_run(JNIEnv* env, jclass) {
    std::thread::id none;
    if (!g_created.made ||
        !g_engineThread.compare_exchange_strong(none, std::this_thread::get_id())) {
        throwState(env, g_created.made ? "NativeEngine.run: the engine runs already"
                                       : "NativeEngine.run: create the engine first");
        return 2;
    }
    int status = 0;
    {
        // The engine of this run, torn down when run returns: the scenes, the store's last
        // flush, the log.
        engine::Context context;
        status = runApp(g_created);
    }
    g_engineThread.store(std::thread::id());
    // The Java process may end by halting, which does not flush C's streams.
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}

JNIEXPORT void JNICALL Java_jp_pomuta_app_NativeEngine_touchBegan(JNIEnv* env, jclass, jint id,
                                                                  jfloat x, jfloat y) {
    if (auto* session = postedFrame(env, "touchBegan"))
        engine::Director::shared().touchBegan(designPoint(*session, x, y), id);
}

JNIEXPORT void JNICALL Java_jp_pomuta_app_NativeEngine_touchMoved(JNIEnv* env, jclass, jint id,
                                                                  jfloat x, jfloat y) {
    if (auto* session = postedFrame(env, "touchMoved"))
        engine::Director::shared().touchMoved(designPoint(*session, x, y), id);
}

JNIEXPORT void JNICALL Java_jp_pomuta_app_NativeEngine_touchEnded(JNIEnv* env, jclass, jint id,
                                                                  jfloat x, jfloat y) {
    if (auto* session = postedFrame(env, "touchEnded"))
        engine::Director::shared().touchEnded(designPoint(*session, x, y), id);
}

JNIEXPORT void JNICALL Java_jp_pomuta_app_NativeEngine_backKey(JNIEnv* env, jclass) {
    if (postedFrame(env, "backKey"))
        engine::Director::shared().key(engine::KeyCode::Back);
}

JNIEXPORT void JNICALL Java_jp_pomuta_app_NativeEngine_pause(JNIEnv* env, jclass) {
    if (auto* session = postedFrame(env, "pause"))
        session->enterBackground();
}

JNIEXPORT void JNICALL Java_jp_pomuta_app_NativeEngine_resume(JNIEnv* env, jclass) {
    if (auto* session = postedFrame(env, "resume"))
        session->enterForeground();
}

// The activity's end: what it stored is written now, and the loop stops before its next frame.
JNIEXPORT void JNICALL Java_jp_pomuta_app_NativeEngine_destroy(JNIEnv* env, jclass) {
    if (!postedFrame(env, "destroy"))
        return;
    engine::Store::shared().flush();
    desktop::Termination::request();
}

// Any thread (the JVM's shutdown): only notes the request, as a signal handler does; the loop
// looks at it between frames and ends the app the orderly way.
JNIEXPORT void JNICALL Java_jp_pomuta_app_NativeEngine_requestEnd(JNIEnv*, jclass) {
    desktop::Termination::request();
}
}
