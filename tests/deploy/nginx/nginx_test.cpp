// What only the production server on nginx promises beyond the shared contract (which
// tests/platform/services/contract_test.cpp checks against both servers): compression, limits,
// its access log, slow clients, and how deploy/nginx/serve starts and stops it.
#include <arpa/inet.h>
#include <errno.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../platform/services/content_server_fixture.h"
#include "engine/testing.h"
#include "services/paths.h"
#include "services/server.h"

namespace {
namespace fs = std::filesystem;
namespace paths = services::paths;
using services::testing::Answer;
using services::testing::Exchange;
using services::testing::fetch;
using services::testing::NginxServer;
using services::testing::readWholeFile;

const fs::path kContent = services::Server::defaultContentFolder();
// The form fields name the document's place below the content folder: chara_type=1, weather_type=0
// and number=1 are answered from talk/1/0/1.json. kSecondTalk further down asks for 2.json beside
// it.
const Exchange kTalk{"POST", paths::kTalkSelect, "chara_type=1&weather_type=0&number=1", {}};
// The answer is the number of talk documents in the folder the query names, as plain digits: with
// 1.json alone in talk/1/0 it is "1", with 2.json added and the server started again it is "2".
const Exchange kCount{
    "GET", std::string(paths::kTalkCount) + "?chara_type=1&weather_type=0", std::nullopt, {}};
const Exchange kDate{"GET", paths::kDate, std::nullopt, {}};

// A plain socket to the server, for clients that curl would not be: slow, broken or silent.
class RawClient {
  public:
    explicit RawClient(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 &&
            ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            // A failed connect leaves the same state as a failed socket call, so connected() has
            // one value to test and the destructor does not close the descriptor a second time.
            fd_ = -1;
        }
    }
    ~RawClient() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // The object owns its descriptor. A copy would close it twice, and the second close could hit
    // a descriptor opened since under the same number.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool send(const std::string& bytes) {
        // MSG_NOSIGNAL turns a write to a connection the server has closed into an error return;
        // the default SIGPIPE would end the whole test process. A send that takes just part of the
        // bytes counts as failed too.
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // What the server sends within `timeoutMs`, until it closes the connection or pauses.
    std::string receive(int timeoutMs) {
        std::string text;
        char buffer[4096];
        pollfd wait{fd_, POLLIN, 0};
        // The full timeout applies to the first bytes alone; once something has arrived, a pause
        // of 50 ms ends the reply. receive(3000) thus waits up to three seconds for an answer to
        // begin, yet returns soon after a short one although the connection stays open.
        int waitMs = timeoutMs;
        while (::poll(&wait, 1, waitMs) > 0) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            // Zero is an orderly close and a negative value an error such as a reset. Both are
            // remembered in closedByServer_, so that closedByServer() need not ask the socket
            // again.
            if (n <= 0) {
                closedByServer_ = true;
                break;
            }
            text.append(buffer, static_cast<size_t>(n));
            waitMs = 50;
        }
        return text;
    }
    // True once the server has closed (or reset) the connection; whatever it sent is dropped.
    bool closedByServer() {
        char buffer[4096];
        while (!closedByServer_) {
            // The end of the stream shows up after the bytes still waiting before it, so the loop
            // reads those away first. MSG_DONTWAIT makes an open but silent connection return
            // EAGAIN at once, which leaves the answer at false.
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            closedByServer_ = true;
        }
        return closedByServer_;
    }

  private:
    int fd_ = -1;
    bool closedByServer_ = false;
};

class NginxTest : public ::testing::Test {
  protected:
    // Each test of the fixture gets a server of its own, so logs and connections do not carry
    // over. A fatal failure here makes GoogleTest skip the test body, which therefore may rely on
    // a running server.
    void SetUp() override { ASSERT_TRUE(nginx_.start()) << nginx_.error(); }

    NginxServer nginx_{kContent};
};

