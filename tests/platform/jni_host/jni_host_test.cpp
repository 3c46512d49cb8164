/*
 * Runs the app's bridges against the Java host in a real JVM and compares both sides of the
 * boundary. A bridge call goes through JNI to the Java activity, and the test then compares the
 * record kept on the native side with what Java says it received. Answers come back the other way:
 * a request is answered, the answer waits in Java, and the next frame drains it to the registered
 * delegate. Other tests watch the crossing itself: which JNI functions are used, whether
 * references or memory are left behind, and which thread a delegate is called on.
 */
#include <malloc.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "bridges/alarm_manager.h"
#include "bridges/google_analytics_tracker.h"
#include "bridges/web_view.h"
#include "tests/platform/jni_host/jni_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count (its header does not come with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace bridges;

namespace {

// Bytes the process has allocated with malloc and not freed (the sanitizer's count when it
// owns the heap, so that its quarantine of freed blocks does not count).
size_t nativeBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    // Blocks waiting in the quarantine are left out of this count, while mallinfo2 would not see
    // the sanitizer's heap at all.
    return __sanitizer_get_current_allocated_bytes();
#else
    // uordblks covers what is in use in the malloc arenas and hblkhd the large blocks mapped on
    // their own, so both are needed for the total.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

jlong javaHeapInUse(JNIEnv* env) {
    jclass cls = env->FindClass("jp/pomuta/app/testing/JniTestSupport");
    jmethodID used = env->GetStaticMethodID(cls, "usedHeap", "()J");
    const jlong bytes = env->CallStaticLongMethod(cls, used);
    // The result is not used. CheckJNI warns when a call into Java is followed by another JNI call
    // with no exception check between them, and a warning would fail the comparison of diagnostics
    // in TearDown.
    env->ExceptionCheck();
    env->DeleteLocalRef(cls);
    return bytes;
}

// Switches the Java side between hosts by the name of a support method. It leaves no local
// reference behind, so it can be used inside a test that counts them.
void callSupportVoid(JNIEnv* env, const char* name) {
    jclass cls = env->FindClass("jp/pomuta/app/testing/JniTestSupport");
    jmethodID method = env->GetStaticMethodID(cls, name, "()V");
    env->CallStaticVoidMethod(cls, method);
    env->ExceptionCheck();
    env->DeleteLocalRef(cls);
}

// Writes down, while it is in place, which of the JNI functions that look something up, run Java
// code or read what Java holds the calling thread uses: its JNIEnv is pointed at a copy of the
// VM's function table (CheckJNI's) whose entries note their name and go on to the VM's own.
// What runs inside one of them (the JDK's own natives while a Java method runs) is not the
// caller's and is not written down.
class JniCrossings {
  public:
    explicit JniCrossings(JNIEnv* env) : env_(env) {
        // The whole table is copied first, so functions that are not replaced below keep working
        // as before.
        original_ = env->functions;
        table_ = *original_;
        used_ = &used;
// Each entry is a lambda without captures, since only such a lambda converts to the plain function
// pointer the table holds. That is why the state it needs is static. The parameter pack takes
// whatever arguments the entry has, and the guard lives until the real function has returned.
#define POMUTA_COUNT(name, result)                     \
    table_.name = [](JNIEnv* e, auto... a) -> result { \
        const Inside inside(#name);                    \
        return original_->name(e, a...);               \
    }
        // For calls into Java the A and V entries are the ones to watch: the variadic C++ methods
        // of JNIEnv, such as CallIntMethod, go through the V entry, and calls with a jvalue array
        // go through A.
        POMUTA_COUNT(FindClass, jclass);
        POMUTA_COUNT(GetStaticMethodID, jmethodID);
        POMUTA_COUNT(GetMethodID, jmethodID);
        POMUTA_COUNT(CallStaticVoidMethodA, void);
        POMUTA_COUNT(CallStaticVoidMethodV, void);
        POMUTA_COUNT(CallStaticObjectMethodA, jobject);
        POMUTA_COUNT(CallStaticObjectMethodV, jobject);
        POMUTA_COUNT(CallVoidMethodA, void);
        POMUTA_COUNT(CallVoidMethodV, void);
        POMUTA_COUNT(CallIntMethodA, jint);
        POMUTA_COUNT(CallIntMethodV, jint);
        POMUTA_COUNT(CallBooleanMethodA, jboolean);
        POMUTA_COUNT(CallBooleanMethodV, jboolean);
        POMUTA_COUNT(CallFloatMethodA, jfloat);
        POMUTA_COUNT(CallFloatMethodV, jfloat);
        POMUTA_COUNT(CallObjectMethodA, jobject);
        POMUTA_COUNT(CallObjectMethodV, jobject);
        POMUTA_COUNT(GetArrayLength, jsize);
        POMUTA_COUNT(GetObjectArrayElement, jobject);
        POMUTA_COUNT(GetStringLength, jsize);
        POMUTA_COUNT(GetStringChars, const jchar*);
        POMUTA_COUNT(IsInstanceOf, jboolean);
#undef POMUTA_COUNT
        // Done last, once every entry is in place. From here on the thread's JNI calls go through
        // table_, which lives in this object.
        env->functions = &table_;
    }
    // The VM's table must be back before table_ goes away, or the thread's next JNI call would
    // read a dead object.
    ~JniCrossings() {
        env_->functions = original_;
        used_ = nullptr;
    }
    // The JNIEnv points at table_ inside this very object, and a copy's destructor would put the
    // original table back too early. Deleting the copy operations also rules out moves.
    JniCrossings(const JniCrossings&) = delete;
    JniCrossings& operator=(const JniCrossings&) = delete;

    // In the order they were used.
    std::vector<std::string> used;

  private:
    // Notes a name only at depth 0 and then goes one deeper until the real function returns. If
    // FindClass runs Java code whose natives call FindClass again, the inner call sees depth 1,
    // and the list gets one entry instead of two.
    struct Inside {
        explicit Inside(const char* name) {
            if (used_ && depth_ == 0)
                used_->push_back(name);
            ++depth_;
        }
        ~Inside() { --depth_; }
    };
    JNIEnv* env_;
    JNINativeInterface_ table_;
    // Shared by all instances, so only one JniCrossings may be in place at a time. The lambdas
    // read the VM's table and the list to write to from here.
    static inline const JNINativeInterface_* original_ = nullptr;
    static inline std::vector<std::string>* used_ = nullptr;
    static inline int depth_ = 0;
};

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names) out += (out.empty() ? "" : " ") + name;
    return out;
}

}  // namespace

