// pomuta-services' HTTP without a socket: the bytes of a connection in, the replies out.
#include "services/http_connection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {
using services::answerConnection;
using services::Incoming;
using services::Reply;

// Names what the handler was given, so a reply shows how its request was read.
Reply echo(const Incoming& in) {
    // The handler's view of the request becomes the body itself, so a POST to /b carrying y=2&z=3
    // comes back as "POST /b y=2 z=3" and a test can compare it as plain text.
    std::string body = in.method + " " + in.path;
    for (const auto& [key, value] : in.fields.all()) body += " " + key + "=" + value;
    // Fields that could not be decoded do not fail the request here: the reply is still a 200, and
    // this word is what tells it apart from a request with no fields.
    if (!in.fieldsReadable)
        body += " unreadable";
    return Reply{200, "text/plain; charset=utf-8", body, {}, {}};
}

// The default piece is larger than any input, so the bytes go in all at once; a small one feeds
// the same bytes in slices of that size.
std::string answer(const std::string& bytes, size_t piece = std::string::npos) {
    return answerConnection(bytes, echo, piece);
}

// The status and body of every reply in `out`, in order ("200 GET /a"); the replies numbered in
// `heads` answer a HEAD, so their length names a body they do not carry.
std::vector<std::string> replies(const std::string& out, std::set<size_t> heads = {}) {
    std::vector<std::string> found;
    size_t at = 0;
    while (at < out.size()) {
        // A reply's head ends at its first blank line, and the body is then measured by
        // Content-Length, so a wrong length throws off the parse of whatever comes next.
        const size_t end = out.find("\r\n\r\n", at);
        // Bytes that do not start a reply are kept as an entry of their own, so a stray or missing
        // byte shows up as a mismatch and is not silently skipped.
        if (end == std::string::npos || out.compare(at, 9, "HTTP/1.1 ") != 0) {
            found.push_back("garbage: " + out.substr(at));
            break;
        }
        const std::string status = out.substr(at + 9, 3);
        const size_t lengthAt = out.find("Content-Length: ", at);
        // The search can run on into a later reply, so a length counts only if found before this
        // head's end. When there is none, npos also fails the test and the length is 0. 16 is the
        // size of "Content-Length: ".
        const size_t length = lengthAt < end ? std::stoul(out.substr(lengthAt + 16)) : 0;
        at = end + 4;
        // An interim reply has no body, but it takes a place in the list, so it shifts the numbers
        // that `heads` refers to.
        if (status == "100") {
            found.push_back("100");
            continue;
        }
        // found.size() is the zero-based number of the reply about to be added.
        const size_t bodySize = heads.count(found.size()) ? 0 : length;
        found.push_back(status + " " + out.substr(at, bodySize));
        at += bodySize;
    }
    return found;
}

const std::string kHost = "Host: pomuta\r\n";

// Each header passed in must bring its own CRLF; the blank line that ends the head is added here.
// Host is there because an HTTP/1.1 request without one is refused.
std::string get(const std::string& target, const std::string& headers = "") {
    return "GET " + target + " HTTP/1.1\r\n" + kHost + headers + "\r\n";
}

std::string post(const std::string& target, const std::string& body) {
    return "POST " + target + " HTTP/1.1\r\n" + kHost +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The chunks go out exactly as given, closing zero chunk included, so a caller can send malformed
// or unfinished ones.
std::string postChunked(const std::string& target, const std::string& chunks) {
    return "POST " + target + " HTTP/1.1\r\n" + kHost + "Transfer-Encoding: chunked\r\n\r\n" +
           chunks;
}

TEST(HttpConnectionTest, PipelinedRequestsAreAnsweredInOrderHoweverTheBytesAreSplit) {
    // The stray blank line at the front is skipped. In /d the chunks "w=" and "4" join into the
    // body "w=4", while the ";ext" extension and the trailer leave no mark on the fields.
    const std::string bytes =
        "\r\n" + get("/a?x=1") + post("/b", "y=2&z=3") + get("/c") +
        postChunked("/d", "2\r\nw=\r\n1;ext\r\n4\r\n0\r\nTrailer: t\r\n\r\n") +
        "HEAD /e HTTP/1.1\r\n" + kHost + "\r\n" +
        "GET /f HTTP/1.0\r\nConnection: keep-alive\r\n\r\n" + get("/g");
    const std::vector<std::string> expected = {"200 GET /a x=1", "200 POST /b y=2 z=3",
                                               "200 GET /c",     "200 POST /d w=4",
                                               "200 ",  // the HEAD: its length, no body
                                               "200 GET /f",     "200 GET /g"};
    const std::string whole = answer(bytes);
    // The HEAD is the fifth request, hence number 4. Without it the parser would take the next
    // reply's first bytes for its body.
    EXPECT_EQ(replies(whole, {4}), expected) << whole;
    // 7 is the size of "HEAD /e", the body echo builds; the next status line follows the blank
    // line at once.
    EXPECT_NE(whole.find("Content-Length: 7\r\n\r\nHTTP/1.1 200"), std::string::npos)
        << "the HEAD's reply names the length of the GET's body and carries none";
    EXPECT_EQ(whole.find("Connection: close"), std::string::npos) << "every one keeps it open";
    // Small pieces cut through line ends, chunk sizes and bodies, and the output must still match
    // the whole run byte for byte.
    for (const size_t piece : {1, 2, 3, 7, 64}) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(answer(bytes, piece), whole);
    }
}

