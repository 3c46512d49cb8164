/*
 * Drives HostActivity through the channel as the app would and checks what comes back. Recording
 * callbacks write each answer they receive into gAnswers. An answer, whether automatic or given by
 * a test, takes its request off the pending list at once but reaches the callbacks only when the
 * main queue runs, so tests look at gAnswers on both sides of runPending(). The other results are
 * files in the test's data folder: the alarm, the analytics log and the outbox, with one numbered
 * folder for each post.
 */
#include "host/host_activity.h"

#include <gtest/gtest.h>
#include <picojson.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "host/channel.h"
#include "tests/platform/host/host_fixture.h"

using host::HostActivity;
using host::Value;
using Request = host::HostActivity::Request;

namespace {
const char* const kS3 = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

// What reached the native side, in arrival order.
std::vector<std::string> gAnswers;

// Each callback turns its answer into one line of text, so a test can compare kinds, values and
// order in a single vector. Floats go through std::to_string, which writes six decimals: 2.0f is
// heard as "density 2.000000".
host::NativeCallbacks recordingCallbacks() {
    host::NativeCallbacks cb;
    cb.onSuccessPicker = [](host::Env*, host::Object*, int h, int m) {
        gAnswers.push_back("picker " + std::to_string(h) + ":" + std::to_string(m));
    };
    cb.onCancelPicker = [](host::Env*, host::Object*) { gAnswers.push_back("picker cancel"); };
    // The coordinates are host strings that must be read through env. The text is copied into
    // gAnswers before the two buffers are released, since the pointers may not be used after that.
    cb.onSuccess = [](host::Env* env, host::Object*, host::String lat, host::String lon) {
        const char* a = env->stringUtfChars(lat);
        const char* b = env->stringUtfChars(lon);
        gAnswers.push_back(std::string("location ") + a + " " + b);
        env->releaseStringUtfChars(lat, a);
        env->releaseStringUtfChars(lon, b);
    };
    cb.onCancel = [](host::Env*, host::Object*) { gAnswers.push_back("location cancel"); };
    cb.onSuccessTwitter = [](host::Env*, host::Object*) { gAnswers.push_back("tweet ok"); };
    cb.onFailTwitter = [](host::Env*, host::Object*) { gAnswers.push_back("tweet fail"); };
    cb.onSuccessAuth = [](host::Env*, host::Object*) { gAnswers.push_back("auth ok"); };
    cb.onFailAuth = [](host::Env*, host::Object*) { gAnswers.push_back("auth fail"); };
    cb.onSuccessDensity = [](host::Env*, host::Object*, float d) {
        gAnswers.push_back("density " + std::to_string(d));
    };
    cb.onFailDensity = [](host::Env*, host::Object*) { gAnswers.push_back("density fail"); };
    return cb;
}

// Looks the method up on the current shared channel at each call, so a call made while an inner
// FreshEngine is alive goes to that engine's host. It returns void because ASSERT_TRUE needs that;
// a failed lookup leaves only this helper, and the test carries on with the failure noted.
void call(const char* method, const char* signature, const std::vector<Value>& args = {}) {
    auto& channel = host::Channel::shared();
    auto id = channel.findStaticMethod(host::kActivityClass, method, signature);
    ASSERT_TRUE(id) << method;
    channel.callStaticVoid(*id, args);
}

// A file that cannot be opened reads as an empty string, so callers see a missing file as a
// content mismatch.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Text that is not valid JSON fails the expectation with the path, and a result that is not an
// object becomes an empty one, so the get here is made only on an object.
picojson::object readJson(const std::string& path) {
    picojson::value v;
    const std::string error = picojson::parse(v, readFile(path));
    EXPECT_EQ(error, "") << path;
    return v.is<picojson::object>() ? v.get<picojson::object>() : picojson::object{};
}

// Adds the recording callbacks to HostFixture. gAnswers is global and outlives each test, so it is
// emptied here, and the callbacks are set after the base has put the data folder in place.
class HostActivityTest : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        gAnswers.clear();
        host().setNativeCallbacks(recordingCallbacks());
    }
    // Shares its name with the namespace. Before :: the compiler looks only for namespaces, types
    // and templates, so host::Channel keeps its meaning inside the tests.
    static HostActivity& host() { return HostActivity::shared(); }
};
}  // namespace

