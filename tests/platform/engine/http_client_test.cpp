/*
 * Exercises the HTTP client against a small in-process server on a loopback port. The test body
 * stands in for the main thread: a request handed to the client runs elsewhere, and its reply
 * waits in the main queue until the test runs that queue. This lets the tests separate a transfer
 * that has finished from one whose callback has been delivered. Most requests go through the
 * fixture's fetch(), which sends one and pumps the queue until it is answered; tests about
 * ownership, order or shutdown send and pump by hand. Server handlers run on other threads, so
 * what they share with the test body is guarded by one mutex.
 */
#include "engine/http_client.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include <gtest/gtest.h>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/testing.h"

namespace {
using namespace std::chrono_literals;
using engine::HttpClient;
using engine::HttpMethod;
using engine::HttpRequest;
using engine::MainQueue;

// The starting status of -1 tells a callback that never ran from a transfer that got no response,
// which reports status 0.
struct Answer {
    bool called = false;
    bool succeeded = false;
    int status = -1;
    std::string body;
    std::string error;
};

// Waits on the main thread without running the queue; false once the deadline passes.
template <typename Pred>
bool waitFor(Pred done, std::chrono::seconds limit = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so one that already holds succeeds whatever the
    // limit. It is evaluated again on every poll, about a millisecond apart, and so has to bear
    // being called many times.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Plays the director: runs the main queue until `done` holds.
template <typename Pred>
bool runMainUntil(Pred done, std::chrono::seconds limit = 20s) {
    return waitFor(
        [&] {
            // The queue runs before the test of `done`, so callbacks delivered in this poll count
            // at once, and the queue is run at least once even if `done` already holds.
            MainQueue::shared().runPending();
            return done();
        },
        limit);
}

// A loopback port with nothing listening on it.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel to pick a free port, which getsockname then reads back. The socket
    // never listens and is closed before returning, so a connection to that port is refused.
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// A file that can't be opened reads as an empty string, so a search for expected text in it fails
// as an ordinary expectation.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The smallest reference-counted object that can own a request. A new one starts with a single
// reference, so one release() destroys it.
struct Owner : engine::Ref {};

// Gives each test its own engine, data folder and running server. The order matters at both ends:
// the engine comes first because the calls to shared services below must reach it, and it goes
// first so that no transfer outlives the server.
class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine_.emplace();
        // The process id keeps test processes that run side by side out of each other's folder;
        // whatever an earlier process with the same id left there is removed next.
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("pomuta-http-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir_);
        engine::Files::shared().setWritablePath(dataDir_.string());

        server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("oops", "text/plain");
        });
        server_.Get("/empty",
                    [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
        // The reply repeats the digits of the path, so each body shows which request it belongs
        // to.
        server_.Get(R"(/echo/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.matches[1].str(), "text/plain");
        });
        server_.Post("/post", [this](const httplib::Request& req, httplib::Response& res) {
            // This runs on a server thread while the test reads the same fields on its own, hence
            // the lock.
            std::lock_guard lock(mutex_);
            postedBody_ = req.body;
            postedType_ = req.get_header_value("Content-Type");
            res.set_content("stored", "text/plain");
        });
        server_.Get("/cookie/set", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "session=abc123; Path=/; Max-Age=3600");
            res.set_content("set", "text/plain");
        });
        server_.Get("/cookie/show", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Cookie"), "text/plain");
        });
        // Answers only when the test lets it (or after a long guard), to stand for a slow or
        // hanging server.
        server_.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            // Counted before the wait, so heldCount() shows that a request has reached the server
            // and is being held there.
            ++held_;
            // Waiting gives up the mutex, so heldCount(), TearDown and other held requests can
            // take it meanwhile. Checking release_ covers both a spurious wake and a release that
            // came before the wait began.
            released_.wait_for(lock, 20s, [this] { return release_; });
            res.set_content("late", "text/plain");
        });

        server_.set_tcp_nodelay(true);
        // Binding on the test's thread settles port_ before the server thread exists, so url() can
        // read it without a lock.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        serverThread_ = std::thread([this] { server_.listen_after_bind(); });
        ASSERT_TRUE(waitFor([this] { return server_.is_running(); }));
    }

    void TearDown() override {
        // The client's transfers end before the server goes.
        engine_.reset();
        {
            std::lock_guard lock(mutex_);
            // Handlers still waiting in /hold must be let go before the server is stopped, or the
            // join below could wait for their 20 second guard to run out.
            release_ = true;
        }
        released_.notify_all();
        server_.stop();
        serverThread_.join();
        std::filesystem::remove_all(dataDir_);
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // The callback writes through a reference, so `answer` has to outlive the request and must not
    // move in memory while it is pending.
    HttpRequest request(const std::string& path, Answer& answer) const {
        HttpRequest r;
        r.url = url(path);
        r.tag = "test";
        r.callback = [&answer](bool ok, int status, const std::string& body,
                               const std::string& error) {
            answer = {true, ok, status, body, error};
        };
        return r;
    }

    // Replaces any callback already set in `r`. While it waits it runs the whole main queue, so
    // replies to other requests and unrelated tasks may be delivered during the call too.
    Answer fetch(HttpRequest r) {
        Answer answer;
        r.callback = [&answer](bool ok, int status, const std::string& body,
                               const std::string& error) {
            answer = {true, ok, status, body, error};
        };
        HttpClient::shared().send(std::move(r));
        EXPECT_TRUE(runMainUntil([&] { return answer.called; }));
        return answer;
    }

    Answer fetch(const std::string& path) {
        HttpRequest r;
        r.url = url(path);
        return fetch(std::move(r));
    }

    int heldCount() {
        std::lock_guard lock(mutex_);
        return held_;
    }

    httplib::Server server_;
    std::thread serverThread_;
    int port_ = 0;
    std::filesystem::path dataDir_;
    // Optional so that TearDown can end the engine at a chosen moment instead of leaving it to the
    // order of member destruction.
    std::optional<engine::testing::FreshEngine> engine_;

    // Guards release_, held_, postedBody_ and postedType_, which server threads and the test
    // thread share.
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    int held_ = 0;
    std::string postedBody_;
    std::string postedType_;
};