TEST(HttpConnectionTest, TheConnectionEndsWhereTheClientAsksAndAnUnfinishedRequestIsNotAnswered) {
    // The first three end the connection after one reply: by a close option in any letter case,
    // even in a list, or by HTTP/1.0 without keep-alive. The next three stop short: a head without
    // its blank line, a body one byte under its length, chunks without the closing zero chunk.
    const struct {
        std::string bytes;
        std::vector<std::string> replies;
    } cases[] = {
        {get("/a", "Connection: close\r\n") + get("/b"), {"200 GET /a"}},
        {get("/a", "Connection: keep-alive, Close\r\n") + get("/b"), {"200 GET /a"}},
        {"GET /a HTTP/1.0\r\n\r\n" + get("/b"), {"200 GET /a"}},
        {get("/a") + "GET /b HTTP/1.1\r\nHost: pomuta\r\n", {"200 GET /a"}},
        {get("/a") + post("/b", "x=1").substr(0, post("/b", "x=1").size() - 1), {"200 GET /a"}},
        {get("/a") + postChunked("/b", "3\r\nx=1\r\n"), {"200 GET /a"}},
        {"", {}},
        {"\r\n\r\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::string out = answer(c.bytes);
        EXPECT_EQ(replies(out), c.replies) << out;
        // Where the header appears at all, its first and last positions must agree, so it is sent
        // once.
        if (out.find("Connection: close") != std::string::npos) {
            EXPECT_EQ(out.find("Connection: close"), out.rfind("Connection: close"));
        }
    }
}

// Each is refused with this status and text, as its last reply: whatever follows the refusal,
// even a whole request, is never read as one.
TEST(HttpConnectionTest, MalformedOversizedAndAmbiguousRequestsAreRefusedAndEndTheConnection) {
    const std::string after = get("/smuggled");
    const std::string chunked = "Transfer-Encoding: chunked\r\n";
    // Sizes are judged from the announcement alone: hex 4001 is 16385, one byte over the limit,
    // and is refused before any data arrives. A chunk size of 3000 zeros is refused for its length
    // although its value is zero.
    const struct {
        std::string bytes;
        std::string reply;
    } cases[] = {
        {"NOT HTTP\r\n\r\n", "400 bad request"},
        {"GET\r\n\r\n", "400 bad request"},
        {"GET /a\r\n\r\n", "400 bad request"},
        {"GET a HTTP/1.1\r\n" + kHost + "\r\n", "400 bad request"},
        {"GET /a HTTP/1.1 x\r\n" + kHost + "\r\n", "400 bad request"},
        {"GET /a HTTP/1.1\r\r\n" + kHost + "\r\n", "400 bad request"},
        {"GET /a HTTP/1.1\r\nHost: pomuta\rX: y\r\n\r\n", "400 bad request"},
        {"G@T /a HTTP/1.1\r\n" + kHost + "\r\n", "400 bad request"},
        {"GET /a HTTP/1.1\r\n\r\n", "400 bad request"},
        {"GET /a HTTP/1.1\r\n" + kHost + kHost + "\r\n", "400 bad request"},
        {get("/a", "Host: ..\r\n"), "400 bad request"},
        {get("/a", "NoColon\r\n"), "400 bad request"},
        {get("/a", ": empty name\r\n"), "400 bad request"},
        {get("/a", "Bad Name: x\r\n"), "400 bad request"},
        {get("/a", "Content-Length: 1\r\nContent-Length: 2\r\n"), "400 bad request"},
        {get("/a", "Content-Length: 0x1\r\n"), "400 bad request"},
        {get("/a", chunked + "Content-Length: 0\r\n"), "400 bad request"},
        {get("/a", "Transfer-Encoding: chunked, identity\r\n"),
         "501 unsupported transfer encoding"},
        {"GET /a HTTP/1.0\r\n" + chunked + "\r\n0\r\n\r\n", "400 bad request"},
        {"GET /a HTTP/1.2.3\r\n" + kHost + "\r\n", "400 bad request"},
        {"GET /a HTTP/10.0\r\n" + kHost + "\r\n", "505 HTTP version not supported"},
        {get("/a/../../b"), "400 bad request"},
        {get("/a%2"), "400 bad request"},
        {get("/a%%32"), "400 bad request"},
        {get("/a%00"), "400 bad request"},
        {get("http:///a"), "400 bad request"},
        {postChunked("/a", "1x\r\nx\r\n0\r\n\r\n"), "400 bad request"},
        {postChunked("/a", "1\r\nxy\r\n0\r\n\r\n"), "400 bad request"},
        {postChunked("/a", "1\r\nx\r\n0\r\nTrailer\rx: y\r\n\r\n"), "400 bad request"},
        {postChunked("/a", "ffffffffffffffffffffffff\r\n"), "413 request body too large"},
        {postChunked("/a", "4001\r\n"), "413 request body too large"},
        {postChunked("/a", std::string(3000, '0') + "\r\n"), "400 bad request"},
        {get("/a", "Content-Length: 16385\r\n"), "413 request body too large"},
        {get("/" + std::string(8192, 'a')), "414 request URI too long"},
        {get("/a", "X: " + std::string(8192, 'a') + "\r\n"), "400 bad request: header too large"},
    };
    for (const auto& c : cases) {
        // Some cases run to thousands of bytes, so the trace shows only their start.
        SCOPED_TRACE(c.bytes.substr(0, 100));
        for (const size_t piece : {size_t(1), std::string::npos}) {
            const std::string out = answer(c.bytes + after, piece);
            // A list of exactly one entry also proves that the valid request appended after the
            // refused one got no reply.
            EXPECT_EQ(replies(out), std::vector<std::string>{c.reply}) << out;
            EXPECT_NE(out.find("Cache-Control: no-store\r\nConnection: close\r\n"),
                      std::string::npos)
                << out;
        }
    }
}

TEST(HttpConnectionTest, LimitsAreNginxsAndTheLargestRequestsWithinThemAreRead) {
    // 14 is "GET /" (5) plus " HTTP/1.1" (9), so the line is exactly 8192 bytes without its CRLF.
    const std::string line = "GET /" + std::string(8192 - 14, 'a') + " HTTP/1.1";
    ASSERT_EQ(line.size(), 8192u);
    EXPECT_EQ(replies(answer(line + "\r\n" + kHost + "\r\n")),
              std::vector<std::string>{"200 GET /" + std::string(8192 - 14, 'a')});
    const std::string field = "X: " + std::string(8192 - 3, 'a');
    EXPECT_EQ(replies(answer(get("/a", field + "\r\n"))), std::vector<std::string>{"200 GET /a"});
    // Four lines of 8 KiB fill the four buffers nginx gives the headers; one more is too many.
    const std::string four = std::string("X: ") + std::string(8000, 'a') + "\r\n";
    // Each of these lines is 8005 bytes with its CRLF. Three pass and five are refused, though
    // every single line is within the limit for one.
    EXPECT_EQ(replies(answer(get("/a", four + four + four))),
              std::vector<std::string>{"200 GET /a"});
    EXPECT_EQ(replies(answer(get("/a", four + four + four + four + four))),
              std::vector<std::string>{"400 bad request: header too large"});

    // "k=" takes 2 bytes, which makes the body exactly 16384; one more "v" below tips it over.
    const std::string body = "k=" + std::string(16 * 1024 - 2, 'v');
    EXPECT_EQ(replies(answer(post("/a", body))),
              std::vector<std::string>{"200 POST /a k=" + std::string(16 * 1024 - 2, 'v')});
    EXPECT_EQ(replies(answer(post("/a", body + "v"))),
              std::vector<std::string>{"413 request body too large"});
    const std::string half = "k=" + std::string(8 * 1024 - 2, 'v');
    const auto hex = [](size_t n) {
        char text[16];
        std::snprintf(text, sizeof text, "%zx", n);
        return std::string(text);
    };
    // The limit covers the chunks' sum: 8192 + 8192 is just allowed. With no "&" between them, the
    // second "k=" is part of the first field's value.
    EXPECT_EQ(
        replies(answer(postChunked("/a", hex(half.size()) + "\r\n" + half + "\r\n" +
                                             hex(half.size()) + "\r\n" + half + "\r\n0\r\n\r\n"))),
        std::vector<std::string>{"200 POST /a k=" + half.substr(2) + "k=" + half.substr(2)});
    // 8192 + 8193 is 16385, refused at the second size line with none of that chunk's data sent.
    EXPECT_EQ(replies(answer(postChunked("/a", hex(half.size()) + "\r\n" + half + "\r\n" +
                                                   hex(half.size() + 1) + "\r\n"))),
              std::vector<std::string>{"413 request body too large"});
}

TEST(HttpConnectionTest, PathsAreDecodedAndResolvedAsNginxDoes) {
    // Escapes are decoded before dots and slashes are resolved, so "/a%2Fb" gives "/a/b" and
    // "/..%2F" climbs above the root. A bad escape in the query only makes the fields unreadable,
    // whereas one in the path is refused. A "#" cuts the path but stays in a query value.
    const struct {
        std::string target;
        std::string path;
    } cases[] = {
        {"/a/b", "/a/b"},
        {"/a//b", "/a/b"},
        {"/a/./b", "/a/b"},
        {"/a/x/../b", "/a/b"},
        {"/a/b/", "/a/b/"},
        {"/a/b/..", "/a/"},
        {"/..%2F", "unrefused"},
        {"/a%2Fb", "/a/b"},
        {"/%61", "/a"},
        {"/a?x=%zz", "/a unreadable"},
        {"/a#f", "/a"},
        {"/a?x=1#f", "/a x=1#f"},
        {"HTTP://pomuta:80/a", "/a"},
        {"http://pomuta", "/"},
        {"/%E3%81%82", "/\xE3\x81\x82"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const auto found = replies(answer(get(c.target)));
        // This word in the path column is a marker, not a path: its target must get a 400.
        if (c.path == "unrefused") {
            EXPECT_EQ(found, std::vector<std::string>{"400 bad request"});
        } else {
            EXPECT_EQ(found, std::vector<std::string>{"200 GET " + c.path});
        }
    }
}

TEST(HttpConnectionTest, AClientWaitingToSendItsBodyIsToldToGoOn) {
    const std::string head =
        "POST /a HTTP/1.1\r\n" + kHost + "Expect: 100-continue\r\nContent-Length: 3\r\n\r\n";
    // The connection is driven by hand here because the point is what it writes between the head
    // and the body.
    services::HttpConnection connection;
    connection.receive(head);
    // next() has to run before the output is checked: it finds the three body bytes missing and
    // asks for more.
    EXPECT_EQ(connection.next().kind, services::HttpConnection::Step::Kind::NeedMore);
    EXPECT_EQ(connection.output(), "HTTP/1.1 100 Continue\r\n\r\n");
    connection.receive("x=1");
    const auto step = connection.next();
    // An ASSERT, since the request below means something only if the step holds one.
    ASSERT_EQ(step.kind, services::HttpConnection::Step::Kind::Request);
    EXPECT_EQ(step.request.body, "x=1");
    EXPECT_EQ(connection.output(), "HTTP/1.1 100 Continue\r\n\r\n") << "said once";
    // A body already here needs no word to go on.
    EXPECT_EQ(replies(answer(head + "x=1")), std::vector<std::string>{"200 POST /a x=1"});
}

TEST(HttpConnectionTest, AHeadIsAnsweredWithoutABodyEvenWhenRefused) {
    const std::string out = answer("HEAD /a HTTP/1.1\r\n" + kHost + "Transfer-Encoding: x\r\n\r\n");
    // Numbering the reply as a HEAD's makes any body bytes after it show up as a garbage entry.
    EXPECT_EQ(replies(out, {0}), std::vector<std::string>{"501 "});
    EXPECT_EQ(out.substr(out.size() - 4), "\r\n\r\n");
    // The length of "unsupported transfer encoding", the body a GET would get.
    EXPECT_NE(out.find("Content-Length: 29\r\n"), std::string::npos) << out;
}

}  // namespace