TEST_F(HostActivityTest, RecordsEveryCallWithItsArgumentsInTheScriptForm) {
    call("getPicker", "(III)V", {2, 19, 15});
    // The line break and the quotes inside the text must come out escaped, so that the record
    // stays on one line and the quotes around an argument still mark its end. The Japanese text
    // stays as it is.
    call("tweet", kS3, {std::string("残業\n\"終わり\""), std::string("/x.png"), std::string("l")});
    call("sendEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
         {std::string("HelpScene"), std::string("Button"), std::string("Official"), 1});

    ASSERT_EQ(host().calls().size(), 3u);
    EXPECT_EQ(host().calls()[0].toString(), "getPicker 2 19 15");
    EXPECT_EQ(host().lastCall("tweet")->toString(),
              "tweet \"残業\\n\\\"終わり\\\"\" \"/x.png\" \"l\"");
    EXPECT_EQ(host().lastCall("sendEvent")->toString(),
              "sendEvent \"HelpScene\" \"Button\" \"Official\" 1");
    EXPECT_EQ(host().callCount("getPicker"), 1u);
    EXPECT_EQ(host().lastCall("webView"), nullptr);

    host().clearCalls();
    EXPECT_EQ(host().callCount("getPicker"), 0u);
    EXPECT_EQ(host().pendingCount(Request::Picker), 1u) << "clearing calls keeps requests pending";
}

TEST_F(HostActivityTest, PickersAreAnsweredOldestFirstAndOnlyOnTheNextFrame) {
    call("getPicker", "(III)V", {0, 9, 0});
    call("getPicker", "(III)V", {1, 18, 30});
    EXPECT_EQ(host().oldestPending(Request::Picker)->toString(), "getPicker 0 9 0");

    // The answer goes to the first request, 0 9 0, and leaves 1 18 30 as the oldest. The cancel
    // takes that one, so the second answer finds the list empty and returns false.
    EXPECT_TRUE(host().answerPicker(8, 45));
    EXPECT_TRUE(gAnswers.empty()) << "an answer is never delivered inside the call";
    EXPECT_EQ(host().oldestPending(Request::Picker)->toString(), "getPicker 1 18 30");
    EXPECT_TRUE(host().cancelPicker());
    EXPECT_FALSE(host().answerPicker(1, 2)) << "nothing is pending any more";

    engine::MainQueue::shared().runPending();
    EXPECT_EQ(gAnswers, (std::vector<std::string>{"picker 8:45", "picker cancel"}));
}

TEST_F(HostActivityTest, ClosingThePickerLeavesNothingToAnswer) {
    call("getPicker", "(III)V", {2, 19, 0});
    // Closing drops the open request without queuing a cancel, so a later answer has nothing to
    // attach to.
    call("deleteTimePicker", "()V");
    EXPECT_EQ(host().pendingCount(Request::Picker), 0u);
    EXPECT_FALSE(host().answerPicker(19, 0));
    EXPECT_EQ(host().callCount("deleteTimePicker"), 1u);
}

TEST_F(HostActivityTest, AutomaticLocationAndDensityArriveAfterTheCallWithTheirDefaults) {
    call("getLocation", "()V");
    call("getDensity", "()V");
    // Both answers are already queued at this point: the requests are no longer pending, yet no
    // callback has run. This test sets no location or density, so the values heard below are the
    // host's defaults.
    EXPECT_TRUE(gAnswers.empty());
    EXPECT_EQ(host().pendingCount(Request::Location), 0u);
    EXPECT_EQ(host().pendingCount(Request::Density), 0u);
    EXPECT_FALSE(host().answerLocation("1", "2")) << "an automatic answer leaves nothing pending";

    engine::MainQueue::shared().runPending();
    EXPECT_EQ(gAnswers,
              (std::vector<std::string>{"location 35.681200 139.767100", "density 2.000000"}));
}

