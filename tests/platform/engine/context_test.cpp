#include "engine/context.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/files.h"
#include "engine/http_client.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/message_box.h"
#include "engine/random.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "engine/testing.h"

namespace {

using engine::Context;

// What happened while contexts were torn down, in order.
std::vector<std::string>& trail() {
    static std::vector<std::string> lines;
    return lines;
}

// A service of a layer above the engine.
struct Tally {
    int value = 0;
    std::string name = "tally";
    ~Tally() {
        // The engine's services are still there for a part's destructor.
        engine::Store::shared().setInt("tally", value);
        trail().push_back(name + " gone, " + std::to_string(engine::Log::shared().lines().size()) +
                          " log lines");
    }
    static Tally& shared() {
        return Context::current().part<Tally>([] { return std::make_unique<Tally>(); });
    }
};

// A second one, made after Tally and so destroyed before it; it uses Tally on its way out.
struct Ledger {
    ~Ledger() { trail().push_back("ledger gone, tally " + std::to_string(Tally::shared().value)); }
    static Ledger& shared() {
        return Context::current().part<Ledger>([] { return std::make_unique<Ledger>(); });
    }
};

// Notes when it is destroyed; a task or a callback that owns one shows whether it was dropped.
struct Sentinel {
    explicit Sentinel(std::string name) : name(std::move(name)) {}
    ~Sentinel() { trail().push_back(name + " dropped"); }
    std::string name;
};

// A node whose destructor uses the services a scene's nodes use on their way out.
struct Noisy : engine::Node {
    ~Noisy() override {
        engine::log("noisy node gone");
        engine::Store::shared().setInt("noisy", 1);
        engine::AudioEngine::shared().stopAll();
        engine::EventDispatcher::shared().removeListenersFor(this);
        engine::MainQueue::shared().post([] {});
        trail().push_back("node gone, tally " + std::to_string(Tally::shared().value));
    }
};

engine::Scene* sceneWithNoisyNode() {
    auto* scene = engine::Scene::create();
    scene->addChild(engine::autoreleased(new Noisy()));
    engine::EventDispatcher::shared().addTouchListener(engine::TouchListener::createModal(), scene);
    return scene;
}

TEST(EngineContext, ASecondContextSharesNoStateWithTheFirst) {
    std::vector<std::string> searchPaths, writable;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first context" : "second context");
        Context context;
        ASSERT_EQ(Context::currentIfAny(), &context);
        auto& director = engine::Director::shared();
        auto& files = engine::Files::shared();
        if (round == 0) {
            searchPaths = files.searchPaths();
        } else {
            // Everything the first context was given is gone.
            EXPECT_EQ(director.runningScene(), nullptr);
            EXPECT_FALSE(director.hasView());
            EXPECT_TRUE(engine::Log::shared().lines().empty());
            EXPECT_EQ(engine::MainQueue::shared().pending(), 0u);
            EXPECT_EQ(engine::AutoreleasePool::shared().size(), 0u);
            EXPECT_FALSE(engine::Clock::shared().isVirtual());
            EXPECT_EQ(engine::Clock::shared().scale(), 1);
            EXPECT_EQ(engine::Clock::shared().timeZone(), "");
            EXPECT_EQ(engine::Random::shared().queued(), 0u);
            EXPECT_EQ(files.searchPaths(), searchPaths);
            EXPECT_NE(files.writablePath(), writable.front());
            EXPECT_TRUE(engine::MessageBox::shared().shown().empty());
            EXPECT_FALSE(engine::Store::shared().has("kept"));
            EXPECT_EQ(engine::EventDispatcher::shared().listenerCount(), 0u);
            EXPECT_TRUE(engine::AudioEngine::shared().clips().empty());
            EXPECT_EQ(engine::HttpClient::shared().pendingCount(), 0u);
            EXPECT_EQ(engine::HttpClient::shared().totalTimeout(),
                      engine::HttpClient::kDefaultTotalTimeout);
            EXPECT_EQ(context.partCount(), 0u);
            EXPECT_EQ(Tally::shared().value, 0);
            break;
        }
        director.createView("first");
        director.runWithScene(engine::Scene::create());
        director.tick(1.0f / 60);
        engine::log("a line of the first run");
        engine::MainQueue::shared().post([] {});
        engine::Node::create();  // autoreleased, waiting for a drain
        engine::Clock::shared().setTimeZone("Asia/Tokyo");
        engine::Clock::shared().useVirtualTime(1'772'000'000);
        engine::Clock::shared().setScale(60);
        engine::Random::shared().queue(7);
        files.addSearchPath("/nonexistent/first/");
        engine::testing::TempDirectory dir("pomuta-context");
        files.setWritablePath(dir.path());
        writable.push_back(files.writablePath());
        engine::messageBox("text", "title");
        engine::Store::shared().setInt("kept", 1);
        EXPECT_GT(engine::AudioEngine::shared().play("sound/button77.mp3"), 0);
        engine::HttpClient::shared().setTimeouts(std::chrono::milliseconds(5),
                                                 std::chrono::milliseconds(5));
        Tally::shared().value = 42;
        EXPECT_EQ(context.partCount(), 1u);
        EXPECT_EQ(&Tally::shared(), context.partIfMade<Tally>());
    }
}

TEST(EngineContext, AContextMadeWhileAnotherIsCurrentGivesItBackWhenItEnds) {
    Context outer;
    engine::Store::shared().setInt("outer", 1);
    Tally::shared().value = 1;
    {
        Context inner;
        EXPECT_EQ(&Context::current(), &inner);
        EXPECT_FALSE(engine::Store::shared().has("outer"));
        EXPECT_EQ(Tally::shared().value, 0);
        Tally::shared().value = 2;
        // Its node's destructor, at the inner context's end, still reaches the inner services.
        engine::Director::shared().runWithScene(sceneWithNoisyNode());
        engine::Director::shared().tick(1.0f / 60);
    }
    EXPECT_EQ(&Context::current(), &outer);
    EXPECT_EQ(engine::Store::shared().getInt("outer", 0), 1);
    EXPECT_EQ(Tally::shared().value, 1);
    EXPECT_FALSE(engine::Store::shared().has("noisy"));
    EXPECT_FALSE(engine::Log::shared().contains("noisy node gone"));
    EXPECT_EQ(engine::MainQueue::shared().pending(), 0u);
}

TEST(EngineContext, TheScenesGoFirstThenThePartsNewestFirstWhileEveryServiceIsThere) {
    trail().clear();
    auto queued = std::make_shared<Sentinel>("queued task");
    {
        engine::testing::Harness h;
        Tally::shared().value = 5;
        Ledger::shared();
        engine::Director::shared().runWithScene(sceneWithNoisyNode());
        h.frame();
        ASSERT_EQ(engine::EventDispatcher::shared().listenerCount(), 1u);
        ASSERT_GT(engine::AudioEngine::shared().play("sound/button77.mp3", true), 0);
        engine::MainQueue::shared().post([queued] {});
        queued.reset();
        EXPECT_TRUE(trail().empty());
    }
    // The node went with its scene while the parts were there; then the work it left queued was
    // dropped unrun; the newer part went first and could still use the older one; the last part
    // still had the log.
    EXPECT_EQ(trail(),
              (std::vector<std::string>{"node gone, tally 5", "queued task dropped",
                                        "ledger gone, tally 5", "tally gone, 1 log lines"}));
}

TEST(EngineContext, TransfersInFlightAreAbortedAndTheirCallbacksDroppedUnrun) {
    // A server that takes connections and never answers.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

    trail().clear();
    bool answered = false;
    {
        engine::testing::Harness h;
        engine::Director::shared().runWithScene(sceneWithNoisyNode());
        h.frame();
        for (int i = 0; i < 3; ++i) {
            engine::HttpRequest request;
            request.url = url;
            request.totalTimeout = std::chrono::minutes(5);
            auto sentinel = std::make_shared<Sentinel>("callback");
            request.callback = [&answered, sentinel](bool, int, const std::string&,
                                                     const std::string&) { answered = true; };
            engine::HttpClient::shared().send(std::move(request));
        }
        h.frame();
        EXPECT_EQ(engine::HttpClient::shared().pendingCount(), 3u);
    }
    ::close(listener);
    EXPECT_FALSE(answered);
    // The callbacks went before the scene, and the scene before the part its node made.
    EXPECT_EQ(trail(),
              (std::vector<std::string>{"callback dropped", "callback dropped", "callback dropped",
                                        "node gone, tally 0", "tally gone, 1 log lines"}));
}

TEST(EngineContextDeathTest, APartMadeAgainWhileItsContextEndsIsAnError) {
    struct Late {
        ~Late() { Ledger::shared(); }
    };
    EXPECT_DEATH(
        {
            Context context;
            context.part<Late>([] { return std::make_unique<Late>(); });
        },
        "a part was made again while its context was being destroyed");
}

TEST(EngineContext, WithoutAContextOfItsOwnAProgramGetsTheProcessDefault) {
    Context* before = Context::currentIfAny();
    {
        Context mine;
        EXPECT_EQ(Context::currentIfAny(), &mine);
    }
    EXPECT_EQ(Context::currentIfAny(), before);
    // current() makes one when none is alive, and keeps it.
    Context& first = Context::current();
    EXPECT_EQ(&Context::current(), &first);
    engine::log("kept by the default context");
    EXPECT_TRUE(engine::Log::shared().contains("kept by the default context"));
}

}  // namespace

// What a test writes without choosing a folder (an analytics line, a cookie, an outbox entry)
// goes into a folder of its engine's own, gone with it, never into the user's data folder.
TEST(EngineTesting, AFreshEngineWritesIntoAFolderOfItsOwnThatGoesWithIt) {
    namespace fs = std::filesystem;
    std::string first;
    {
        engine::testing::FreshEngine engine;
        first = engine::Files::shared().writablePath();
        EXPECT_EQ(first.rfind(fs::temp_directory_path().string(), 0), 0u) << first;
        EXPECT_TRUE(fs::is_directory(first));
        engine::testing::FreshEngine next;
        EXPECT_NE(engine::Files::shared().writablePath(), first);
    }
    EXPECT_FALSE(fs::exists(first));
}