TEST_F(NginxTest, JsonIsCompressedForClientsThatAskAndTextIsNot) {
    const std::string document = readWholeFile(kContent / "talk/1/0/1.json");
    const Answer plain = fetch(nginx_.baseUrl(), kTalk, false);
    EXPECT_EQ(plain.contentEncoding, "");
    EXPECT_EQ(plain.body, document);

    Exchange asking = kTalk;
    asking.headers = {"Accept-Encoding: gzip"};
    // With false as the last argument the body arrives as it was sent, so it can be checked for
    // the two bytes that begin a gzip stream. With true, below, the same document comes back
    // decoded.
    const Answer compressed = fetch(nginx_.baseUrl(), asking, false);
    EXPECT_EQ(compressed.contentEncoding, "gzip");
    ASSERT_GE(compressed.body.size(), 2u);
    EXPECT_EQ(compressed.body.substr(0, 2), "\x1f\x8b");
    EXPECT_EQ(fetch(nginx_.baseUrl(), kTalk, true).body, document) << "and decodes to the file";

    const Exchange config{"POST", paths::kConfig, "", {"Accept-Encoding: gzip"}};
    const Answer configuration = fetch(nginx_.baseUrl(), config, false);
    EXPECT_EQ(configuration.contentEncoding, "gzip");
    // The header alone would not show that anything was compressed; the body must also be shorter
    // than the file it stands for.
    EXPECT_LT(configuration.body.size(), readWholeFile(kContent / "config.json").size());

    // The count goes out unencoded even to a client that asks for gzip.
    Exchange count = kCount;
    count.headers = {"Accept-Encoding: gzip"};
    EXPECT_EQ(fetch(nginx_.baseUrl(), count, false).contentEncoding, "");
}

TEST_F(NginxTest, OnlyTheTalkCountMayBeKeptByASharedCache) {
    // A max-age of 300 lets a cache repeat the count for five minutes.
    EXPECT_EQ(fetch(nginx_.baseUrl(), kCount).cacheControl, "public, max-age=300");
    EXPECT_EQ(fetch(nginx_.baseUrl(), kDate).cacheControl, "no-store");
    // This has the path of kCount but a query that gets no cacheable count. The header therefore
    // has to depend on the answer, not on the path alone, or a shared cache could keep a refusal.
    const Exchange badCount{
        "GET", std::string(paths::kTalkCount) + "?chara_type=9", std::nullopt, {}};
    EXPECT_EQ(fetch(nginx_.baseUrl(), badCount).cacheControl, "no-store");
    const Exchange missing{"GET", "/nothing", std::nullopt, {}};
    EXPECT_EQ(fetch(nginx_.baseUrl(), missing).cacheControl, "no-store");
}

TEST_F(NginxTest, OversizedOrBrokenRequestsAreRefusedInPlainText) {
    struct Case {
        Exchange exchange;
        long status;
        std::string body;
    };
    const std::string second = paths::kTalkSelectSecond;
    // Each of the first three cases is too large in one place and ordinary elsewhere: a body of
    // 17421 bytes (13 of fields and 17408 of padding), a query of 9000 characters, a header line
    // of 9011. The last asks for a path under /.pomuta-error from outside and must get the same
    // 404 as an unknown path.
    const std::vector<Case> cases = {
        {{"POST", second, "number=1&pad=" + std::string(17 * 1024, 'a'), {}},
         413,
         "request body too large"},
        {{"GET", std::string(paths::kDate) + "?" + std::string(9000, 'a'), std::nullopt, {}},
         414,
         "request URI too long"},
        {{"GET", paths::kDate, std::nullopt, {"X-Padding: " + std::string(9000, 'a')}},
         400,
         "bad request: header too large"},
        {{"GET", "/.pomuta-error/500", std::nullopt, {}}, 404, "not found: no such path"},
    };
    for (const Case& c : cases) {
        // The target is cut to 60 characters so that a failure in the 414 case does not print its
        // 9000 characters of padding.
        SCOPED_TRACE(c.exchange.method + " " + c.exchange.target.substr(0, 60));
        const Answer answer = fetch(nginx_.baseUrl(), c.exchange);
        ASSERT_TRUE(answer.ok) << answer.error;
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.contentType, "text/plain; charset=utf-8");
        EXPECT_EQ(answer.body, c.body);
    }

    RawClient garbage(nginx_.port());
    ASSERT_TRUE(garbage.connected());
    ASSERT_TRUE(garbage.send("NOT HTTP AT ALL\r\n\r\n"));
    const std::string reply = garbage.receive(3000);
    // rfind with position 0 can match at the very start alone, so this tests for a prefix. The
    // other comparisons with rfind(..., 0) in this file work the same way.
    EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << reply;
    EXPECT_NE(reply.find("Content-Type: text/plain; charset=utf-8"), std::string::npos) << reply;
}