TEST_F(HostActivityTest, WithoutAutomaticAnswersRequestsWaitAndSwitchingBackOnDoesNotAnswerThem) {
    host().setAutoLocation(std::nullopt);
    host().setAutoDensity(std::nullopt);
    call("getLocation", "()V");
    call("getDensity", "()V");
    // The choice between waiting and answering is made when the request arrives. These new
    // settings therefore leave the two waiting requests alone, and neither 1.5 nor 3.0 is heard
    // below.
    host().setAutoLocation(HostActivity::Location{"1.5", "2.5"});
    host().setAutoDensity(3.0f);
    engine::MainQueue::shared().runPending();
    EXPECT_TRUE(gAnswers.empty());
    EXPECT_EQ(host().pendingCount(Request::Location), 1u);
    EXPECT_EQ(host().pendingCount(Request::Density), 1u);

    EXPECT_TRUE(host().answerLocation("-33.868820", "151.209290"));
    EXPECT_TRUE(host().failDensity());
    engine::MainQueue::shared().runPending();
    EXPECT_EQ(gAnswers,
              (std::vector<std::string>{"location -33.868820 151.209290", "density fail"}));
}

TEST_F(HostActivityTest, AnAnswerQueuedBeforeANewSessionIsDropped) {
    call("getLocation", "()V");
    // The location answer is already in the main queue when the session changes. Running the queue
    // must not deliver it to the new session.
    host().startSession();
    engine::MainQueue::shared().runPending();
    EXPECT_TRUE(gAnswers.empty());
    EXPECT_TRUE(host().calls().empty());
    EXPECT_TRUE(host().autoLocation()) << "automatic answers outlive a session";
}

TEST_F(HostActivityTest, AnAnswerWithNoNativeCallbackIsLoggedAndDropped) {
    host().setNativeCallbacks({});
    call("getDensity", "()V");
    engine::MainQueue::shared().runPending();
    EXPECT_TRUE(engine::Log::shared().contains("no native onSuccessDensity"));
}

TEST_F(HostActivityTest, AlarmScheduleIsReplacedAtEachCall) {
    // Arguments land by position: 1 in recorded, 62 in dayMask, the third, 9, in startHour, the
    // sixth, 30, in endMinute and the seventh in flag. picojson keeps numbers as double, hence the
    // type read here.
    call("alarmSetting", "(IIIIIII)V", {1, 62, 9, 0, 18, 30, 1});
    auto alarm = readJson(HostActivity::alarmPath());
    EXPECT_TRUE(alarm["scheduled"].get<bool>());
    EXPECT_EQ(alarm["recorded"].get<double>(), 1);
    EXPECT_EQ(alarm["dayMask"].get<double>(), 62);
    EXPECT_EQ(alarm["startHour"].get<double>(), 9);
    EXPECT_EQ(alarm["endMinute"].get<double>(), 30);
    EXPECT_EQ(alarm["flag"].get<double>(), 1);

    call("alarmCanceling", "()V");
    alarm = readJson(HostActivity::alarmPath());
    EXPECT_FALSE(alarm["scheduled"].get<bool>());
    // Cancelling writes a whole new file instead of changing one key in the old one, so the day
    // mask of the earlier schedule is gone.
    EXPECT_EQ(alarm.count("dayMask"), 0u);
}

TEST_F(HostActivityTest, PostsGoToTheOutboxAndWaitForTheirAnswer) {
    const std::string shot = dataPath("shot.png");
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before the
    // tweet copies the picture.
    std::ofstream(shot, std::ios::binary) << "PNGDATA";
    call("tweet", kS3, {std::string("今日も定時！"), shot, std::string("https://l.example/a")});
    call("tweet2", "(Ljava/lang/String;Ljava/lang/String;)V",
         {std::string("全文"), std::string("no/such/picture.png")});
    // The second post names a picture that does not exist. It is still accepted and waits like the
    // first, with a null image in its post.json and the path in the log.
    EXPECT_EQ(host().pendingCount(Request::Post), 2u);

    auto first = readJson(HostActivity::outboxPath() + "0001/post.json");
    EXPECT_EQ(first["text"].get<std::string>(), "今日も定時！");
    EXPECT_EQ(first["link"].get<std::string>(), "https://l.example/a");
    EXPECT_EQ(first["status"].get<std::string>(), "pending");
    // The image entry is a file name inside the post's own folder, and the file there holds a copy
    // of the picture's bytes.
    EXPECT_EQ(readFile(HostActivity::outboxPath() + "0001/" + first["image"].get<std::string>()),
              "PNGDATA");
    auto second = readJson(HostActivity::outboxPath() + "0002/post.json");
    EXPECT_TRUE(second["image"].is<picojson::null>());
    EXPECT_TRUE(engine::Log::shared().contains("no/such/picture.png"));

    // Answers go to the oldest post first: true marks 0001 as posted, false marks 0002 as failed,
    // and the third finds nothing waiting.
    EXPECT_TRUE(host().answerPost(true));
    EXPECT_TRUE(host().answerPost(false));
    EXPECT_FALSE(host().answerPost(true));
    engine::MainQueue::shared().runPending();
    EXPECT_EQ(gAnswers, (std::vector<std::string>{"tweet ok", "tweet fail"}));
    EXPECT_EQ(readJson(HostActivity::outboxPath() + "0001/post.json")["status"].get<std::string>(),
              "posted");
    EXPECT_EQ(readJson(HostActivity::outboxPath() + "0002/post.json")["status"].get<std::string>(),
              "failed");
}

