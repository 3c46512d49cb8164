/*
 * Checks how bridge calls reach whichever host is in use. A recording host takes the place of the
 * desktop one through Host::use, and the tests look at what arrives there: class, method name,
 * signature, arguments and native callbacks. Passing nullptr to Host::use hands the calls back to
 * the desktop host. The last test stays on the desktop host and follows an answer the whole way
 * back, from the call through the main queue to a delegate.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bridges/host_call.h"
#include "bridges/native_callbacks.h"
#include "bridges/resource_delegate.h"
#include "bridges/resource_manager.h"
#include "bridges/web_view.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "host/host.h"
#include "host/host_activity.h"
#include "tests/platform/host/host_fixture.h"

namespace {

// A host that only keeps the calls that reach it, and the natives it was handed with each.
class ReachedHost final : public host::Host {
  public:
    // The names arrive as char pointers and are kept as strings, so a record stays readable after
    // the call that made it has returned.
    struct Reached {
        std::string className, name, signature;
        host::Call call;
        // True when the two callbacks compared below, one for success and one for failure, are the
        // in-process ones; they stand as a sample for the whole set.
        bool answersGiven = false;
    };

    bool callStaticVoid(const char* className, const char* name, const char* signature,
                        const std::vector<host::Value>& args,
                        const host::NativeCallbacks& answers) override {
        reached.push_back({className, name, signature, host::Call{name, args},
                           answers.onSuccessPicker == bridges::in_process::onSuccessPicker &&
                               answers.onFailDensity == bridges::in_process::onFailDensity});
        // Tells the caller whether the method exists. The call is recorded either way, even when a
        // test makes this false.
        return found;
    }

    // The overrides from here to startSession satisfy the interface with empty answers; these
    // tests need callStaticVoid alone.
    const std::vector<host::Call>& calls() const override { return none_; }
    void clearCalls() override {}
    size_t pendingCount(Request) const override { return 0; }
    const host::Call* oldestPending(Request) const override { return nullptr; }
    bool answerPicker(int, int) override { return false; }
    bool cancelPicker() override { return false; }
    bool answerLocation(std::string, std::string) override { return false; }
    bool cancelLocation() override { return false; }
    bool answerPost(bool) override { return false; }
    bool answerDensity(float) override { return false; }
    bool failDensity() override { return false; }
    void reportAuth(bool) override {}
    void setAutoLocation(std::optional<Location>) override {}
    void setAutoDensity(std::optional<float>) override {}
    const std::optional<Location>& autoLocation() const override { return noLocation_; }
    std::optional<float> autoDensity() const override { return std::nullopt; }
    void setUrlOpener(std::function<void(const std::string&)>) override {}
    void startSession() override {}

    bool found = true;
    std::vector<Reached> reached;

  private:
    // Backing storage for calls() and autoLocation(), which return references and so cannot hand
    // out temporaries.
    std::vector<host::Call> none_;
    std::optional<Location> noLocation_;
};

class HostCallTest : public HostFixture {
  protected:
    // The chosen host is a member of the fixture and dies with it, so it is withdrawn first;
    // otherwise the next test would call through a dangling pointer. This also means the base
    // teardown runs with the desktop host back in place.
    void TearDown() override {
        host::Host::use(nullptr);
        HostFixture::TearDown();
    }
    ReachedHost chosen_;
};

}  // namespace

// Choosing a host is all it takes: the bridges' calls then go its way, and the desktop host's
// channel hears nothing.
TEST_F(HostCallTest, TheChosenHostCarriesEveryCallToTheActivity) {
    host::Host::use(&chosen_);
    bridges::WebView::openLinkView("https://example.com/help");

    ASSERT_EQ(chosen_.reached.size(), 1u);
    const auto& r = chosen_.reached[0];
    EXPECT_EQ(r.className, host::kActivityClass);
    EXPECT_EQ(r.name, "linkView");
    EXPECT_EQ(r.signature, "(Ljava/lang/String;)V");
    EXPECT_EQ(r.call.toString(), "linkView \"https://example.com/help\"");
    EXPECT_TRUE(r.answersGiven) << "every call hands over the natives to call back";
    EXPECT_EQ(host::HostActivity::shared().callCount("linkView"), 0u);
    EXPECT_FALSE(engine::Log::shared().contains("no host method"));

    // Back on the desktop host, the same call must raise its count from 0 to 1 and leave the
    // recorder at one entry.
    host::Host::use(nullptr);
    bridges::WebView::openLinkView("https://example.com/help");
    EXPECT_EQ(chosen_.reached.size(), 1u);
    EXPECT_EQ(host::HostActivity::shared().callCount("linkView"), 1u);
}

TEST_F(HostCallTest, AMethodTheChosenHostDoesNotHaveIsLoggedAndSkipped) {
    // Makes the recorder report the method as absent, which is what triggers the log line.
    chosen_.found = false;
    host::Host::use(&chosen_);
    bridges::callHost("getLocation", "()V", {});
    EXPECT_TRUE(
        engine::Log::shared().contains("HostBridge: no host method getLocation()V, call skipped"));
}

// The desktop host takes the natives with each call, whatever reset it went through since the
// launch installed them.
TEST_F(HostCallTest, TheDesktopHostGetsTheNativesWithEveryCall) {
    // Wipes the installed callbacks, so an answer can arrive only if the call itself brings them
    // along.
    host::HostActivity::shared().setNativeCallbacks({});
    host::HostActivity::shared().setAutoDensity(3.0f);
    bridges::callHost("getDensity", "()V", {});
    struct Heard : bridges::ResourceDelegate {
        void onSuccessDensity(float d) override { density = d; }
        void onFailDensity() override {}
        float density = 0;
    } heard;
    // Set after the call and still in time, because the answer is delivered when the queue runs
    // below.
    bridges::ResourceManager::setDelegate(&heard);
    engine::MainQueue::shared().runPending();
    // The delegate is a local object, so it is unregistered before it goes out of scope.
    bridges::ResourceManager::setDelegate(nullptr);
    EXPECT_EQ(heard.density, 3.0f);
}