TEST_F(NginxTest, EveryRequestLeavesOneAccessLogLine) {
    fetch(nginx_.baseUrl(), kDate);
    fetch(nginx_.baseUrl(), kCount);
    fetch(nginx_.baseUrl(), kTalk);
    fetch(nginx_.baseUrl(), {"PUT", paths::kDate, std::nullopt, {}});
    fetch(nginx_.baseUrl(), {"POST", paths::kTalkSelectSecond, std::string(20000, 'a'), {}});
    {
        RawClient garbage(nginx_.port());
        garbage.send("NOT HTTP\r\n\r\n");
        // Waiting for the answer makes sure that the server has dealt with the broken request
        // before it is told to stop, and that its log line comes last.
        garbage.receive(3000);
    }
    // The log is read once the server has ended, when nothing more can be added to it. The
    // requests were sent one after another, so the i-th line belongs to the i-th request.
    ASSERT_EQ(nginx_.stop(), 0);
    const auto lines = nginx_.accessLog();
    // This has to be a fatal assertion: the loop below runs over lines but also indexes expected,
    // and a seventh line would read past its six entries.
    ASSERT_EQ(lines.size(), 6u);
    const std::vector<std::string> expected = {
        "\"GET /pomuta/date.php HTTP/1.1\" 200 ",
        "\"GET /pomuta/talk/talk_max.php?chara_type=1&weather_type=0 HTTP/1.1\" 200 ",
        "\"POST /pomuta/talk/talk_file_select.php HTTP/1.1\" 200 ",
        "\"PUT /pomuta/date.php HTTP/1.1\" 405 ",
        "\"POST /pomuta/talk/talk_file_select2.php HTTP/1.1\" 413 ",
        "\"NOT HTTP\" 400 ",
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind("127.0.0.1 [", 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << lines[i];
    }
}

TEST_F(NginxTest, SlowAndIdleClientsNeitherStarveOthersNorKeepTheirSlotForever) {
    // Far more than a server with a thread per connection could hold: requests that never finish,
    // bodies that never arrive, and kept-alive connections that say nothing more.
    std::vector<std::unique_ptr<RawClient>> slow;
    // The remainder of i by 3 picks one of three kinds, 50 clients each. The loops further down
    // find the idle ones again by the same remainder, so the order in the vector matters.
    for (int i = 0; i < 150; ++i) {
        auto& client = slow.emplace_back(std::make_unique<RawClient>(nginx_.port()));
        ASSERT_TRUE(client->connected());
        if (i % 3 == 0) {
            // The blank line that ends a header is left out, so the server goes on waiting for the
            // rest.
            client->send("GET /pomuta/date.php HTTP/1.1\r\nHost: x\r\n");
        } else if (i % 3 == 1) {
            // The header promises 100 bytes of body and 8 arrive.
            client->send(std::string("POST ") + paths::kTalkSelectSecond +
                         " HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nnumber=1");
        } else {
            // This request is complete, and its answer is read, so that the connection is idle and
            // kept alive when the waiting begins, not in the middle of a request.
            client->send("GET /pomuta/date.php HTTP/1.1\r\nHost: x\r\n\r\n");
            EXPECT_NE(client->receive(3000).find("200 OK"), std::string::npos);
        }
    }
    // One worker serves all of them and everyone else as well.
    for (int i = 0; i < 30; ++i) {
        const Answer answer = fetch(nginx_.baseUrl(), i % 2 ? kTalk : kCount);
        ASSERT_TRUE(answer.ok) << answer.error;
        EXPECT_EQ(answer.status, 200);
    }
    // A slow client is cut off once the header or body timeout (10 s) has passed; the idle ones
    // keep their connection for the kept-alive time (75 s).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(25);
    // Clients with remainder 2 are the idle ones and are left out. The 25 seconds leave room
    // beyond the 10 s timeout but end well before the 75 s after which idle connections are closed
    // as well.
    auto allSlowClosed = [&] {
        for (size_t i = 0; i < slow.size(); ++i)
            if (i % 3 != 2 && !slow[i]->closedByServer())
                return false;
        return true;
    };
    while (!allSlowClosed() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(allSlowClosed());
    // Client 2 is the first idle one. It must still be open here, which shows that the slow
    // clients were cut off by their own timeouts and not by a general closing of connections.
    EXPECT_FALSE(slow[2]->closedByServer());
}

const Exchange kSecondTalk{"POST", paths::kTalkSelect, "chara_type=1&weather_type=0&number=2", {}};
const std::string kNoIndex =
    "internal server error: no content index of this version; deploy the content again";

std::vector<pid_t> childrenOf(pid_t parent);

// Polls until `done` holds, for what nginx does a moment after being told (a reload).
bool eventually(const std::function<bool()>& done) {
    // The steady clock is not moved by changes to the system time. The condition is tried before
    // the deadline is looked at, so it runs at least once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The content is taken in when serve starts; until the next start, nginx keeps answering from
// what was deployed, whole: the count and the documents always agree with each other.
TEST(NginxContentTest, ContentChangedAfterStartIsServedFromTheNextStart) {
    engine::testing::TempDirectory dir("pomuta-nginx-content");
    const fs::path content = fs::path(dir.path()) / "content";
    const fs::path talk = content / "talk" / "1" / "0";
    fs::create_directories(talk);
    const std::string one = "{\"talk\":[[1,\"one\",0],[9,\"\",0]]}";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file. The document is therefore complete on disk before the server starts.
    std::ofstream(talk / "1.json") << one;
    NginxServer nginx(content);
    ASSERT_TRUE(nginx.start()) << nginx.error();
    EXPECT_EQ(fetch(nginx.baseUrl(), kCount).body, "1");

    // One change would raise the count to 2, the other alters a document already served. The
    // running server must show neither: the count stays 1, number 1 keeps its old text and number
    // 2 is a 404.
    std::ofstream(talk / "2.json") << "{\"talk\":[[1,\"two\",0],[9,\"\",0]]}";
    std::ofstream(talk / "1.json") << "{\"talk\":[[1,\"changed\",0],[9,\"\",0]]}";
    EXPECT_EQ(fetch(nginx.baseUrl(), kCount).body, "1");
    EXPECT_EQ(fetch(nginx.baseUrl(), kTalk).body, one);
    const Answer notYet = fetch(nginx.baseUrl(), kSecondTalk);
    EXPECT_EQ(notYet.status, 404);
    EXPECT_EQ(notYet.body, "not found: talk document");
    fs::remove(talk / "1.json");
    EXPECT_EQ(fetch(nginx.baseUrl(), kTalk).body, one) << "nothing of the folder is read";

    ASSERT_EQ(nginx.stop(), 0);
    // The first document was removed above and has to be written again, or the next start would
    // find 2.json alone.
    std::ofstream(talk / "1.json") << "{\"talk\":[[1,\"changed\",0],[9,\"\",0]]}";
    // The same object starts again on the same content folder, and now both changes appear
    // together: a count of 2, the altered first document and the new second one.
    ASSERT_TRUE(nginx.start()) << nginx.error();
    EXPECT_EQ(fetch(nginx.baseUrl(), kCount).body, "2");
    EXPECT_EQ(fetch(nginx.baseUrl(), kTalk).body, "{\"talk\":[[1,\"changed\",0],[9,\"\",0]]}");
    EXPECT_EQ(fetch(nginx.baseUrl(), kSecondTalk).body, "{\"talk\":[[1,\"two\",0],[9,\"\",0]]}");
}

// nginx reloaded on a configuration without the index, or with one of another version (left by
// an older deploy), answers every path that needs it with a plain 500 saying so, never with a
// reply worked out from what it misread.
TEST(NginxContentTest, AMissingOrForeignIndexIsAClearErrorAndNoReply) {
    NginxServer nginx(kContent);
    ASSERT_TRUE(nginx.start()) << nginx.error();
    const fs::path index = nginx.workDir() / "content-index.json";
    const std::string deployed = readWholeFile(index);
    // The replacement below relies on finding this text; without the check, a changed index layout
    // would make replace throw instead of failing with a clear message.
    ASSERT_NE(deployed.find("\"format\":1,"), std::string::npos);
    const std::string conf = readWholeFile(nginx.workDir() / "nginx.conf");
    const Exchange config{"POST", paths::kConfig, "", {}};

    // The count, a talk document and the configuration all depend on the index and must fail
    // alike. The date is asked for as well, to show that the server itself is still working.
    const auto expectRefused = [&] {
        for (const Exchange& exchange : {kCount, kTalk, config}) {
            SCOPED_TRACE(exchange.target);
            const Answer answer = fetch(nginx.baseUrl(), exchange);
            EXPECT_EQ(answer.status, 500);
            EXPECT_EQ(answer.contentType, "text/plain; charset=utf-8");
            EXPECT_EQ(answer.cacheControl, "no-store");
            EXPECT_EQ(answer.body, kNoIndex);
        }
        EXPECT_EQ(fetch(nginx.baseUrl(), kDate).status, 200) << "the date needs no content";
    };
    // The old workers finish what they were doing and go; until then they may take a connection.
    const auto reloadUntil = [&](long countStatus) {
        // SIGHUP makes the nginx master read its configuration again and replace its workers.
        // Their pids are noted before the signal, since afterwards old and new ones could not be
        // told apart.
        const std::vector<pid_t> old = childrenOf(nginx.pid());
        if (::kill(nginx.pid(), SIGHUP) != 0)
            return false;
        // The reload counts as done when none of the earlier workers is left, at least one new one
        // exists and the count has the expected status. Looking at the status alone could be
        // answered by an old worker, and the next request by a new one.
        return eventually([&] {
            const std::vector<pid_t> now = childrenOf(nginx.pid());
            for (const pid_t worker : now)
                if (std::find(old.begin(), old.end(), worker) != old.end())
                    return false;
            return !now.empty() && fetch(nginx.baseUrl(), kCount).status == countStatus;
        });
    };

    std::string foreign = deployed;
    // The text replaced is 11 characters long, and so is the new one. Just the digit changes, from
    // 1 to 7, and the index is otherwise the one that was deployed.
    foreign.replace(foreign.find("\"format\":1,"), 11, "\"format\":7,");
    std::ofstream(index, std::ios::trunc) << foreign;
    ASSERT_TRUE(reloadUntil(500));
    expectRefused();

    // The good index is put back and seen to work before the directive is removed, so that the
    // second refusal comes from the missing directive and not from the foreign index still in
    // place.
    std::ofstream(index, std::ios::trunc) << deployed;
    ASSERT_TRUE(reloadUntil(200));
    std::string withoutIndex = conf;
    const size_t line = withoutIndex.find("js_preload_object");
    ASSERT_NE(line, std::string::npos);
    // The directive is erased up to its line break, which stays, so the lines around it are
    // untouched.
    withoutIndex.erase(line, withoutIndex.find('\n', line) - line);
    std::ofstream(nginx.workDir() / "nginx.conf", std::ios::trunc) << withoutIndex;
    ASSERT_TRUE(reloadUntil(500));
    expectRefused();
    EXPECT_EQ(nginx.stop(), 0);
}

// The index holds the documents' bytes: text as text, anything else as it is.
TEST(NginxContentTest, ADocumentThatIsNotUtf8IsServedByteForByte) {
    engine::testing::TempDirectory dir("pomuta-nginx-bytes");
    const fs::path content = fs::path(dir.path()) / "content";
    fs::create_directories(content / "talk" / "1" / "0");
    // The length is given because the text holds a zero byte, at which a plain literal would end:
    // 9 bytes of opening, 8 in the middle and 3 of closing make 20.
    const std::string bytes("{\"talk\":\"\xff\xfe\x00\xc3\x28\xed\xa0\x80\"}\n", 20);
    std::ofstream(content / "talk" / "1" / "0" / "1.json", std::ios::binary) << bytes;
    // This one is valid UTF-8, with a quote, a backslash, a tab and a control character that JSON
    // text has to escape. A mistake in escaping or unescaping them on the way through the index
    // would change the body.
    const std::string text = "{\"t\":\"\xe3\x81\x82\\\"\t\x01\xf0\x9f\x90\xb6\"}";
    std::ofstream(content / "talk" / "1" / "0" / "2.json", std::ios::binary) << text;
    std::ofstream(content / "config.json", std::ios::binary) << "";
    NginxServer nginx(content);
    ASSERT_TRUE(nginx.start()) << nginx.error();
    EXPECT_EQ(fetch(nginx.baseUrl(), kTalk, false).body, bytes);
    EXPECT_EQ(fetch(nginx.baseUrl(), kSecondTalk, false).body, text);
    // The configuration file is empty but present, so the answer is an empty 200 and not an error.
    const Answer empty = fetch(nginx.baseUrl(), {"POST", paths::kConfig, "", {}}, false);
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.body, "");
}

// serve writes nothing but its working directory: the configuration, logs and nginx's temporary
// folders; the pid file is gone once it has stopped.
void expectOnlyItsOwnFiles(const fs::path& work) {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(work))
        found.insert(entry.path().filename().string());
    // Comparing whole sets catches a file too many as well as one missing. The iterator does not
    // go into subfolders, so what lies in temp is not looked at.
    EXPECT_EQ(found, (std::set<std::string>{"access.log", "content-index.json", "error.log",
                                            "nginx.conf", "temp"}));
}

TEST(NginxServeTest, StopsCleanlyOnTermAndOnQuit) {
    // A new server is started for each signal, with two workers, and must end with exit code 0
    // whichever one it gets.
    for (const int signal : {SIGTERM, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(signal);
        NginxServer nginx(kContent, 2);
        ASSERT_TRUE(nginx.start()) << nginx.error();
        EXPECT_EQ(fetch(nginx.baseUrl(), kDate).status, 200);
        EXPECT_EQ(nginx.stop(signal), 0);
        EXPECT_FALSE(fetch(nginx.baseUrl(), kDate).ok) << "nothing listens any more";
        expectOnlyItsOwnFiles(nginx.workDir());
        // nginx marks errors it cannot run with as [emerg], so none may be in the log even though
        // the exit code was fine.
        EXPECT_EQ(readWholeFile(nginx.workDir() / "error.log").find("[emerg]"), std::string::npos);
    }
}

TEST(NginxServeTest, APortInUseIsReportedAndExitsWithOne) {
    NginxServer first(kContent);
    ASSERT_TRUE(first.start()) << first.error();
    engine::testing::TempDirectory dir("pomuta-nginx-busy");
    // The second server gets a working directory of its own, which leaves the port as the one
    // thing the two share. Its output goes to a file, since system() returns just a status.
    const std::string command = services::testing::nginxServeScript().string() + " --port " +
                                std::to_string(first.port()) + " --content " + kContent.string() +
                                " --dir " + dir.path() + "/work >" + dir.path() + "/out 2>&1";
    const int status = std::system(command.c_str());
    // The exit code has a meaning only if the shell ended normally, so this is checked before
    // WEXITSTATUS is used.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(readWholeFile(fs::path(dir.path()) / "out").find("Address already in use"),
              std::string::npos);
}

TEST(NginxServeTest, ASecondServerInTheSameDirectoryIsRefused) {
    NginxServer first(kContent);
    ASSERT_TRUE(first.start()) << first.error();
    const std::string out = first.baseDir() + "/second.out";
    // The reverse of the test before: a free port but the first server's working directory, so the
    // refusal must come from the directory. The output file lies beside that directory, not in it.
    const std::string command = services::testing::nginxServeScript().string() + " --port " +
                                std::to_string(services::testing::freeLoopbackPort()) +
                                " --content " + kContent.string() + " --dir " +
                                first.workDir().string() + " >" + out + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(readWholeFile(out).find("already runs"), std::string::npos) << readWholeFile(out);
    EXPECT_EQ(fetch(first.baseUrl(), kDate).status, 200) << "the first one is left alone";
    EXPECT_EQ(first.stop(), 0);
}

std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        // The folders in /proc whose names consist of digits are the processes; the rest, such as
        // /proc/sys, are passed over.
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // The parent's pid is the fourth field, after a name in parentheses.
        const std::string stat = readWholeFile(entry.path() / "stat");
        // A process name may itself contain spaces and parentheses, so the last one is looked for.
        // From "42 (a) b) S 7" the text after it is "S 7", which gives the state S and the parent
        // 7.
        const size_t close = stat.rfind(')');
        // Without this check, close + 2 would wrap round to 1 when there is no parenthesis, and
        // substr would throw on an empty text.
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        pid_t ppid = 0;
        fields >> state >> ppid;
        if (ppid == parent)
            children.push_back(std::stoi(name));
    }
    return children;
}