TEST_F(JniTest, EveryHostMethodArrivesInJavaWithItsArgumentsAndTheirTypes) {
    struct Case {
        std::function<void()> operation;
        const char* inJava;    // as the Java host received it
        const char* recorded;  // as the runner reads the record
    };
    // Some arguments stop at the bridge: the final true of alarmSetting and the title given to
    // openWebView appear in neither column. The Java column names each argument's type and writes
    // characters outside ASCII as UTF-16 escapes, so a wrong type or a damaged string shows up.
    const std::vector<Case> cases = {
        {[] { PickerManager::getTimePicker(2, 19, 15); },
         "getPicker(Integer 2, Integer 19, Integer 15)", "getPicker 2 19 15"},
        {[] { PickerManager::deleteTimePicker(); }, "deleteTimePicker()", "deleteTimePicker"},
        {[] { LocationManager::getCurrentLocation(); }, "getLocation()", "getLocation"},
        {[] { AlarmManager::alarmSetting(1, 62, 9, 0, 18, 30, 1, true); },
         "alarmSetting(Integer 1, Integer 62, Integer 9, Integer 0, Integer 18, Integer 30, "
         "Integer 1)",
         "alarmSetting 1 62 9 0 18 30 1"},
        {[] { AlarmManager::alarmCanceling(); }, "alarmCanceling()", "alarmCanceling"},
        {[] { SocialModule::openTweetDialog1("本文", "/data/shot.png", "https://l.example"); },
         "tweet(String \"\\u672C\\u6587\", String \"/data/shot.png\", String "
         "\"https://l.example\")",
         "tweet \"本文\" \"/data/shot.png\" \"https://l.example\""},
        {[] { SocialModule::openTweetDialog2("残業 #ポムタ", "album/a.png"); },
         "tweet2(String \"\\u6B8B\\u696D #\\u30DD\\u30E0\\u30BF\", String \"album/a.png\")",
         "tweet2 \"残業 #ポムタ\" \"album/a.png\""},
        {[] { ResourceManager::getDensity(); }, "getDensity()", "getDensity"},
        {[] { WebView::openWebView("https://a.example/", "公式サイト"); },
         "webView(String \"https://a.example/\")", "webView \"https://a.example/\""},
        {[] { WebView::openLinkView("https://b.example/"); },
         "linkView(String \"https://b.example/\")", "linkView \"https://b.example/\""},
        {[] { GoogleAnalyticsTracker::setup(); }, "setup()", "setup"},
        {[] { GoogleAnalyticsTracker::sendScreen("HelpScene"); },
         "sendScreen(String \"HelpScene\")", "sendScreen \"HelpScene\""},
        {[] { GoogleAnalyticsTracker::sendEvent("HelpScene", "Button", "Review", 1); },
         "sendEvent(String \"HelpScene\", String \"Button\", String \"Review\", Integer 1)",
         "sendEvent \"HelpScene\" \"Button\" \"Review\" 1"},
    };
    for (const auto& c : cases) {
        // Taking the size first shows that each operation adds exactly one call to the record,
        // which the text of the last call alone could not tell.
        const size_t before = javaHost().calls().size();
        c.operation();
        EXPECT_EQ(support("describeLastCall"), c.inJava);
        ASSERT_EQ(javaHost().calls().size(), before + 1) << c.inJava;
        EXPECT_EQ(javaHost().calls().back().toString(), c.recorded);
    }
    // The record made on the native side is, call for call, what Java holds.
    const auto inJava = javaHost().receivedCalls();
    // The sizes must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(inJava.size(), javaHost().calls().size());
    for (size_t i = 0; i < inJava.size(); ++i)
        EXPECT_EQ(javaHost().calls()[i].toString(), inJava[i].toString());
}