// An HTTP error status counts as a failure, yet its status and body still reach the callback:
// /missing gives false, 404 and "not here". The error text is empty exactly when the request
// succeeded.
TEST_F(HttpClientTest, HttpClientReportsStatusAndBody) {
    struct Case {
        const char* path;
        bool succeeded;
        int status;
        const char* body;
    };
    const Case cases[] = {
        {"/ok", true, 200, "hello"},
        {"/missing", false, 404, "not here"},
        {"/broken", false, 500, "oops"},
        {"/empty", true, 200, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Answer a = fetch(c.path);
        EXPECT_EQ(a.succeeded, c.succeeded);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.body, c.body);
        EXPECT_EQ(a.error.empty(), c.succeeded) << a.error;
    }
    EXPECT_TRUE(engine::Log::shared().contains("/missing failed: HTTP 404"));
}

TEST_F(HttpClientTest, HttpClientRefusedConnectionFails) {
    HttpRequest r;
    r.url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/ok";
    const Answer a = fetch(std::move(r));
    EXPECT_FALSE(a.succeeded);
    EXPECT_EQ(a.status, 0);
    EXPECT_FALSE(a.error.empty());
    EXPECT_TRUE(a.body.empty());
}

TEST_F(HttpClientTest, HttpClientMalformedOrForeignUrlFailsWithoutCrashing) {
    // The last two are well-formed URLs that must fail because of their scheme. The empty body
    // shows that nothing from the local file was handed over.
    for (const char* bad : {"", "not a url", "file:///etc/passwd", "ftp://127.0.0.1/x"}) {
        SCOPED_TRACE(bad);
        HttpRequest r;
        r.url = bad;
        const Answer a = fetch(std::move(r));
        EXPECT_FALSE(a.succeeded);
        EXPECT_FALSE(a.error.empty());
        EXPECT_TRUE(a.body.empty());
    }
}