uid_t uidOf(pid_t pid) {
    // The Uid line lists several ids separated by tabs, the real one first. stoul skips the
    // leading tab and stops at the next, so that first id is returned; without such a line the
    // result is -1 converted to uid_t.
    std::istringstream status(readWholeFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Uid:", 0) == 0)
            return static_cast<uid_t>(std::stoul(line.substr(4)));
    return static_cast<uid_t>(-1);
}

const passwd* nobody() {
    // The result is null when the system has no such user, so RunsAsAnOrdinaryUser checks it
    // before using its fields.
    return ::getpwnam("nobody");
}

// The folder above `path` that others cannot enter (with TMPDIR inside one), if any: a user
// other than its owner cannot reach what lies below it.
std::optional<fs::path> closedFolderAbove(const fs::path& path) {
    // The walk starts at the parent, so the permissions of path itself are up to the caller. With
    // /root closed to others, /root/tmp/x gives /root, provided /root/tmp is open. A folder that
    // cannot be examined counts as closed.
    for (fs::path folder = path.parent_path();; folder = folder.parent_path()) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0)
            return folder;
        // The parent of the root folder is the root folder again, so without this test the loop
        // would not end.
        if (folder == folder.root_path() || folder.empty())
            return std::nullopt;
    }
}

TEST(NginxServeTest, AsRootTheWorkersRunAsTheOwnerOfTheContent) {
    // Not 'nobody': that is where nginx's workers would end up without being told.
    const passwd* owner = ::getpwnam("www-data");
    if (::geteuid() != 0 || !owner)
        GTEST_SKIP() << "needs root and a user 'www-data'";
    // getpwnam returns a record in static storage that a later lookup may overwrite, so the two
    // ids are copied out at once.
    const uid_t ownerUid = owner->pw_uid;
    const gid_t ownerGid = owner->pw_gid;
    engine::testing::TempDirectory dir("pomuta-nginx-owner");
    if (const auto closed = closedFolderAbove(dir.path()))
        GTEST_SKIP() << "'www-data' cannot reach content in " << *closed
                     << ", which others cannot enter";
    const fs::path content = fs::path(dir.path()) / "content";
    fs::create_directories(content / "talk" / "1" / "0");
    std::ofstream(content / "talk" / "1" / "0" / "1.json") << "{\"talk\":[[9,\"\",0]]}";
    // Others may pass through the temporary folder but not list it, which is enough for 'www-data'
    // to reach the content by its path.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec);
    for (const auto& entry : fs::recursive_directory_iterator(content))
        ASSERT_EQ(::chown(entry.path().c_str(), ownerUid, ownerGid), 0);
    // The recursive iterator yields what lies below the folder but not the folder itself, which
    // therefore needs a chown of its own.
    ASSERT_EQ(::chown(content.c_str(), ownerUid, ownerGid), 0);
    fs::permissions(content, fs::perms::owner_all);  // its owner's alone

    NginxServer nginx(content, 2);
    ASSERT_TRUE(nginx.start()) << nginx.error();
    EXPECT_EQ(fetch(nginx.baseUrl(), kCount).body, "1");
    const auto workers = childrenOf(nginx.pid());
    // The server was asked for two workers. Checking the number first keeps the loop from passing
    // merely because no children were found.
    ASSERT_EQ(workers.size(), 2u);
    for (pid_t worker : workers) EXPECT_EQ(uidOf(worker), ownerUid);
    EXPECT_EQ(uidOf(nginx.pid()), 0u) << "the master keeps root to open the logs";
    EXPECT_EQ(nginx.stop(), 0);
}