TEST_F(JniTest, AHostCallLooksItsMethodUpCallsItOnceAndReadsNothingBack) {
    struct Case {
        std::function<void()> operation;
        const char* recorded;
    };
    // The sendScreen row sends the byte FF, which is not valid UTF-8. Its record must show EF BF
    // BD, the replacement character that Java receives, although nothing is read back from Java to
    // learn this.
    const std::vector<Case> cases = {
        {[] { PickerManager::getTimePicker(2, 19, 15); }, "getPicker 2 19 15"},
        {[] { PickerManager::deleteTimePicker(); }, "deleteTimePicker"},
        {[] { LocationManager::getCurrentLocation(); }, "getLocation"},
        {[] { AlarmManager::alarmSetting(1, 62, 9, 0, 18, 30, 1, true); },
         "alarmSetting 1 62 9 0 18 30 1"},
        {[] { AlarmManager::alarmCanceling(); }, "alarmCanceling"},
        {[] { SocialModule::openTweetDialog1("本文", "/data/shot.png", "https://l.example"); },
         "tweet \"本文\" \"/data/shot.png\" \"https://l.example\""},
        {[] { SocialModule::openTweetDialog2("残業 #ポムタ", "album/a.png"); },
         "tweet2 \"残業 #ポムタ\" \"album/a.png\""},
        {[] { ResourceManager::getDensity(); }, "getDensity"},
        {[] { WebView::openWebView("https://a.example/", "公式サイト"); },
         "webView \"https://a.example/\""},
        {[] { WebView::openLinkView("https://b.example/"); }, "linkView \"https://b.example/\""},
        {[] { GoogleAnalyticsTracker::setup(); }, "setup"},
        {[] { GoogleAnalyticsTracker::sendScreen("a\xFFz"); }, "sendScreen \"a\xEF\xBF\xBDz\""},
        {[] { GoogleAnalyticsTracker::sendEvent("HelpScene", "Button", "Review", 1); },
         "sendEvent \"HelpScene\" \"Button\" \"Review\" 1"},
    };
    std::vector<std::string> opened;
    // With an opener in place, the two web calls do their full work while they are being watched,
    // which shows that opening a page adds no JNI use.
    javaHost().setUrlOpener([&opened](const std::string& url) { opened.push_back(url); });
    for (const auto& c : cases) {
        std::vector<std::string> used;
        {
            JniCrossings crossings(env());
            c.operation();
            // Copied out because the list belongs to crossings and ends with this block. The block
            // also ends the watch before receivedCalls() below, which does its own reading from
            // Java.
            used = crossings.used;
        }
        // The class and the method are looked up on every call, the one call into Java is the
        // host method itself, and the record and the device services need nothing more.
        EXPECT_EQ(joined(used), "FindClass GetStaticMethodID CallStaticVoidMethodA") << c.recorded;
        // back() on an empty vector is undefined, so the test has to stop here if nothing was
        // recorded.
        ASSERT_FALSE(javaHost().calls().empty());
        EXPECT_EQ(javaHost().calls().back().toString(), c.recorded);
        ASSERT_FALSE(javaHost().receivedCalls().empty());
        EXPECT_EQ(javaHost().receivedCalls().back().toString(), c.recorded);
    }
    // Nor does a frame read the record back: its one crossing is the activity's drainEvents()
    // (the automatic answers to the location and density requests are run first).
    nextFrame();
    {
        JniCrossings crossings(env());
        nextFrame();
        // drainEvents() returns an int, and the variadic CallIntMethod reaches the table as
        // CallIntMethodV. A second name here would mean that an idle frame asks Java for more.
        EXPECT_EQ(joined(crossings.used), "CallIntMethodV");
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"https://a.example/", "https://b.example/"}));
    EXPECT_EQ(javaHost().calls().size(), cases.size());
}

