#pragma once

#include <gtest/gtest.h>
#include <jni.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bridges/jni_callbacks.h"
#include "bridges/location_manager.h"
#include "bridges/picker_manager.h"
#include "bridges/resource_manager.h"
#include "bridges/social_module.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/testing.h"
#include "host/host_activity.h"
#include "jni_host/java_host.h"
#include "jni_host/jni_channel.h"
#include "jni_host/jni_text.h"
#include "jni_host/jvm.h"

// One delegate of every kind that writes what it hears, and on which thread, into a list.
struct JniProbe : bridges::PickerDelegate,
                  bridges::LocationDelegate,
                  bridges::SocialDelegate,
                  bridges::ResourceDelegate {
    void onSuccessPicker(int h, int m) override {
        hear("picker " + std::to_string(h) + ":" + std::to_string(m));
    }
    void onCancelPicker() override { hear("picker cancel"); }
    void onSuccess(std::string lat, std::string lon) override {
        hear("location " + lat + " " + lon);
    }
    void onCancel(int code) override { hear("location cancel " + std::to_string(code)); }
    void onSuccessTwitter() override { hear("tweet ok"); }
    void onFailTwitter() override { hear("tweet fail"); }
    void onSuccessAuth() override { hear("auth ok"); }
    void onFailAuth() override { hear("auth fail"); }
    void onSuccessDensity(float d) override { hear("density " + std::to_string(d)); }
    void onFailDensity() override { hear("density fail"); }

    void registerEverywhere() {
        bridges::PickerManager::setDelegate(this);
        bridges::LocationManager::setDelegate(this);
        bridges::SocialModule::setDelegate(this);
        bridges::ResourceManager::setDelegate(this);
    }
    void hear(const std::string& what) {
        heard.push_back(what);
        threads.push_back(std::this_thread::get_id());
    }

    std::vector<std::string> heard;
    std::vector<std::thread::id> threads;
};

// A JVM with CheckJNI for the whole test process (a process can create only one), the natives
// bound, the Java host in use and every host call going through JNI. Each test starts a fresh
// host session and must leave no JNI diagnostic and no exception pending.
class JniTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        auto& vm = host::jni::Vm::shared();
        ASSERT_TRUE(vm.start(POMUTA_JNI_TEST_CLASSPATH, error)) << error;
        ASSERT_TRUE(vm.registerNatives(host::kActivityClass, bridges::jniNativeMethods(), error))
            << error;
        ASSERT_TRUE(host::jni::JavaHost::shared().attach(error)) << error;
    }

    void SetUp() override {
        ASSERT_TRUE(host::jni::Vm::shared().running());
        engine_.emplace();
        // The device services write the alarm, the outbox and the analytics log here.
        dataDir_ = std::make_unique<engine::testing::TempDirectory>("pomuta-jni");
        ASSERT_FALSE(dataDir_->path().empty());
        engine::Files::shared().setWritablePath(dataDir_->path());
        host::Host::use(&javaHost());
        javaHost().startSession();
        javaHost().setAutoLocation(host::Host::Location{"35.681200", "139.767100"});
        javaHost().setAutoDensity(2.0f);
        diagnostics_ = host::jni::Vm::shared().jniDiagnostics();
    }

    void TearDown() override {
        EXPECT_FALSE(env()->ExceptionCheck()) << "an exception was left pending";
        EXPECT_EQ(host::jni::Vm::shared().jniDiagnostics(), diagnostics_)
            << "the JVM printed JNI warnings (see standard error)";
        // Serves what is left while the data directory is still there.
        javaHost().startSession();
        javaHost().setUrlOpener(nullptr);
        host::Host::use(nullptr);
        engine_.reset();
        dataDir_.reset();
    }

    static host::jni::JavaHost& javaHost() { return host::jni::JavaHost::shared(); }
    static JNIEnv* env() { return host::jni::Vm::shared().env(); }
    // One frame of the engine: the main queue runs, and with it the Java host's drain.
    static void nextFrame() { engine::MainQueue::shared().runPending(); }

    // A static method of the Java test support class returning a String.
    static std::string support(const char* name, const char* signature = "()Ljava/lang/String;") {
        JNIEnv* e = env();
        jclass cls = e->FindClass(kSupport);
        if (!cls) {
            e->ExceptionClear();
            return "(no support class)";
        }
        jmethodID method = e->GetStaticMethodID(cls, name, signature);
        if (!method) {
            e->ExceptionClear();
            e->DeleteLocalRef(cls);
            return "(no support method)";
        }
        auto result = static_cast<jstring>(e->CallStaticObjectMethod(cls, method));
        std::string text = e->ExceptionCheck() ? (e->ExceptionClear(), "(threw)")
                                               : host::jni::stringText(e, result);
        if (result)
            e->DeleteLocalRef(result);
        e->DeleteLocalRef(cls);
        return text;
    }

    static constexpr const char* kSupport = "jp/pomuta/app/testing/JniTestSupport";
    size_t diagnostics_ = 0;
    // An engine of the test's own; the VM and the Java host it drives are the process's.
    std::optional<engine::testing::FreshEngine> engine_;
    std::unique_ptr<engine::testing::TempDirectory> dataDir_;
};