// What another user needs of the checkout to run serve (the script with the configuration beside
// it, and the content), copied into a temporary folder that everyone may enter and read: the
// checkout itself may sit in a folder others cannot enter, as root's home is on Debian.
class ReadableCopy {
  public:
    ReadableCopy() : dir_("pomuta-nginx-copy") {
        if (dir_.path().empty()) {
            // Failures are kept as text instead of being thrown, so a test has to look at error()
            // before it uses the paths; an empty text means that the copy is ready.
            error_ = "no temporary folder";
            return;
        }
        const fs::path root(dir_.path());
        std::error_code ec;
        fs::copy(services::testing::nginxServeScript().parent_path(), root / "deploy",
                 fs::copy_options::recursive, ec);
        if (!ec)
            fs::copy(kContent, root / "content", fs::copy_options::recursive, ec);
        if (ec) {
            error_ = "cannot copy the server into " + root.string() + ": " + ec.message();
            return;
        }
        // Whatever the checkout's umask made of the originals.
        const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
        const auto readable = fs::perms::owner_read | fs::perms::owner_write |
                              fs::perms::group_read | fs::perms::others_read;
        fs::permissions(root, open, ec);
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // Folders, and files their owner may execute such as serve, get mode 755; the other
            // files get 644. Without the distinction, the script would lose its execute permission
            // or plain files would gain one.
            const bool enterable = it->is_directory() || (it->status().permissions() &
                                                          fs::perms::owner_exec) != fs::perms::none;
            fs::permissions(it->path(), enterable ? open : readable, ec);
        }
        if (ec)
            error_ = "cannot open " + root.string() + " to others: " + ec.message();
    }
    const std::string& error() const { return error_; }
    std::optional<fs::path> closedFolderAround() const { return closedFolderAbove(dir_.path()); }
    fs::path serve() const { return fs::path(dir_.path()) / "deploy" / "serve"; }
    fs::path content() const { return fs::path(dir_.path()) / "content"; }

  private:
    engine::testing::TempDirectory dir_;
    std::string error_;
};