TEST_F(JniTest, CallsTheActivityHandsToAnotherJavaHostAreNeitherRecordedNorServed) {
    // Reads the whole log as it stands at each call. A missing file gives an empty string, which
    // is why the check for "After" matters: it proves that a log was written.
    const auto analytics = [] {
        std::ifstream in(host::HostActivity::analyticsPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    GoogleAnalyticsTracker::sendScreen("Before");
    // From here until restoreHost the activity passes its calls to another Java host. The bridges
    // are used as before, so only the Java side decides whether a call is recorded and served.
    callSupportVoid(env(), "useCountingHost");
    GoogleAnalyticsTracker::sendScreen("Elsewhere");
    SocialModule::openTweetDialog2("残業", "album/a.png");
    callSupportVoid(env(), "restoreHost");
    GoogleAnalyticsTracker::sendScreen("After");

    std::vector<std::string> recorded;
    for (const auto& call : javaHost().calls()) recorded.push_back(call.toString());
    EXPECT_EQ(recorded,
              (std::vector<std::string>{"sendScreen \"Before\"", "sendScreen \"After\""}));
    EXPECT_EQ(javaHost().receivedCalls().size(), 2u);
    EXPECT_EQ(analytics().find("Elsewhere"), std::string::npos);
    EXPECT_NE(analytics().find("After"), std::string::npos);
    // No outbox entry was written for the post the recording host never saw.
    std::ifstream outbox(host::HostActivity::outboxPath() + "0001/post.json");
    EXPECT_FALSE(outbox.good());
}

TEST_F(JniTest, EveryCallbackReachesTheRegisteredDelegateOnALaterFrame) {
    // With automatic answers on, location and density requests would leave nothing pending, and
    // the table's own answers would return false.
    javaHost().setAutoLocation(std::nullopt);
    javaHost().setAutoDensity(std::nullopt);
    struct Case {
        std::function<void()> request;
        std::function<bool()> answer;
        const char* heard;
    };
    auto& h = javaHost();
    // Each row pairs a request with one way to answer it and the line the probe must hear. The
    // sign-in rows have no request, and the comma expression gives them the true that the loop
    // asserts. A cancelled location reaches the delegate with code 0.
    const std::vector<Case> cases = {
        {[] { PickerManager::getTimePicker(2, 19, 0); }, [&] { return h.answerPicker(19, 15); },
         "picker 19:15"},
        {[] { PickerManager::getTimePicker(0, 9, 0); }, [&] { return h.cancelPicker(); },
         "picker cancel"},
        {[] { LocationManager::getCurrentLocation(); },
         [&] { return h.answerLocation("35.681200", "139.767100"); },
         "location 35.681200 139.767100"},
        {[] { LocationManager::getCurrentLocation(); }, [&] { return h.cancelLocation(); },
         "location cancel 0"},
        {[] { SocialModule::openTweetDialog2("a", "b.png"); }, [&] { return h.answerPost(true); },
         "tweet ok"},
        {[] { SocialModule::openTweetDialog1("a", "b.png", "c"); },
         [&] { return h.answerPost(false); }, "tweet fail"},
        {[] {}, [&] { return h.reportAuth(true), true; }, "auth ok"},
        {[] {}, [&] { return h.reportAuth(false), true; }, "auth fail"},
        {[] { ResourceManager::getDensity(); }, [&] { return h.answerDensity(1.5f); },
         "density 1.500000"},
        {[] { ResourceManager::getDensity(); }, [&] { return h.failDensity(); }, "density fail"},
    };
    JniProbe probe;
    probe.registerEverywhere();
    for (const auto& c : cases) {
        probe.heard.clear();
        c.request();
        ASSERT_TRUE(c.answer()) << c.heard << ": nothing was pending";
        // The answer only waits at this point. A delegate called from inside it would run in the
        // middle of the caller's own work instead of on a frame.
        EXPECT_TRUE(probe.heard.empty()) << c.heard << " arrived inside the answer";
        nextFrame();
        EXPECT_EQ(probe.heard, std::vector<std::string>{c.heard});
    }
}

TEST_F(JniTest, WithoutADelegateEveryCallbackIsDropped) {
    {
        // The probe registers and is destroyed within this block. The asserts that follow check
        // that no manager still holds a pointer to it.
        JniProbe gone;
        gone.registerEverywhere();
    }
    ASSERT_EQ(PickerManager::delegate(), nullptr);
    ASSERT_EQ(LocationManager::delegate(), nullptr);
    ASSERT_EQ(SocialModule::delegate(), nullptr);
    ASSERT_EQ(ResourceManager::delegate(), nullptr);
    javaHost().setAutoLocation(std::nullopt);
    javaHost().setAutoDensity(std::nullopt);
    // Two requests of each of four kinds are made, one to be answered and one to be cancelled or
    // failed. That gives 8 answers, and the two sign-in reports need no request, so the drain
    // below must run 10.
    PickerManager::getTimePicker(2, 19, 0);
    PickerManager::getTimePicker(2, 19, 0);
    LocationManager::getCurrentLocation();
    LocationManager::getCurrentLocation();
    SocialModule::openTweetDialog2("a", "b.png");
    SocialModule::openTweetDialog2("c", "d.png");
    ResourceManager::getDensity();
    ResourceManager::getDensity();
    EXPECT_TRUE(javaHost().answerPicker(19, 15));
    EXPECT_TRUE(javaHost().cancelPicker());
    EXPECT_TRUE(javaHost().answerLocation("1", "2"));
    EXPECT_TRUE(javaHost().cancelLocation());
    EXPECT_TRUE(javaHost().answerPost(true));
    EXPECT_TRUE(javaHost().answerPost(false));
    javaHost().reportAuth(true);
    javaHost().reportAuth(false);
    EXPECT_TRUE(javaHost().answerDensity(3.0f));
    EXPECT_TRUE(javaHost().failDensity());
    // The ten natives run now with nobody to tell (a dangling delegate would be caught by the
    // address sanitizer); a delegate registered afterwards hears none of them.
    EXPECT_EQ(javaHost().drain(), 10);
    // Registered only after the drain, so anything it heard would be an answer that had been kept
    // back or delivered twice.
    JniProbe late;
    late.registerEverywhere();
    nextFrame();
    EXPECT_TRUE(late.heard.empty());
}

TEST_F(JniTest, AMethodTheHostClassLacksDoesNothingAndLaterCallsStillWork) {
    constexpr const char* kPartial = "jp/pomuta/app/testing/PartialActivity";
    EXPECT_FALSE(host::jni::callStaticVoid(kPartial, "getDensity", "()V", {}));
    // A failed JNI lookup leaves a Java exception pending, and most JNI functions may not be
    // called until it is cleared. callStaticVoid has to do that itself before it returns false.
    EXPECT_FALSE(env()->ExceptionCheck());
    // The class has getPicker, but not with this signature.
    EXPECT_FALSE(host::jni::callStaticVoid(kPartial, "getPicker", "(III)V", {2, 19, 15}));
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_FALSE(host::jni::callStaticVoid("jp/pomuta/app/NoSuchActivity", "setup", "()V", {}));
    EXPECT_FALSE(env()->ExceptionCheck());

    EXPECT_TRUE(host::jni::callStaticVoid(kPartial, "sendScreen", "(Ljava/lang/String;)V",
                                          {std::string("HelpScene")}));
    // Reads back through the class itself that the call arrived, which also shows that the three
    // failures before it did not spoil later lookups.
    jclass partial = env()->FindClass(kPartial);
    ASSERT_NE(partial, nullptr);
    jmethodID lastCall = env()->GetStaticMethodID(partial, "lastCall", "()Ljava/lang/String;");
    auto text = static_cast<jstring>(env()->CallStaticObjectMethod(partial, lastCall));
    ASSERT_FALSE(env()->ExceptionCheck());
    EXPECT_EQ(host::jni::stringText(env(), text), "sendScreen HelpScene");
    env()->DeleteLocalRef(text);
    env()->DeleteLocalRef(partial);

    // Arguments that do not fit the signature never reach Java.
    EXPECT_FALSE(host::jni::callStaticVoid(host::kActivityClass, "getPicker", "(III)V", {2, 19}));
    EXPECT_EQ(javaHost().callCount("getPicker"), 0u);

    // Ends with a full round trip on the real activity. The 2.000000 is the automatic density from
    // SetUp, written with the six decimals of std::to_string.
    JniProbe probe;
    probe.registerEverywhere();
    ResourceManager::getDensity();
    nextFrame();
    EXPECT_EQ(probe.heard, std::vector<std::string>{"density 2.000000"});
}

TEST_F(JniTest, StringsArriveInJavaAsTheirUtf16Characters) {
    struct Case {
        std::string sent;
        const char* inJava;
    };
    // A character above U+FFFF becomes two UTF-16 units: U+1F436 less 10000 hex is F436, which
    // gives D83D and DC36. Bytes that are not valid UTF-8 become FFFD: one for the stray FF, one
    // for the cut-off E3 81, two for the overlong C0 AF and three for the encoded surrogate ED A0
    // 80.
    const std::vector<Case> cases = {
        {"今日もお疲れさま", "\\u4ECA\\u65E5\\u3082\\u304A\\u75B2\\u308C\\u3055\\u307E"},
        {"ポムタ🐶", "\\u30DD\\u30E0\\u30BF\\uD83D\\uDC36"},
        {"\xF0\x9F\x90\xB6\xF0\x9F\x90\xB6", "\\uD83D\\uDC36\\uD83D\\uDC36"},
        {"a\xFFz", "a\\uFFFDz"},
        {"\xE3\x81", "\\uFFFD"},
        {"\xC0\xAF!", "\\uFFFD\\uFFFD!"},
        {"\xED\xA0\x80", "\\uFFFD\\uFFFD\\uFFFD"},
    };
    for (const auto& c : cases) {
        GoogleAnalyticsTracker::sendScreen(c.sent.c_str());
        EXPECT_EQ(support("describeLastCall"),
                  "sendScreen(String \"" + std::string(c.inJava) + "\")")
            << c.sent;
    }
    // And back: what Java holds reaches the native side as standard UTF-8.
    EXPECT_EQ(javaHost().lastCall("sendScreen")->toString(),
              "sendScreen \"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
    // The automatic answer is turned off so that the test can send its own text. The dog must come
    // back as one four-byte sequence; JNI's modified UTF-8 would give two three-byte surrogates.
    javaHost().setAutoLocation(std::nullopt);
    JniProbe probe;
    LocationManager::setDelegate(&probe);
    LocationManager::getCurrentLocation();
    ASSERT_TRUE(javaHost().answerLocation("35.6812🐶", "東経139.7671"));
    nextFrame();
    EXPECT_EQ(probe.heard, std::vector<std::string>{"location 35.6812🐶 東経139.7671"});
}

TEST_F(JniTest, ALeakedLocalReferenceIsWhatCheckJniReports) {
    // The check the next test relies on: local references left behind in a frame are reported
    // once they pass the frame's capacity and CheckJNI's margin of 32.
    ASSERT_EQ(env()->PushLocalFrame(16), JNI_OK);
    // The limit here is 16 + 32 = 48 references, so 100 go well past it. Popping the frame then
    // frees them all.
    for (int i = 0; i < 100; ++i) env()->NewStringUTF("leaked");
    env()->PopLocalFrame(nullptr);
    EXPECT_GT(host::jni::Vm::shared().jniDiagnostics(), diagnostics_);
    // The warnings were caused on purpose. Moving the baseline keeps TearDown from counting them
    // as a failure of this test.
    diagnostics_ = host::jni::Vm::shared().jniDiagnostics();
}

TEST_F(JniTest, AHundredThousandCallsLeaveNoLocalReferencesOrMemoryBehind) {
    JNIEnv* e = env();
    // The recording host would keep every call, and its growth would look like a leak. With the
    // counting host in use, the calls are not recorded on either side.
    callSupportVoid(e, "useCountingHost");
    const auto calls = [](int n) {
        for (int i = 0; i < n; ++i) {
            // The four kinds take turns, so 100,000 calls make 25,000 of each. Together they pass
            // strings, integers, text with an emoji and no arguments at all.
            switch (i % 4) {
                case 0:
                    GoogleAnalyticsTracker::sendEvent("HelpScene", "Button", "Review", i);
                    break;
                case 1:
                    PickerManager::getTimePicker(2, i % 24, i % 60);
                    break;
                case 2:
                    SocialModule::openTweetDialog1("残業おつかれ🐶", "/data/shot.png", "https://l");
                    break;
                default:
                    LocationManager::getCurrentLocation();
                    break;
            }
        }
    };
    // A frame as small as CheckJNI's default: every reference a call forgot would overflow it.
    ASSERT_EQ(e->PushLocalFrame(16), JNI_OK);
    calls(20'000);  // the interpreter and the compiler settle in
    // Measured only after the warm-up, so that what the first calls load and set up once is not
    // taken for growth. Both readings are made inside the same local frame.
    const jlong heapBefore = javaHeapInUse(e);
    const size_t nativeBefore = nativeBytesInUse();
    calls(100'000);
    const jlong heapAfter = javaHeapInUse(e);
    const size_t nativeAfter = nativeBytesInUse();
    e->PopLocalFrame(nullptr);

    jclass cls = e->FindClass("jp/pomuta/app/testing/JniTestSupport");
    const jlong counted =
        e->CallStaticLongMethod(cls, e->GetStaticMethodID(cls, "countedCalls", "()J"));
    e->ExceptionCheck();
    e->DeleteLocalRef(cls);
    callSupportVoid(e, "restoreHost");
    // 20,000 warm-up calls and 100,000 measured ones. Without this check, calls that never reached
    // Java would pass as calls that leak nothing.
    EXPECT_EQ(counted, 120'000);
    EXPECT_EQ(host::jni::Vm::shared().jniDiagnostics(), diagnostics_);
    // A leaked string per call would keep megabytes alive on either side.
    EXPECT_LT(heapAfter - heapBefore, 512 * 1024) << heapBefore << " -> " << heapAfter;
    // Memory in use may also shrink, and the unsigned difference would then wrap to a huge number,
    // hence the signed casts. The limit of 512 KiB over 100,000 calls is about 5 bytes a call.
    EXPECT_LT(static_cast<long long>(nativeAfter) - static_cast<long long>(nativeBefore),
              512 * 1024)
        << nativeBefore << " -> " << nativeAfter;
}

TEST_F(JniTest, AnAnswerFromAnotherJavaThreadIsDeliveredOnTheEngineThread) {
    JniProbe probe;
    probe.registerEverywhere();
    PickerManager::getTimePicker(2, 19, 0);
    JNIEnv* e = env();
    jclass cls = e->FindClass("jp/pomuta/app/testing/JniTestSupport");
    jmethodID answer =
        e->GetStaticMethodID(cls, "answerPickerFromAnotherThread", "(II)Ljava/lang/String;");
    // The support method returns the name of the thread that gave the answer, which proves that it
    // was not the engine's own.
    auto name = static_cast<jstring>(e->CallStaticObjectMethod(cls, answer, 19, 15));
    ASSERT_FALSE(e->ExceptionCheck());
    EXPECT_EQ(host::jni::stringText(e, name), "pomuta-test-answerer");
    e->DeleteLocalRef(name);
    e->DeleteLocalRef(cls);

    // The request is already settled on the Java side, but its answer is still waiting. The probe
    // notes the thread of each callback, so the last check shows that the frame made the delivery.
    EXPECT_EQ(javaHost().pendingCount(host::Host::Request::Picker), 0u);
    EXPECT_TRUE(probe.heard.empty()) << "the answering thread must not call the native side";
    nextFrame();
    ASSERT_EQ(probe.heard, std::vector<std::string>{"picker 19:15"});
    EXPECT_EQ(probe.threads.front(), std::this_thread::get_id());
}

TEST_F(JniTest, AnAnswerToARequestMadeWhileAnswersRunWaitsForTheNextFrame) {
    // A delegate that asks again from inside the answer, as a retrying scene would.
    struct Retrier : bridges::ResourceDelegate {
        void onSuccessDensity(float) override {
            // Only the first answer asks again; without the count, every frame would bring another
            // answer and the last check could not hold.
            if (++answers == 1)
                ResourceManager::getDensity();
        }
        int answers = 0;
    } retrier;
    ResourceManager::setDelegate(&retrier);
    ResourceManager::getDensity();
    EXPECT_EQ(retrier.answers, 0);
    // The first frame delivers one answer, and the request made inside it is left for the second
    // frame. The second answer asks for nothing, so the third frame changes nothing. If the drain
    // also took new answers, the count would already be 2 after the first frame.
    nextFrame();
    EXPECT_EQ(retrier.answers, 1);
    nextFrame();
    EXPECT_EQ(retrier.answers, 2);
    nextFrame();
    EXPECT_EQ(retrier.answers, 2);
}

TEST_F(JniTest, ANewSessionForgetsCallsPendingRequestsAndUndeliveredAnswers) {
    JniProbe probe;
    probe.registerEverywhere();
    PickerManager::getTimePicker(2, 19, 0);
    PickerManager::getTimePicker(2, 19, 0);
    // One request now has an answer that is not yet delivered and the other is still open, so the
    // new session has to drop one of each.
    ASSERT_TRUE(javaHost().answerPicker(19, 15));
    javaHost().startSession();
    EXPECT_TRUE(javaHost().calls().empty());
    EXPECT_EQ(javaHost().pendingCount(host::Host::Request::Picker), 0u);
    nextFrame();
    EXPECT_TRUE(probe.heard.empty());
    // Automatic answers carry on.
    LocationManager::getCurrentLocation();
    nextFrame();
    EXPECT_EQ(probe.heard, std::vector<std::string>{"location 35.681200 139.767100"});
}

TEST_F(JniTest, TheVmStartsOncePerProcess) {
    auto& vm = host::jni::Vm::shared();
    JavaVM* before = nullptr;
    ASSERT_EQ(env()->GetJavaVM(&before), JNI_OK);
    std::string error;
    // Starting again with the same class path counts as success and leaves the running VM in
    // place, which the two JavaVM pointers confirm.
    EXPECT_TRUE(vm.start(POMUTA_JNI_TEST_CLASSPATH, error)) << error;
    JavaVM* after = nullptr;
    ASSERT_EQ(env()->GetJavaVM(&after), JNI_OK);
    EXPECT_EQ(before, after);
    // A different class path cannot be applied to a VM that already runs, so this has to fail with
    // a message instead of seeming to work.
    EXPECT_FALSE(vm.start("/elsewhere", error));
    EXPECT_NE(error.find("already runs with the class path"), std::string::npos) << error;
}

TEST_F(JniTest, TheDesktopsDeviceServicesActOnWhatTheJavaHostReceives) {
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::vector<std::string> opened;
    javaHost().setUrlOpener([&opened](const std::string& url) { opened.push_back(url); });

    AlarmManager::alarmSetting(1, 62, 9, 0, 18, 30, 1, true);
    // The files are searched as plain text, so these checks also depend on the JSON having no
    // space after the colon.
    EXPECT_NE(read(host::HostActivity::alarmPath()).find("\"dayMask\":62"), std::string::npos);
    AlarmManager::alarmCanceling();
    EXPECT_NE(read(host::HostActivity::alarmPath()).find("\"scheduled\":false"), std::string::npos);

    GoogleAnalyticsTracker::sendEvent("HelpScene", "Button", "Review", 1);
    EXPECT_NE(read(host::HostActivity::analyticsPath()).find("\"label\":\"Review\""),
              std::string::npos);

    WebView::openLinkView("https://b.example/");
    EXPECT_EQ(opened, std::vector<std::string>{"https://b.example/"});

    SocialModule::openTweetDialog2("残業🐶", "no-such-picture.png");
    SocialModule::openTweetDialog2("二件目", "no-such-picture.png");
    const std::string first = host::HostActivity::outboxPath() + "0001/post.json";
    const std::string second = host::HostActivity::outboxPath() + "0002/post.json";
    EXPECT_NE(read(first).find("\"status\":\"pending\""), std::string::npos);
    EXPECT_NE(read(first).find("残業🐶"), std::string::npos);
    // No frame runs before the files are read, so the status is written when the answer is given
    // and not when the delegate hears of it. The oldest post takes the first answer: 0001 becomes
    // posted and 0002 failed.
    ASSERT_TRUE(javaHost().answerPost(true));
    ASSERT_TRUE(javaHost().answerPost(false));
    EXPECT_NE(read(first).find("\"status\":\"posted\""), std::string::npos);
    EXPECT_NE(read(second).find("\"status\":\"failed\""), std::string::npos);
}