TEST_F(HttpClientTest, HttpClientServerSlowerThanTimeoutFails) {
    HttpRequest perRequest;
    perRequest.url = url("/hold");
    // Far below the 20 seconds /hold waits, so the limit is what ends the transfer. No response
    // arrived, hence status 0.
    perRequest.totalTimeout = 300ms;
    const Answer a = fetch(std::move(perRequest));
    EXPECT_FALSE(a.succeeded);
    EXPECT_EQ(a.status, 0);
    EXPECT_NE(a.error.find("timed out"), std::string::npos) << a.error;

    // Connecting over loopback is quick, so it is the second value, the total limit, that ends the
    // next request, which sets no limit of its own.
    HttpClient::shared().setTimeouts(2s, 300ms);
    const Answer b = fetch("/hold");
    EXPECT_FALSE(b.succeeded);
    EXPECT_NE(b.error.find("timed out"), std::string::npos) << b.error;

    HttpClient::shared().reset();
    EXPECT_EQ(HttpClient::shared().totalTimeout(), HttpClient::kDefaultTotalTimeout);
    EXPECT_EQ(HttpClient::shared().connectTimeout(), HttpClient::kDefaultConnectTimeout);
}

TEST_F(HttpClientTest, HttpClientManyRequestsEachReachTheirOwnCallback) {
    constexpr int kCount = 50;
    // Sized up front because each callback keeps a reference to its element; growing the vector
    // later would leave those references dangling.
    std::vector<Answer> answers(kCount);
    for (int i = 0; i < kCount; ++i)
        HttpClient::shared().send(request("/echo/" + std::to_string(i), answers[i]));
    // A request stays pending until its callback has been dealt with on the main queue. The queue
    // has not run yet, so all 50 count here even if some replies have already arrived.
    EXPECT_EQ(HttpClient::shared().pendingCount(), size_t{kCount});
    ASSERT_TRUE(runMainUntil([&] { return HttpClient::shared().pendingCount() == 0; }));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_TRUE(answers[i].called) << i;
        EXPECT_TRUE(answers[i].succeeded) << i;
        EXPECT_EQ(answers[i].body, std::to_string(i));
    }
}

TEST_F(HttpClientTest, HttpClientDropsCallbackOfDestroyedOwner) {
    auto* gone = new Owner;
    auto* kept = new Owner;
    Answer toGone, toKept;
    HttpRequest a = request("/ok", toGone);
    a.owner = gone;
    HttpRequest b = request("/ok", toKept);
    b.owner = kept;
    HttpClient::shared().send(std::move(a));
    HttpClient::shared().send(std::move(b));
    // Released before the queue has run, so the owner is gone before delivery however fast the
    // server answered. The dropped request must still leave the pending count, or the wait below
    // would time out.
    gone->release();
    ASSERT_TRUE(runMainUntil([&] { return HttpClient::shared().pendingCount() == 0; }));
    EXPECT_FALSE(toGone.called);
    EXPECT_TRUE(toKept.called);
    EXPECT_TRUE(toKept.succeeded);
    kept->release();
}

TEST_F(HttpClientTest, HttpClientPostSendsBodyAndHeaders) {
    HttpRequest r;
    r.url = url("/post");
    r.method = HttpMethod::Post;
    // Non-ASCII text together with & and = would come out changed if the body were form-encoded or
    // re-encoded on the way; it has to arrive byte for byte.
    r.body = R"({"name":"ポチ","bytes":"a&b=c"})";
    r.headers = {"Content-Type: application/json"};
    const Answer a = fetch(std::move(r));
    EXPECT_TRUE(a.succeeded) << a.error;
    EXPECT_EQ(a.body, "stored");
    std::lock_guard lock(mutex_);
    EXPECT_EQ(postedBody_, R"({"name":"ポチ","bytes":"a&b=c"})");
    EXPECT_EQ(postedType_, "application/json");
}