TEST(NginxServeTest, RunsAsAnOrdinaryUser) {
    // Run by root (as in CI), the server is started as 'nobody', which may write its working
    // directory and nothing else of ours, and reads a copy of the server that it can reach.
    const bool root = ::geteuid() == 0;
    if (root && (!nobody() || !::getgrnam("nogroup")))
        GTEST_SKIP() << "run by root, this needs a user 'nobody' and a group 'nogroup'";
    // setpriv changes user and group before it runs what follows. --clear-groups also drops the
    // supplementary groups inherited from root, which could otherwise still open files to the
    // process.
    const std::vector<std::string> asNobody = {"setpriv", "--reuid=nobody", "--regid=nogroup",
                                               "--clear-groups", "--"};
    // The copy is made for root alone. It is declared before the server, so it is destroyed after
    // it and its folder outlives the process that runs from it.
    std::optional<ReadableCopy> copy;
    std::vector<std::string> launcher;
    if (root) {
        copy.emplace();
        ASSERT_EQ(copy->error(), "");
        if (const auto closed = copy->closedFolderAround())
            GTEST_SKIP() << "'nobody' cannot reach a copy of the server in " << *closed
                         << ", which others cannot enter";
        // serve's own path comes after the launcher; the copy is run in its place.
        launcher = asNobody;
        // The argument after the sh -c script becomes $0, here the copied serve, and serve's own
        // path follows as $1. After "orig/serve --port 80" is appended, shift drops orig/serve and
        // exec runs the copy with --port 80.
        launcher.insert(launcher.end(),
                        {"sh", "-c", "shift; exec \"$0\" \"$@\"", copy->serve().string()});
    }
    NginxServer nginx(root ? copy->content() : kContent, 1, launcher);
    if (root) {
        // The server's base folder stays root's, so 'nobody' may pass through it but not create
        // anything there. That is why the working directory is made beforehand and handed over by
        // chown.
        fs::permissions(nginx.baseDir(), fs::perms::owner_all | fs::perms::others_exec);
        fs::create_directories(nginx.workDir());
        ASSERT_EQ(::chown(nginx.workDir().c_str(), nobody()->pw_uid, nobody()->pw_gid), 0);
    }
    ASSERT_TRUE(nginx.start()) << nginx.error();
    if (root) {
        EXPECT_EQ(uidOf(nginx.pid()), nobody()->pw_uid);
    }
    EXPECT_EQ(fetch(nginx.baseUrl(), kCount).status, 200);
    EXPECT_EQ(fetch(nginx.baseUrl(), kTalk).status, 200);
    EXPECT_EQ(nginx.stop(), 0);
    // The same set of files is expected when the server runs without root's rights.
    expectOnlyItsOwnFiles(nginx.workDir());
}

}  // namespace