TEST_F(HostActivityTest, OutboxNumbersCarryOnAcrossProcesses) {
    call("tweet2", "(Ljava/lang/String;Ljava/lang/String;)V", {std::string("a"), std::string("")});
    {
        // The next process: an engine of its own on the same data folder.
        engine::testing::FreshEngine next;
        // The new engine has its own Files, so the folder has to be set again before the post. Its
        // host has made no post yet, so the number 0002 can come only from what is already on
        // disk.
        engine::Files::shared().setWritablePath(dataDir_);
        call("tweet2", "(Ljava/lang/String;Ljava/lang/String;)V",
             {std::string("b"), std::string("")});
    }
    EXPECT_EQ(readJson(HostActivity::outboxPath() + "0001/post.json")["text"].get<std::string>(),
              "a");
    EXPECT_EQ(readJson(HostActivity::outboxPath() + "0002/post.json")["text"].get<std::string>(),
              "b");
}

TEST_F(HostActivityTest, SignInIsReportedWithoutAPendingPost) {
    // A sign-in report needs no request before it, unlike the other answers, so each one is queued
    // as it comes.
    host().reportAuth(true);
    host().reportAuth(false);
    engine::MainQueue::shared().runPending();
    EXPECT_EQ(gAnswers, (std::vector<std::string>{"auth ok", "auth fail"}));
}

TEST_F(HostActivityTest, AnalyticsAreAppendedOneJsonObjectALine) {
    call("setup", "()V");
    call("sendScreen", "(Ljava/lang/String;)V", {std::string("MyPageScene")});
    call("sendEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
         {std::string("MyPageScene"), std::string("TalkBallon"), std::string("Link"), 1});

    std::ifstream in(HostActivity::analyticsPath());
    std::vector<picojson::object> lines;
    // Each line is parsed by itself, so an object spread over two lines or two objects on one line
    // would fail here. Three calls must give three lines, in call order.
    for (std::string line; std::getline(in, line);) {
        picojson::value v;
        ASSERT_EQ(picojson::parse(v, line), "") << line;
        lines.push_back(v.get<picojson::object>());
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["call"].get<std::string>(), "setup");
    EXPECT_EQ(lines[1]["screen"].get<std::string>(), "MyPageScene");
    EXPECT_EQ(lines[2]["action"].get<std::string>(), "TalkBallon");
    EXPECT_EQ(lines[2]["label"].get<std::string>(), "Link");
    EXPECT_EQ(lines[2]["value"].get<double>(), 1);
}