TEST_F(HttpClientTest, HttpClientCookiesPersistInWritableDirectoryWhenEnabled) {
    const std::string cookieFile =
        engine::Files::shared().writablePath() + HttpClient::kCookieFileName;

    // Cookies are off unless a request asks for them, so this one receives a Set-Cookie header and
    // still leaves no jar behind.
    HttpRequest plain;
    plain.url = url("/cookie/set");
    EXPECT_TRUE(fetch(std::move(plain)).succeeded);
    EXPECT_FALSE(std::filesystem::exists(cookieFile));

    HttpRequest set;
    set.url = url("/cookie/set");
    set.cookies = true;
    EXPECT_TRUE(fetch(std::move(set)).succeeded);
    EXPECT_NE(readFile(cookieFile).find("abc123"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(cookieFile).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A fresh client finds the cookie in the file, not in memory.
    HttpClient::shared().reset();
    HttpRequest show;
    show.url = url("/cookie/show");
    show.cookies = true;
    EXPECT_EQ(fetch(std::move(show)).body, "session=abc123");

    // A jar that holds a matching cookie is not enough: a request that did not ask for cookies
    // sends none.
    HttpRequest without;
    without.url = url("/cookie/show");
    EXPECT_EQ(fetch(std::move(without)).body, "");
}

// The jar is a file of the data directory like any other: a link or a FIFO in its place is
// neither read (a FIFO would hold the transfer) nor replaced (libcurl truncated a link's target),
// the transfer goes on without it, and the failed write is told once until the jar is written
// again. A jar it writes is its user's only, even under umask 000.
TEST_F(HttpClientTest, HttpClientCookieJarIsNeverFollowedAndAlwaysPrivate) {
    auto& files = engine::Files::shared();
    const std::string cookieFile = files.writablePath() + HttpClient::kCookieFileName;
    // Beside the data folder rather than in it, so TearDown does not remove it and the test does
    // so itself at its end.
    const std::string outside = dataDir_.string() + "-outside.txt";
    std::ofstream(outside) << "# the user's own file\n";
    ASSERT_EQ(::chmod(outside.c_str(), 0644), 0);
    std::vector<std::string> told;
    files.setWriteFailureHandler([&](const std::string& path, const std::string& error) {
        told.push_back(path + " | " + error);
    });
    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* kind;
    };
    for (const Case& c :
         {Case{"a link", [&] { ASSERT_EQ(::symlink(outside.c_str(), cookieFile.c_str()), 0); },
               "a symbolic link"},
          Case{"a FIFO", [&] { ASSERT_EQ(::mkfifo(cookieFile.c_str(), 0600), 0); }, "a FIFO"}}) {
        SCOPED_TRACE(c.what);
        HttpClient::shared().reset();
        c.plant();
        // Two transfers for each of two cases make four failed writes, yet `told` must end with a
        // single entry, the one for the link that was met first.
        for (int i = 0; i < 2; ++i) {
            HttpRequest set;
            set.url = url("/cookie/set");
            set.cookies = true;
            EXPECT_TRUE(fetch(std::move(set)).succeeded);
        }
        MainQueue::shared().runPending();
        EXPECT_TRUE(engine::Log::shared().contains(cookieFile + " is " + c.kind));
        EXPECT_EQ(readFile(outside), "# the user's own file\n");
        EXPECT_EQ(std::filesystem::status(outside).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                      std::filesystem::perms::group_read | std::filesystem::perms::others_read);
        // Removes the link itself, not the file it points to, and frees the name for the next
        // case.
        std::filesystem::remove(cookieFile);
    }
    // One run of failures of the jar, told once.
    EXPECT_EQ(told, (std::vector<std::string>{cookieFile + " | " + cookieFile +
                                              " is a symbolic link, not a regular file"}));

    told.clear();
    HttpClient::shared().reset();
    // The umask belongs to the whole process, so the outcome is kept in a variable and the old
    // mask put back before it is checked. With a mask of 0, the 0600 expected below can only come
    // from the mode the jar is given.
    const mode_t old = ::umask(0);
    HttpRequest set;
    set.url = url("/cookie/set");
    set.cookies = true;
    const bool succeeded = fetch(std::move(set)).succeeded;
    ::umask(old);
    EXPECT_TRUE(succeeded);
    // Runs what is still queued, so that a failure report waiting there would show up in the check
    // that follows.
    MainQueue::shared().runPending();
    EXPECT_TRUE(told.empty());
    // symlink_status does not follow links, so a link to a regular file would not pass for one
    // here.
    EXPECT_EQ(std::filesystem::symlink_status(cookieFile).type(),
              std::filesystem::file_type::regular);
    EXPECT_EQ(std::filesystem::status(cookieFile).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_NE(readFile(cookieFile).find("abc123"), std::string::npos);
    // The handler refers to `told`, a local of this test, so it is taken out before that goes out
    // of scope.
    files.setWriteFailureHandler(nullptr);
    std::filesystem::remove(outside);
}

TEST_F(HttpClientTest, HttpClientCallbackRunsOnlyFromTheMainQueue) {
    const auto mainThread = std::this_thread::get_id();
    // Set only around send(), so the callback can record whether it was run synchronously from
    // within that call.
    bool insideSend = false;
    bool called = false;
    bool calledInsideSend = false;
    std::thread::id calledOn;
    HttpRequest r;
    r.url = url("/ok");
    r.callback = [&](bool, int, const std::string&, const std::string&) {
        called = true;
        calledInsideSend = insideSend;
        calledOn = std::this_thread::get_id();
    };
    insideSend = true;
    HttpClient::shared().send(std::move(r));
    insideSend = false;

    // waitFor leaves the queue alone, so the reply is now known to be waiting there, and the
    // callback must still not have run.
    ASSERT_TRUE(waitFor([] { return MainQueue::shared().pending() > 0; }));
    EXPECT_FALSE(called);
    ASSERT_TRUE(runMainUntil([&] { return called; }));
    EXPECT_FALSE(calledInsideSend);
    EXPECT_EQ(calledOn, mainThread);
}

TEST_F(HttpClientTest, HttpClientShutdownAbortsTransfersAndDropsCallbacks) {
    // Covers both stages at which a shutdown can meet a request: `finished` has its reply queued
    // but undelivered, while `inFlight` is still held by the server.
    Answer finished, inFlight;
    HttpClient::shared().send(request("/ok", finished));
    ASSERT_TRUE(waitFor([] { return MainQueue::shared().pending() > 0; }));
    HttpRequest hold = request("/hold", inFlight);
    // Longer than the server's own 20 second guard, so a timeout can't be what ends this transfer.
    hold.totalTimeout = 60s;
    HttpClient::shared().send(std::move(hold));
    ASSERT_TRUE(waitFor([this] { return heldCount() == 1; }));

    HttpClient::shared().shutdown();
    EXPECT_EQ(HttpClient::shared().pendingCount(), 0u);
    MainQueue::shared().runPending();
    EXPECT_FALSE(finished.called);
    EXPECT_FALSE(inFlight.called);

    // The client can be used again after shutdown(), and pumping the queue for this new request
    // must not bring back either of the dropped callbacks.
    const Answer again = fetch("/ok");
    EXPECT_TRUE(again.succeeded);
    EXPECT_EQ(again.body, "hello");
    EXPECT_FALSE(finished.called);
    EXPECT_FALSE(inFlight.called);
}

TEST_F(HttpClientTest, HttpClientLogsFailuresWithSecretsMasked) {
    HttpRequest r;
    r.url = url("/missing?q=Tokyo&APPID=s3cr3t&units=metric");
    r.tag = "weather";
    EXPECT_FALSE(fetch(std::move(r)).succeeded);
    EXPECT_TRUE(engine::Log::shared().contains("http: GET " +
                                               url("/missing?q=Tokyo&APPID=***&units=metric") +
                                               " (weather) failed: HTTP 404"));
    // Looks through the whole log, so the value must not have slipped out in some other line
    // either.
    EXPECT_FALSE(engine::Log::shared().contains("s3cr3t"));
}

TEST(HttpMaskTest, MasksSecretParametersOnly) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Parameter names are matched whole and in either case: appid is masked, while monkey and
    // APPIDX are not. A value ends at & or #, and an empty one is masked too, but a name without =
    // is left alone. A password before the host is masked and the user name kept; an @ inside the
    // query is not taken for a login.
    const Case cases[] = {
        {"http://h/w?q=Tokyo&APPID=abc", "http://h/w?q=Tokyo&APPID=***"},
        {"http://h/w?APPID=abc&q=Tokyo", "http://h/w?APPID=***&q=Tokyo"},
        {"http://h/w?appid=abc", "http://h/w?appid=***"},
        {"http://h/w?key=k1&apikey=k2&api_key=k3", "http://h/w?key=***&apikey=***&api_key=***"},
        {"http://h/w?APPID=", "http://h/w?APPID=***"},
        {"http://h/w?APPID=abc#frag", "http://h/w?APPID=***#frag"},
        {"http://h/w?monkey=1&keys=2&APPIDX=3", "http://h/w?monkey=1&keys=2&APPIDX=3"},
        {"http://h/w?APPID", "http://h/w?APPID"},
        {"http://h/w", "http://h/w"},
        {"http://user:pw@h/w?key=1", "http://user:***@h/w?key=***"},
        {"http://user@h/w", "http://user@h/w"},
        {"http://h/w?next=a@b:c", "http://h/w?next=a@b:c"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::maskSecretsInUrl(c.in), c.out) << c.in;
}

}  // namespace
