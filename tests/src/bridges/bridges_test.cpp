/*
 * Checks the calls that the bridge classes make to the host activity and the answers that come
 * back. An operation is recorded by HostActivity; the test answers through the same object, the
 * answer waits on the main queue, and running the queue hands it to the registered delegate.
 * Nothing is heard before nextFrame(), so tests call it before they look for an answer. Each
 * delegate slot is shared by the whole process, which is why several tests follow what happens to
 * a slot when its object is replaced or destroyed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridges/alarm_manager.h"
#include "bridges/google_analytics_tracker.h"
#include "bridges/location_manager.h"
#include "bridges/native_callbacks.h"
#include "bridges/picker_manager.h"
#include "bridges/resource_manager.h"
#include "bridges/social_module.h"
#include "bridges/web_view.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/ref.h"
#include "host/channel.h"
#include "host/host_activity.h"
#include "tests/platform/host/host_fixture.h"

using namespace bridges;
using host::HostActivity;

namespace {

// One delegate of every kind that writes what it hears into a shared list.
struct Probe : PickerDelegate, LocationDelegate, SocialDelegate, ResourceDelegate {
    explicit Probe(std::string name) : name(std::move(name)) {}
    void onSuccessPicker(int h, int m) override { hear("picker " + num(h) + ":" + num(m)); }
    void onCancelPicker() override { hear("picker cancel"); }
    void onSuccess(std::string lat, std::string lon) override {
        hear("location " + lat + " " + lon);
    }
    void onCancel(int code) override { hear("location cancel " + num(code)); }
    void onSuccessTwitter() override { hear("tweet ok"); }
    void onFailTwitter() override { hear("tweet fail"); }
    void onSuccessAuth() override { hear("auth ok"); }
    void onFailAuth() override { hear("auth fail"); }
    void onSuccessDensity(float d) override { hear("density " + std::to_string(d)); }
    void onFailDensity() override { hear("density fail"); }

    // One object fills four slots, each through the base class that bridge expects. Its
    // destruction therefore has to empty all four, unless another object has taken them over.
    void registerEverywhere() {
        PickerManager::setDelegate(this);
        LocationManager::setDelegate(this);
        SocialModule::setDelegate(this);
        ResourceManager::setDelegate(this);
    }
    static std::string num(int v) { return std::to_string(v); }
    void hear(const std::string& what) { heard.push_back(name + ": " + what); }

    std::string name;
    std::vector<std::string> heard;
};

// A scene-like delegate: reference counted and destroyed when the pool drains.
struct SceneProbe : engine::Ref, PickerDelegate {
    void onSuccessPicker(int, int) override { ++answers; }
    int answers = 0;
};

class BridgesTest : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        // Runs after the base set-up and before any test body, since the host's answers reach the
        // bridges through these callbacks.
        installNativeCallbacks();
    }
    static HostActivity& host() { return HostActivity::shared(); }
    static void nextFrame() { engine::MainQueue::shared().runPending(); }
    static std::string last(const char* method) {
        // Falls back to a text when the method was never called, so the comparison fails with a
        // readable message instead of following a null pointer.
        const host::Call* call = host().lastCall(method);
        return call ? call->toString() : std::string("(no call)");
    }
};

}  // namespace

TEST_F(BridgesTest, EveryOperationMakesItsHostCallWithTheArgumentsInOrder) {
    struct Case {
        std::function<void()> operation;
        const char* method;
        const char* expected;
    };
    // Some arguments stop at the bridge: alarmSetting takes eight and passes on seven, and
    // openWebView drops its title. The two tweet dialogs go to different host methods, one with
    // three texts and one with two. Japanese text is included to show that it arrives unchanged.
    const std::vector<Case> cases = {
        {[] { PickerManager::getTimePicker(2, 19, 15); }, "getPicker", "getPicker 2 19 15"},
        {[] { PickerManager::deleteTimePicker(); }, "deleteTimePicker", "deleteTimePicker"},
        {[] { LocationManager::getCurrentLocation(); }, "getLocation", "getLocation"},
        {[] { AlarmManager::alarmSetting(1, 62, 9, 0, 18, 30, 1, true); }, "alarmSetting",
         "alarmSetting 1 62 9 0 18 30 1"},
        {[] { AlarmManager::alarmCanceling(); }, "alarmCanceling", "alarmCanceling"},
        {[] { SocialModule::openTweetDialog1("本文", "/data/shot.png", "https://l.example"); },
         "tweet", "tweet \"本文\" \"/data/shot.png\" \"https://l.example\""},
        {[] { SocialModule::openTweetDialog2("全文 #ポムタ", "album/a.png"); }, "tweet2",
         "tweet2 \"全文 #ポムタ\" \"album/a.png\""},
        {[] { ResourceManager::getDensity(); }, "getDensity", "getDensity"},
        {[] { WebView::openWebView("https://a.example/", "公式サイト"); }, "webView",
         "webView \"https://a.example/\""},
        {[] { WebView::openLinkView("https://b.example/"); }, "linkView",
         "linkView \"https://b.example/\""},
        {[] { GoogleAnalyticsTracker::setup(); }, "setup", "setup"},
        {[] { GoogleAnalyticsTracker::sendScreen("HelpScene"); }, "sendScreen",
         "sendScreen \"HelpScene\""},
        {[] { GoogleAnalyticsTracker::sendEvent("HelpScene", "Button", "Review", 1); }, "sendEvent",
         "sendEvent \"HelpScene\" \"Button\" \"Review\" 1"},
    };
    for (const auto& c : cases) {
        c.operation();
        EXPECT_EQ(last(c.method), c.expected);
        // The method names in the table are all different, so a count of one is right even though
        // the recorded calls are not cleared between rows.
        EXPECT_EQ(host().callCount(c.method), 1u) << c.method;
    }
}

TEST_F(BridgesTest, TheSpareAlarmArgumentNeverReachesTheHost) {
    AlarmManager::alarmSetting(2, 1, 8, 30, 17, 15, 0, true);
    AlarmManager::alarmSetting(2, 1, 8, 30, 17, 15, 0, false);
    ASSERT_EQ(host().callCount("alarmSetting"), 2u);
    for (const host::Call& call : host().calls()) {
        ASSERT_EQ(call.args.size(), 7u);
        // If the bool were passed on, it would show up as an eighth argument or as a value that is
        // not an int.
        for (const auto& arg : call.args) EXPECT_TRUE(std::holds_alternative<int>(arg));
    }
    EXPECT_EQ(host().calls()[0].toString(), host().calls()[1].toString());
}

TEST_F(BridgesTest, ANullTextGoesAsAnEmptyString) {
    WebView::openLinkView(nullptr);
    EXPECT_EQ(last("linkView"), "linkView \"\"");
}

TEST_F(BridgesTest, AFailedLookUpSkipsTheCallAndNoAnswerComes) {
    Probe probe("a");
    probe.registerEverywhere();
    // Makes the look-up fail for this one method. The bridge must then log and give up: no call is
    // recorded, no request is left waiting, and the probe hears neither success nor cancel.
    host::Channel::shared().withdraw(host::kActivityClass, "getLocation");
    LocationManager::getCurrentLocation();
    nextFrame();
    EXPECT_EQ(host().callCount("getLocation"), 0u);
    EXPECT_EQ(host().pendingCount(HostActivity::Request::Location), 0u);
    EXPECT_TRUE(probe.heard.empty());
    EXPECT_TRUE(engine::Log::shared().contains("no host method getLocation()V"));
}

TEST_F(BridgesTest, ACallbackBeforeAnyRegistrationIsDropped) {
    // The premise of the test: a slot left filled by an earlier test would receive the answers
    // below.
    ASSERT_EQ(PickerManager::delegate(), nullptr);
    ASSERT_EQ(SocialModule::delegate(), nullptr);
    PickerManager::getTimePicker(0, 9, 0);
    host().answerPicker(9, 30);
    host().reportAuth(true);
    nextFrame();
    Probe late("late");
    // Registered after the queue has run, so the second nextFrame() would deliver anything that
    // had been kept back.
    late.registerEverywhere();
    nextFrame();
    EXPECT_TRUE(late.heard.empty()) << "a dropped answer is not kept for a later delegate";
}

TEST_F(BridgesTest, TheAnswerGoesToWhoeverRegisteredLast) {
    Probe first("first"), second("second");
    PickerManager::setDelegate(&first);
    PickerManager::getTimePicker(0, 9, 0);
    PickerManager::setDelegate(&second);
    PickerManager::getTimePicker(1, 18, 0);
    // The receiver is not stored with the request. The first picker was opened while first was
    // registered, yet its answer goes to second, just like the cancel of the picker opened later.
    host().answerPicker(9, 15);
    host().cancelPicker();
    nextFrame();
    EXPECT_TRUE(first.heard.empty());
    EXPECT_EQ(second.heard,
              (std::vector<std::string>{"second: picker 9:15", "second: picker cancel"}));
}

TEST_F(BridgesTest, EveryCallbackReachesItsSlot) {
    Probe probe("p");
    probe.registerEverywhere();
    // Without a preset value the host leaves these requests open, so the test can choose each
    // answer by hand. Density and tweet are requested twice, once for success and once for
    // failure; reportAuth needs no request.
    host().setAutoDensity(std::nullopt);
    host().setAutoLocation(std::nullopt);
    PickerManager::getTimePicker(2, 19, 0);
    LocationManager::getCurrentLocation();
    ResourceManager::getDensity();
    ResourceManager::getDensity();
    SocialModule::openTweetDialog2("a", "b.png");
    SocialModule::openTweetDialog2("c", "d.png");
    host().cancelPicker();
    host().cancelLocation();
    host().answerDensity(1.5f);
    host().failDensity();
    host().answerPost(true);
    host().answerPost(false);
    host().reportAuth(true);
    host().reportAuth(false);
    nextFrame();
    EXPECT_EQ(probe.heard,
              (std::vector<std::string>{"p: picker cancel", "p: location cancel 0",
                                        "p: density 1.500000", "p: density fail", "p: tweet ok",
                                        "p: tweet fail", "p: auth ok", "p: auth fail"}));
}

TEST_F(BridgesTest, LatitudeAndLongitudeArriveAsTheExactTextsTheHostSent) {
    Probe probe("p");
    LocationManager::setDelegate(&probe);
    host().setAutoLocation(std::nullopt);
    LocationManager::getCurrentLocation();
    LocationManager::getCurrentLocation();
    // These texts would change if they went through a number: trailing zeros, the plus sign and
    // the tiny negative value are there to catch that.
    host().answerLocation("35.6812000", "139.7671000");
    host().answerLocation("-0.0000001", "+139.7");
    nextFrame();
    EXPECT_EQ(probe.heard, (std::vector<std::string>{"p: location 35.6812000 139.7671000",
                                                     "p: location -0.0000001 +139.7"}));
    EXPECT_EQ(host().env().outstanding(), 0u) << "both character buffers are released";
}

TEST_F(BridgesTest, AutomaticAnswersArriveOnlyOnTheNextFrame) {
    Probe probe("p");
    probe.registerEverywhere();
    LocationManager::getCurrentLocation();
    ResourceManager::getDensity();
    EXPECT_TRUE(probe.heard.empty());
    nextFrame();
    EXPECT_EQ(probe.heard, (std::vector<std::string>{"p: location 35.681200 139.767100",
                                                     "p: density 2.000000"}));
}

TEST_F(BridgesTest, ADelegateDestroyedBeforeItsAnswerIsNotCalled) {
    auto doomed = std::make_unique<Probe>("doomed");
    doomed->registerEverywhere();
    PickerManager::getTimePicker(2, 19, 0);
    ResourceManager::getDensity();
    // Destroyed between request and answer. The density answer comes by itself, the picker answer
    // is given only after the probe is gone, so both kinds of late answer are covered.
    doomed.reset();
    EXPECT_EQ(PickerManager::delegate(), nullptr);
    EXPECT_EQ(ResourceManager::delegate(), nullptr);
    host().answerPicker(19, 5);
    nextFrame();  // under AddressSanitizer a call into the freed probe would abort here
}

TEST_F(BridgesTest, AnObjectNoLongerRegisteredLeavesTheCurrentRegistrationAlone) {
    Probe current("current");
    auto former = std::make_unique<Probe>("former");
    former->registerEverywhere();
    current.registerEverywhere();
    // A dying object may clear a slot only while the slot still points to it; current has replaced
    // former in all four, so they must stay as they are.
    former.reset();
    EXPECT_EQ(PickerManager::delegate(), &current);
    EXPECT_EQ(LocationManager::delegate(), &current);
    EXPECT_EQ(SocialModule::delegate(), &current);
    EXPECT_EQ(ResourceManager::delegate(), &current);
    host().reportAuth(true);
    nextFrame();
    EXPECT_EQ(current.heard, (std::vector<std::string>{"current: auth ok"}));
}

TEST_F(BridgesTest, AReferenceCountedSceneDropsItsRegistrationWhenThePoolDestroysIt) {
    // The pool owns the reference from new, so draining it destroys the scene unless something
    // else retains it. The registration must not do so, or watch would not expire. After the drain
    // the raw pointer must not be used.
    auto* scene = engine::autoreleased(new SceneProbe());
    engine::WeakRef<SceneProbe> watch(scene);
    PickerManager::setDelegate(scene);
    PickerManager::getTimePicker(2, 19, 0);
    engine::AutoreleasePool::shared().drain();
    ASSERT_TRUE(watch.expired());
    EXPECT_EQ(PickerManager::delegate(), nullptr);
    host().answerPicker(19, 0);
    nextFrame();
}