// The host's files are the app's own: a link in the place of the alarm, the analytics log, the
// outbox or a post reaches nothing elsewhere, and each failure is told to the session's handler
// (which tells the user) while the call goes on.
TEST_F(HostActivityTest, LinksInThePlaceOfTheHostsFilesReachNothingElsewhere) {
    engine::testing::TempDirectory other("pomuta-host-outside");
    const std::string target = other.path() + "/mine.txt";
    std::ofstream(target) << "the user's own\n";
    // The mode is set outright because the one given at creation depends on the umask, and the
    // check further down expects exactly 0644.
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    std::vector<std::string> told;
    engine::Files::shared().setWriteFailureHandler(
        [&](const std::string& path, const std::string&) { told.push_back(path); });
    const std::string outbox = dataPath("outbox");
    for (const char* name : {"alarm.json", "analytics.log"})
        ASSERT_EQ(::symlink(target.c_str(), dataPath(name).c_str()), 0);
    ASSERT_EQ(::symlink(other.path().c_str(), outbox.c_str()), 0);

    call("alarmSetting", "(IIIIIII)V", {1, 62, 9, 0, 18, 30, 1});
    call("sendScreen", "(Ljava/lang/String;)V", {std::string("MyPageScene")});
    call("tweet2", "(Ljava/lang/String;Ljava/lang/String;)V", {std::string("a"), std::string("")});
    // Each of the three calls reports one failure, in call order, and the outbox is named without
    // a trailing slash.
    EXPECT_EQ(told, (std::vector<std::string>{dataPath("alarm.json"), dataPath("analytics.log"),
                                              outbox}));
    EXPECT_EQ(host().pendingCount(Request::Post), 1u) << "the call goes on";
    EXPECT_TRUE(engine::Log::shared().contains(outbox + " is a symbolic link, not a folder"));
    EXPECT_EQ(readFile(target), "the user's own\n");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    // The one entry is mine.txt. A second would mean that a post folder had been made through the
    // link.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(other.path()),
                            std::filesystem::directory_iterator()),
              1);

    // A post whose post.json became a link keeps its status unread and unwritten.
    ASSERT_TRUE(host().answerPost(true));
    // remove() deletes the link itself and not the folder it points to. The next post can then
    // make a real outbox, and it starts at 0001 because nothing was written through the link.
    std::filesystem::remove(outbox);
    call("tweet2", "(Ljava/lang/String;Ljava/lang/String;)V", {std::string("b"), std::string("")});
    const std::string post = outbox + "/0001/post.json";
    ASSERT_TRUE(std::filesystem::remove(post));
    ASSERT_EQ(::symlink(target.c_str(), post.c_str()), 0);
    // The answer still succeeds although the post's file cannot be updated; the failure shows only
    // in the log.
    ASSERT_TRUE(host().answerPost(true));
    EXPECT_TRUE(engine::Log::shared().contains(post + " is a symbolic link, not a regular file"));
    EXPECT_EQ(readFile(target), "the user's own\n");
    // The handler holds a reference to told, which ends with this function, so it must not stay
    // registered.
    engine::Files::shared().setWriteFailureHandler(nullptr);
}

// Under umask 000 the outbox, its posts and the host's files are still their user's only.
TEST_F(HostActivityTest, TheHostsFilesArePrivateWhateverTheUmask) {
    const std::string shot = dataPath("shot.png");
    std::ofstream(shot, std::ios::binary) << "PNGDATA";
    // With an umask of 0 nothing is masked from a new file's mode, so the private modes below have
    // to come from the host's own code. The umask belongs to the whole process and is put back
    // straight after the calls.
    const mode_t old = ::umask(0);
    call("alarmCanceling", "()V");
    call("sendScreen", "(Ljava/lang/String;)V", {std::string("MyPageScene")});
    call("tweet", kS3, {std::string("a"), shot, std::string("https://l.example/a")});
    ::umask(old);
    // lstat looks at the path itself, so a link would not pass for the file behind it. A missing
    // path gives 0, which matches none of the expected modes.
    const auto modeOf = [](const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    };
    for (const std::string& file : {HostActivity::alarmPath(), HostActivity::analyticsPath(),
                                    HostActivity::outboxPath() + "0001/post.json",
                                    HostActivity::outboxPath() + "0001/image.png"})
        EXPECT_EQ(modeOf(file), 0600u) << file;
    EXPECT_EQ(modeOf(dataPath("outbox")), 0700u);
    EXPECT_EQ(modeOf(dataPath("outbox/0001")), 0700u);
}

TEST_F(HostActivityTest, WebAndLinkViewsAreRecordedAndOpenedWhereAnOpenerExists) {
    std::vector<std::string> opened;
    // No opener is set yet, so this address is recorded but not opened, and setting one afterwards
    // does not open it late.
    call("webView", "(Ljava/lang/String;)V", {std::string("https://a.example/")});
    host().setUrlOpener([&](const std::string& url) { opened.push_back(url); });
    call("linkView", "(Ljava/lang/String;)V", {std::string("https://b.example/")});
    EXPECT_EQ(host().callCount("webView"), 1u);
    EXPECT_EQ(host().callCount("linkView"), 1u);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://b.example/"}));
}
