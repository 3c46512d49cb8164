// The content server's contract as one table of requests, each sent to both servers that serve
// it: pomuta-services (the stand-in the tests and the embedded default use) and nginx
// (deploy/nginx, what a maker runs in production). Every row states the reply it must get, and
// the two replies must be the same (status, type, body, the methods a 405 names, what a cache
// may keep, and whether it came compressed), so neither server can drift from the other.
//
// The switches only a test server has (fail, raw, delay, talk count...) are tested in
// services_test.cpp.
#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "content_server_fixture.h"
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

// Content types are compared as whole header values, so the charset part and its spacing must
// match exactly on both servers.
constexpr const char* kText = "text/plain; charset=utf-8";
constexpr const char* kJson = "application/json; charset=utf-8";
// The same values that kBadWeather names. Combined with the five looks they give 35 folders, so
// the packaged table holds 35 count requests.
constexpr int kWeatherKinds[] = {0, 1, 2, 3, 4, 5, 99};

const std::string kBadLook =
    "bad request: chara_type must be given once, a whole number from 1 to 5";
const std::string kBadWeather = "bad request: weather_type must be given once, 0 to 5 or 99";
const std::string kBadNumber =
    "bad request: number must be given once, a whole number from 1 to 999";
const std::string kMalformed = "bad request: malformed parameters";
const std::string kNoSuchPath = "not found: no such path";
const std::string kNoTalk = "not found: talk document";
const std::string kNoTalks = "not found: no talk documents for this look and weather";
const std::string kNoConfig = "not found: configuration document";
const std::string kBadRequest = "bad request";
const std::string kHeaderTooLarge = "bad request: header too large";
const std::string kBodyTooLarge = "request body too large";
const std::string kUriTooLong = "request URI too long";
const std::string kNoSuchEncoding = "unsupported transfer encoding";
const std::string kNoSuchVersion = "HTTP version not supported";
const std::string kNoStore = "no-store";

// JSON of this many bytes or more is gzip-compressed for a client that asks; shorter JSON and
// every text reply go as they are.
constexpr size_t kCompressedFrom = 128;
constexpr const char* kVaries = "Accept-Encoding";

struct Outcome {
    enum class Body { Text, File, Date };
    int status;
    Body kind;
    std::string expected;  // the text, or the file's path in the content folder
    std::string contentType;
    std::string allow;
    std::string cacheControl;
    // Content-Encoding and Vary. Unset: a file of kCompressedFrom bytes or more names
    // Accept-Encoding in Vary and comes gzip-compressed when the exchange offers gzip (every
    // exchange through libcurl does, unless it names its own Accept-Encoding); nothing else is
    // compressed.
    std::optional<std::string> encoding;
    std::optional<std::string> vary;
};

struct Row {
    Exchange exchange;
    Outcome outcome;
};

Exchange get(std::string target) {
    return {"GET", std::move(target), std::nullopt, {}};
}
Exchange head(std::string target) {
    return {"HEAD", std::move(target), std::nullopt, {}};
}
Exchange post(std::string target, std::string body) {
    return {"POST", std::move(target), std::move(body), {}};
}
Exchange postWithoutBody(std::string target) {
    return {"POST", std::move(target), std::nullopt, {}};
}
Exchange send(std::string method, std::string target) {
    return {std::move(method), std::move(target), std::nullopt, {}};
}
// Bytes sent as they are; `method` tells whether the reply has a body.
Exchange raw(std::string method, std::string bytes) {
    return {std::move(method), {}, std::nullopt, {}, std::move(bytes)};
}

// Errors are never kept by a cache.
Outcome text(int status, std::string body) {
    return {
        status, Outcome::Body::Text, std::move(body), kText, {}, status >= 400 ? kNoStore : "", {},
        {}};
}
// A talk count may be kept by a shared cache for a while.
Outcome counted(std::string count) {
    Outcome outcome = text(200, std::move(count));
    outcome.cacheControl = "public, max-age=300";
    return outcome;
}
Outcome file(std::string path) {
    return {200, Outcome::Body::File, std::move(path), kJson, {}, {}, {}, {}};
}
Outcome date() {
    return {200, Outcome::Body::Date, {}, kText, {}, kNoStore, {}, {}};
}
Outcome notAllowed(std::string allow) {
    return {405, Outcome::Body::Text, "method not allowed", kText, std::move(allow), kNoStore, {},
            {}};
}
// A HEAD reply: the headers of the GET, no body.
Outcome headersOnly(Outcome outcome) {
    outcome.kind = Outcome::Body::Text;
    outcome.expected.clear();
    return outcome;
}

// The query is appended as it stands, without escaping, so that rows can send broken or unusual
// forms such as %zz or && to the server.
std::string countTarget(const std::string& query) {
    return std::string(paths::kTalkCount) + "?" + query;
}
std::string countTarget(int look, int weather) {
    return countTarget("chara_type=" + std::to_string(look) +
                       "&weather_type=" + std::to_string(weather));
}
// talkBody(1, 0, 2) gives "chara_type=1&weather_type=0&number=2", and talkFile(1, 0, 2) gives
// "talk/1/0/2.json", the document that request must return.
std::string talkBody(int look, int weather, int number) {
    return "chara_type=" + std::to_string(look) + "&weather_type=" + std::to_string(weather) +
           "&number=" + std::to_string(number);
}
std::string talkFile(int look, int weather, int number) {
    return "talk/" + std::to_string(look) + "/" + std::to_string(weather) + "/" +
           std::to_string(number) + ".json";
}
std::string secondFile(int number) {
    return "wanko/" + std::to_string(number) + ".json";
}

// Counted here from the folder itself: 1, 2, ... up to the first number without a file.
int documentsIn(const fs::path& content, const std::function<std::string(int)>& name) {
    // `count` is the last number found, so the next probe is count + 1: with 1, 2 and 4 present
    // the loop stops at 3 and returns 2, and without a file 1 it returns 0. is_regular_file
    // follows links but is false for folders and pipes, which therefore end the count too.
    int count = 0;
    while (fs::is_regular_file(content / name(count + 1))) ++count;
    return count;
}

std::string describe(const Exchange& e) {
    if (e.raw)
        return "raw " + e.raw->substr(0, 120);
    std::string text = e.method + " " + e.target;
    if (e.body)
        text += " [" + *e.body + "]";
    else if (e.method == "POST")
        text += " (no body)";
    return text;
}

// "YYYY-MM-DD HH:MM:SS" in UTC, within a few seconds of now.
bool isServerDateNow(const std::string& body) {
    // The pattern must match the whole body, so a trailing newline or a one-digit month fails
    // here; strptime alone would let both pass. strptime then refuses fields that have the right
    // shape but not the range, such as month 13.
    if (!std::regex_match(body, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
        return false;
    std::tm utc{};
    if (!strptime(body.c_str(), "%Y-%m-%d %H:%M:%S", &utc))
        return false;
    // timegm reads the fields as UTC. mktime would take them as local time and be hours off on a
    // machine in another zone.
    const std::time_t served = timegm(&utc);
    // The gap may go either way: a date served as 12:00:00 passes at 12:00:05 and fails at
    // 12:00:06.
    return std::abs(std::difftime(std::time(nullptr), served)) <= 5;
}

bool offersGzip(const Exchange& e) {
    if (e.raw)
        return false;
    return std::none_of(e.headers.begin(), e.headers.end(), [](const std::string& header) {
        return header.size() >= 16 && strncasecmp(header.c_str(), "Accept-Encoding:", 16) == 0;
    });
}

void expectOutcome(const Answer& answer, const Outcome& outcome, const fs::path& content,
                   const Exchange& exchange) {
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.status, outcome.status);
    EXPECT_EQ(answer.contentType, outcome.contentType);
    EXPECT_EQ(answer.allow, outcome.allow);
    EXPECT_EQ(answer.cacheControl, outcome.cacheControl);
    const bool compressible = outcome.kind == Outcome::Body::File &&
                              readWholeFile(content / outcome.expected).size() >= kCompressedFrom;
    EXPECT_EQ(answer.vary, outcome.vary.value_or(compressible ? kVaries : ""));
    EXPECT_EQ(answer.contentEncoding,
              outcome.encoding.value_or(compressible && offersGzip(exchange) ? "gzip" : ""));
    switch (outcome.kind) {
        case Outcome::Body::Text:
            EXPECT_EQ(answer.body, outcome.expected);
            break;
        case Outcome::Body::File: {
            const std::string expected = readWholeFile(content / outcome.expected);
            ASSERT_FALSE(expected.empty()) << "the table names a file that is not there";
            EXPECT_EQ(answer.body, expected);
            break;
        }
        case Outcome::Body::Date:
            EXPECT_TRUE(isServerDateNow(answer.body)) << answer.body;
            break;
    }
}

// Sends every row to both servers on `content` and checks both replies.
void runTable(const fs::path& content, const std::vector<Row>& rows) {
    services::Server::Options options;
    options.content = content;
    services::Server embedded(options);
    embedded.setLogSink([](const std::string&) {});
    ASSERT_TRUE(embedded.start());
    NginxServer nginx(content);
    ASSERT_TRUE(nginx.start()) << nginx.error();

    for (const Row& row : rows) {
        SCOPED_TRACE(describe(row.exchange));
        const Answer ours = fetch(embedded.baseUrl(), row.exchange);
        const Answer production = fetch(nginx.baseUrl(), row.exchange);
        {
            SCOPED_TRACE("pomuta-services");
            expectOutcome(ours, row.outcome, content, row.exchange);
        }
        {
            SCOPED_TRACE("nginx");
            expectOutcome(production, row.outcome, content, row.exchange);
        }
        EXPECT_EQ(ours.status, production.status);
        EXPECT_EQ(ours.contentType, production.contentType);
        EXPECT_EQ(ours.contentEncoding, production.contentEncoding);
        EXPECT_EQ(ours.vary, production.vary);
        EXPECT_EQ(ours.allow, production.allow);
        EXPECT_EQ(ours.cacheControl, production.cacheControl);
        // The date is each server's own clock; both were checked against this one above.
        if (row.outcome.kind != Outcome::Body::Date) {
            EXPECT_EQ(ours.body, production.body);
        }
    }
    EXPECT_EQ(nginx.stop(), 0) << "nginx stops cleanly on SIGTERM";
}

// Every document of the packaged content, and one past the last of each kind.
std::vector<Row> packagedDocumentRows(const fs::path& content) {
    std::vector<Row> rows;
    for (int look = 1; look <= 5; ++look) {
        for (int weather : kWeatherKinds) {
            const int count =
                documentsIn(content, [&](int n) { return talkFile(look, weather, n); });
            rows.push_back({get(countTarget(look, weather)), counted(std::to_string(count))});
            for (int number = 1; number <= count; ++number)
                rows.push_back({post(paths::kTalkSelect, talkBody(look, weather, number)),
                                file(talkFile(look, weather, number))});
            rows.push_back(
                {post(paths::kTalkSelect, talkBody(look, weather, count + 1)), text(404, kNoTalk)});
        }
    }
    const int second = documentsIn(content, secondFile);
    for (int number = 1; number <= second; ++number)
        rows.push_back({post(paths::kTalkSelectSecond, "number=" + std::to_string(number)),
                        file(secondFile(number))});
    rows.push_back({post(paths::kTalkSelectSecond, "number=" + std::to_string(second + 1)),
                    text(404, kNoTalk)});
    return rows;
}

std::vector<Row> packagedRequestRows(const fs::path& content) {
    const std::string count =
        std::to_string(documentsIn(content, [](int n) { return talkFile(1, 0, n); }));
    const std::string select = paths::kTalkSelect;
    const std::string second = paths::kTalkSelectSecond;
    return {
        // The date page answers GET and HEAD, whatever the query.
        {get(paths::kDate), date()},
        {get(std::string(paths::kDate) + "?x=%zz&y"), date()},
        {head(paths::kDate), headersOnly(date())},
        {post(paths::kDate, ""), notAllowed("GET, HEAD")},
        {send("PUT", paths::kDate), notAllowed("GET, HEAD")},
        {send("DELETE", paths::kDate), notAllowed("GET, HEAD")},
        {send("OPTIONS", paths::kDate), notAllowed("GET, HEAD")},

        // The configuration: a POST, with an empty body, none at all, or one it ignores.
        {post(paths::kConfig, ""), file("config.json")},
        {postWithoutBody(paths::kConfig), file("config.json")},
        {post(paths::kConfig, "x=%zz"), file("config.json")},
        {get(paths::kConfig), notAllowed("POST")},
        {head(paths::kConfig), headersOnly(notAllowed("POST"))},
        {send("PATCH", paths::kConfig), notAllowed("POST")},

        // The talk count: both parameters once, in range, decimal digits only.
        {head(countTarget(1, 0)), headersOnly(counted(""))},
        {post(countTarget(1, 0), ""), notAllowed("GET, HEAD")},
        {get(paths::kTalkCount), text(400, kBadLook)},
        {get(countTarget("weather_type=0")), text(400, kBadLook)},
        {get(countTarget("chara_type=1")), text(400, kBadWeather)},
        {get(countTarget("chara_type=abc&weather_type=0")), text(400, kBadLook)},
        {get(countTarget("chara_type=0&weather_type=0")), text(400, kBadLook)},
        {get(countTarget("chara_type=6&weather_type=0")), text(400, kBadLook)},
        {get(countTarget("chara_type=-1&weather_type=0")), text(400, kBadLook)},
        {get(countTarget("chara_type=%2B1&weather_type=0")), text(400, kBadLook)},
        {get(countTarget("chara_type=+1&weather_type=0")), text(400, kBadLook)},
        {get(countTarget("chara_type=1.0&weather_type=0")), text(400, kBadLook)},
        {get(countTarget("chara_type=%201&weather_type=0")), text(400, kBadLook)},
        {get(countTarget("chara_type=&weather_type=0")), text(400, kBadLook)},
        {get(countTarget("chara_type&weather_type=0")), text(400, kBadLook)},
        {get(countTarget("chara_type=99999999999&weather_type=0")), text(400, kBadLook)},
        {get(countTarget("chara_type=0000000001&weather_type=0")), text(400, kBadLook)},
        {get(countTarget("chara_type=1&chara_type=2&weather_type=0")), text(400, kBadLook)},
        {get(countTarget("chara_type=1&chara_type=1&weather_type=0")), text(400, kBadLook)},
        {get(countTarget("chara_type=1&weather_type=6")), text(400, kBadWeather)},
        {get(countTarget("chara_type=1&weather_type=98")), text(400, kBadWeather)},
        {get(countTarget("chara_type=1&weather_type=100")), text(400, kBadWeather)},
        {get(countTarget("chara_type=1&weather_type=%zz")), text(400, kMalformed)},
        {get(countTarget("chara_type=1&weather_type=0%")), text(400, kMalformed)},
        {get(countTarget("chara_type=%E3%81%82&weather_type=0")), text(400, kBadLook)},
        // Forms that name the same whole numbers are the same request.
        {get(countTarget("chara_type=01&weather_type=00")), counted(count)},
        {get(countTarget("%63hara_type=1&weather_type=0")), counted(count)},
        {get(countTarget("&&chara_type=1&&weather_type=0&&")), counted(count)},
        {get(countTarget("weather_type=0&chara_type=1&other=%41")), counted(count)},

        // The talk documents: a form body, checked the same way; the query counts too.
        {get(select), notAllowed("POST")},
        {head(select), headersOnly(notAllowed("POST"))},
        {postWithoutBody(select), text(400, kBadLook)},
        {post(select, ""), text(400, kBadLook)},
        {post(select, "chara_type=1&weather_type=0"), text(400, kBadNumber)},
        {post(select, "chara_type=1&weather_type=0&number=0"), text(400, kBadNumber)},
        {post(select, "chara_type=1&weather_type=0&number=1000"), text(400, kBadNumber)},
        {post(select, "chara_type=1&weather_type=0&number=one"), text(400, kBadNumber)},
        {post(select, "chara_type=1&weather_type=0&number=1;x=2"), text(400, kBadNumber)},
        {post(select, "chara_type=9&weather_type=0&number=1"), text(400, kBadLook)},
        {post(select, "chara_type=1&weather_type=7&number=1"), text(400, kBadWeather)},
        {post(select, "chara_type=1&weather_type=0&number=1&number=2"), text(400, kBadNumber)},
        {post(select, "chara_type=1&weather_type=0&number=1%"), text(400, kMalformed)},
        {post(select, "chara_type=1&weather_type=0&number=\xE3\x81\x82"), text(400, kBadNumber)},
        {post(select, "chara_type=1&weather_type=0&number=001"), file(talkFile(1, 0, 1))},
        {post(select, "number=2&weather_type=99&chara_type=5"), file(talkFile(5, 99, 2))},
        {post(select + "?chara_type=2&weather_type=3", "number=1"), file(talkFile(2, 3, 1))},
        {post(select + "?number=1", "chara_type=1&weather_type=0&number=2"), text(400, kBadNumber)},
        {post(select + "?number=%zz", "chara_type=1&weather_type=0&number=1"),
         text(400, kMalformed)},

        {get(second), notAllowed("POST")},
        {post(second, ""), text(400, kBadNumber)},
        {post(second, "number=0"), text(400, kBadNumber)},
        {post(second, "number=-3"), text(400, kBadNumber)},
        {post(second, "number=x1"), text(400, kBadNumber)},
        {post(second, "%6Eumber=1"), file(secondFile(1))},

        // Anything else is no page of ours.
        {get("/"), text(404, kNoSuchPath)},
        {get("/pomuta/no_such_page.php"), text(404, kNoSuchPath)},
        {post("/pomuta/talk/", ""), text(404, kNoSuchPath)},
        {get(std::string(paths::kTalkCount) + "/"), text(404, kNoSuchPath)},
        {get("/pomuta/talk/TALK_MAX.PHP?chara_type=1&weather_type=0"), text(404, kNoSuchPath)},
        {get("/config.json"), text(404, kNoSuchPath)},
        {get("/talk/1/0/1.json"), text(404, kNoSuchPath)},
    };
}

TEST(ContentServerContractTest, PackagedContentIsServedAlikeByBothServers) {
    const fs::path content = services::Server::defaultContentFolder();
    std::vector<Row> rows = packagedRequestRows(content);
    // The loop keeps the returned vector alive until it ends, so its rows can be moved out.
    // Joining both sets into one table means each server starts only once.
    for (Row& row : packagedDocumentRows(content)) rows.push_back(std::move(row));
    runTable(content, rows);
}

// What nginx refuses before its handler runs: malformed, oversized or smuggling-shaped requests,
// encodings and versions it does not read, and the methods it turns away itself (TRACE and
// CONNECT, which its handler then answers as any method a path does not take). Every refusal is
// plain text that no cache keeps, and pomuta-services refuses the same requests the same way, so
// a request that reads as two to one of them (or as none) reads the same to the other.
TEST(ContentServerContractTest, RequestsRefusedBeforeTheHandlerAreRefusedAlikeInPlainText) {
    const std::string datePath = paths::kDate;
    const std::string second = paths::kTalkSelectSecond;
    const std::string host = "Host: pomuta\r\n";
    const auto request = [&](const std::string& method, const std::string& target,
                             const std::string& headers = "", const std::string& body = "",
                             const std::string& version = "HTTP/1.1") {
        return raw(method,
                   method + " " + target + " " + version + "\r\n" + host + headers + "\r\n" + body);
    };
    const std::string chunked = "Transfer-Encoding: chunked\r\n";
    const std::string bigChunk = "5000\r\n" + std::string(0x5000, 'a') + "\r\n0\r\n\r\n";
    const std::vector<Row> rows = {
        {request("TRACE", datePath), notAllowed("GET, HEAD")},
        {request("TRACE", second), notAllowed("POST")},
        {request("TRACE", "/nothing"), text(404, kNoSuchPath)},
        {request("CONNECT", datePath), notAllowed("GET, HEAD")},

        // Chunked is the one transfer encoding, on HTTP/1.1 only and never beside a length.
        {request("GET", datePath, "Transfer-Encoding: gzip\r\n"), text(501, kNoSuchEncoding)},
        {request("POST", second, "Transfer-Encoding: gzip, chunked\r\n"),
         text(501, kNoSuchEncoding)},
        {request("GET", datePath, "Transfer-Encoding: \r\n"), text(501, kNoSuchEncoding)},
        {request("HEAD", datePath, "Transfer-Encoding: identity\r\n"),
         headersOnly(text(501, kNoSuchEncoding))},
        {request("POST", second, chunked + "Content-Length: 8\r\n", "8\r\nnumber=1\r\n0\r\n\r\n"),
         text(400, kBadRequest)},
        {request("POST", second, "Content-Length: 8\r\n" + chunked, "number=1"),
         text(400, kBadRequest)},
        {request("POST", second, chunked + chunked, "8\r\nnumber=1\r\n0\r\n\r\n"),
         text(400, kBadRequest)},
        {request("POST", second, chunked, "8\r\nnumber=1\r\n0\r\n\r\n", "HTTP/1.0"),
         text(400, kBadRequest)},
        {request("POST", second, chunked, "3;x=y\r\nnum\r\n5\r\nber=1\r\n0\r\nX-Sum: 1\r\n\r\n"),
         file(secondFile(1))},
        {request("POST", second, chunked, "8\nnumber=1\n0\n\n"), file(secondFile(1))},
        {request("POST", second, chunked, "3\r\nnumber=1\r\n0\r\n\r\n"), text(400, kBadRequest)},
        {request("POST", second, chunked, "zz\r\nnumber=1\r\n0\r\n\r\n"), text(400, kBadRequest)},
        {request("POST", second, chunked, bigChunk), text(413, kBodyTooLarge)},
        {request("GET", datePath, chunked, "0\r\n\r\n"), date()},

        // One length, in digits.
        {request("POST", second, "Content-Length: 8\r\nContent-Length: 8\r\n", "number=1"),
         text(400, kBadRequest)},
        {request("POST", second, "Content-Length: 8x\r\n", "number=1"), text(400, kBadRequest)},
        {request("POST", second, "Content-Length: -8\r\n", "number=1"), text(400, kBadRequest)},
        {request("POST", second, "Content-Length: \r\n", "number=1"), text(400, kBadRequest)},
        {request("POST", second, "Content-Length: 99999999999999999999999\r\n", "number=1"),
         text(400, kBadRequest)},
        {request("POST", second, "Content-Length : 8\r\n", "number=1"), text(400, kBadRequest)},
        {request("POST", second, "Content-Length: 08\r\n", "number=1"), file(secondFile(1))},
        {request("POST", second, "Content-Length: 16385\r\n"), text(413, kBodyTooLarge)},
        {request("POST", second, "Content-Length: 16384\r\n",
                 "number=1&" + std::string(16384 - 9, 'a')),
         file(secondFile(1))},
        {post(second, "number=1&pad=" + std::string(17 * 1024, 'a')), text(413, kBodyTooLarge)},

        // One host; HTTP/1.0 may leave it out.
        {raw("GET", "GET " + datePath + " HTTP/1.1\r\n\r\n"), text(400, kBadRequest)},
        {request("GET", datePath, "Host: other\r\n"), text(400, kBadRequest)},
        {raw("GET", "GET " + datePath + " HTTP/1.1\r\nHost: \r\n\r\n"), text(400, kBadRequest)},
        {raw("GET", "GET " + datePath + " HTTP/1.1\r\nHost: a/b\r\n\r\n"), text(400, kBadRequest)},
        {raw("GET", "GET " + datePath + " HTTP/1.0\r\n\r\n"), date()},

        // The request line and the header lines.
        {raw("GET", "NOT HTTP AT ALL\r\n\r\n"), text(400, kBadRequest)},
        {request("get", datePath), text(400, kBadRequest)},
        {request("GET", datePath, "", "", "HTTP/2.0"), text(505, kNoSuchVersion)},
        {request("GET", datePath, "", "", "HTTP/1.1x"), text(400, kBadRequest)},
        {request("GET", datePath, "", "", "HTTP/0.9"), text(400, kBadRequest)},
        {request("GET", datePath, " folded\r\n"), text(400, kBadRequest)},
        {request("GET", datePath, std::string("X-Nul: a\0b\r\n", 12)), text(400, kBadRequest)},
        {request("GET", datePath + "?x=\x01"), text(400, kBadRequest)},
        {request("GET", "/pomuta/da%zzte.php"), text(400, kBadRequest)},
        {request("GET", "/pomuta/date%00.php"), text(400, kBadRequest)},
        {request("GET", "/pomuta/date%2Ephp"), date()},
        {request("GET", "/pomuta//x/../date.php"), date()},
        {request("GET", "http://pomuta" + datePath), date()},
        {raw("GET", "\r\nGET " + datePath + "  HTTP/1.1\r\n" + host + "\r\n"), date()},
        {get("/../pomuta/date.php"), text(400, kBadRequest)},

        // Sizes: the request line and each header line within 8 KiB, all the headers within 32.
        {get(datePath + "?" + std::string(9000, 'a')), text(414, kUriTooLong)},
        {{"GET", datePath, std::nullopt, {"X-Padding: " + std::string(9000, 'a')}},
         text(400, kHeaderTooLarge)},
        {{"GET", datePath, std::nullopt,
          std::vector<std::string>(5, "X-A: " + std::string(7000, 'a'))},
         text(400, kHeaderTooLarge)},
        {{"GET", datePath, std::nullopt,
          std::vector<std::string>(4, "X-A: " + std::string(7000, 'a'))},
         date()},
    };
    runTable(services::Server::defaultContentFolder(), rows);
}

// A folder with gaps and with files beside it that no request may reach.
class SparseContent {
  public:
    SparseContent() : dir_("pomuta-contract") {
        base_ = dir_.path();
        content_ = base_ / "content";
        write(base_ / "secret.json", "{\"talk\":[[1,\"SECRET\",0]]}");
        write(base_ / "1.json", "{\"talk\":[[1,\"SECRET\",0]]}");
        write(base_ / "talk" / "1" / "0" / "1.json", "{\"talk\":[[1,\"SECRET\",0]]}");
        write(content_ / "talk" / "1" / "0" / "1.json",
              "{\"talk\":[[1,\"FIRSTDOC\",0],[9,\"\",0]]}");
        write(content_ / "talk" / "1" / "0" / "2.json", "{\"talk\":[[1,\"two\",0],[9,\"\",0]]}");
        // After a gap: not counted, yet served when asked for by number.
        write(content_ / "talk" / "1" / "0" / "4.json", "{\"talk\":[[1,\"four\",0],[9,\"\",0]]}");
        // A folder where a document would be is no document.
        fs::create_directories(content_ / "talk" / "1" / "0" / "5.json");
        fs::create_directories(content_ / "talk" / "3" / "0" / "1.json");
        // A link is followed; a pipe would block whoever reads it, so it is no document either.
        fs::create_directories(content_ / "talk" / "2" / "1");
        fs::create_symlink("../../1/0/2.json", content_ / "talk" / "2" / "1" / "1.json");
        fs::create_directories(content_ / "talk" / "2" / "2");
        ::mkfifo((content_ / "talk" / "2" / "2" / "1.json").c_str(), 0644);
        // Bytes that are not UTF-8 are sent as they are.
        write(content_ / "talk" / "4" / "0" / "1.json",
              std::string("{\"talk\":[[1,\"\xff\x00\xc3\x28\xed\xa0\x80\",0]]}", 26));
    }

    const fs::path& content() const { return content_; }

  private:
    // Creates the parent folders first, because ofstream does not create them and would write
    // nothing.
    static void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    // Holds the tree on disk; base_ and content_ are just paths into it. A SparseContent must
    // therefore outlive the servers that read from it.
    engine::testing::TempDirectory dir_;
    fs::path base_;
    fs::path content_;
};

TEST(ContentServerContractTest, MissingContentAnswers404AndNothingOutsideTheFolderIsReached) {
    const SparseContent sparse;
    const std::string select = paths::kTalkSelect;
    const std::string second = paths::kTalkSelectSecond;
    const std::vector<Row> rows = {
        {post(paths::kConfig, ""), text(404, kNoConfig)},
        {get(countTarget(1, 0)), counted("2")},
        {post(select, talkBody(1, 0, 1)), file(talkFile(1, 0, 1))},
        {post(select, talkBody(1, 0, 3)), text(404, kNoTalk)},
        {post(select, talkBody(1, 0, 4)), file(talkFile(1, 0, 4))},
        {post(select, talkBody(1, 0, 5)), text(404, kNoTalk)},
        {get(countTarget(3, 0)), text(404, kNoTalks)},
        {get(countTarget(2, 0)), text(404, kNoTalks)},
        {post(select, talkBody(2, 0, 1)), text(404, kNoTalk)},
        {get(countTarget(2, 1)), counted("1")},
        {post(select, talkBody(2, 1, 1)), file(talkFile(1, 0, 2))},
        {get(countTarget(2, 2)), text(404, kNoTalks)},
        {post(select, talkBody(2, 2, 1)), text(404, kNoTalk)},
        {post(second, "number=1"), text(404, kNoTalk)},
        {get(countTarget(4, 0)), counted("1")},
        {post(select, talkBody(4, 0, 1)), file(talkFile(4, 0, 1))},

        // The app's wording and any other that means the same get the same reply; a parameter in
        // the query beside the app's body is read as well.
        {get(countTarget("weather_type=0&chara_type=1")), counted("2")},
        {get(countTarget("chara_type=01&weather_type=0")), counted("2")},
        {get(countTarget("chara_type=1&weather_type=0&")), counted("2")},
        {get(countTarget("chara_type=1&weather_type=0&chara_type=1")), text(400, kBadLook)},
        {post(select, "number=1&weather_type=0&chara_type=1"), file(talkFile(1, 0, 1))},
        {post(select, "chara_type=1&weather_type=0&number=1&"), file(talkFile(1, 0, 1))},
        {post(select + "?number=2", talkBody(1, 0, 1)), text(400, kBadNumber)},
        {post(select + "?chara_type=9", talkBody(1, 0, 1)), text(400, kBadLook)},
        {post(select + "?x=1", talkBody(1, 0, 2)), file(talkFile(1, 0, 2))},

        // Whatever the path or the parameters say, only files named by checked numbers are read.
        {post(select, "chara_type=1&weather_type=0&number=../../../secret"), text(400, kBadNumber)},
        {post(select, "chara_type=1&weather_type=0&number=..%2F..%2F..%2Fsecret"),
         text(400, kBadNumber)},
        {post(select, "chara_type=1/../..&weather_type=0&number=1"), text(400, kBadLook)},
        {post(select, "chara_type=..&weather_type=..&number=1"), text(400, kBadLook)},
        {post(select, "chara_type=1&weather_type=0%2F..%2F..%2F..&number=1"),
         text(400, kBadWeather)},
        {post(select, "chara_type=1&weather_type=0&number=1%00"), text(400, kBadNumber)},
        {post(second, "number=../../secret"), text(400, kBadNumber)},
        {post(second, "number=%2E%2E%2F1"), text(400, kBadNumber)},
        {get(countTarget("chara_type=..&weather_type=..")), text(400, kBadLook)},
        {get("/secret.json"), text(404, kNoSuchPath)},
        {get("/1.json"), text(404, kNoSuchPath)},
        {get("/talk/1/0/1.json"), text(404, kNoSuchPath)},
        {get("/pomuta/talk/..%2Fsecret.json"), text(404, kNoSuchPath)},
        {get("/pomuta/../secret.json"), text(404, kNoSuchPath)},
    };
    runTable(sparse.content(), rows);
}

// A path that climbs above the root is refused by both: nginx's own URI parser answers 400 before
// any handler runs, and pomuta-services resolves a path the same way (the exact replies are rows
// of RepeatedSlashesAndDotSegmentsAreResolvedAlike).
TEST(ContentServerContractTest, PathsAboveTheRootAreRefusedByBoth) {
    // Declared before the servers, so it is destroyed after them. runTable does not fit here,
    // since it demands the same status and body from both.
    const SparseContent sparse;
    services::Server::Options options;
    options.content = sparse.content();
    services::Server embedded(options);
    embedded.setLogSink([](const std::string&) {});
    ASSERT_TRUE(embedded.start());
    NginxServer nginx(sparse.content());
    ASSERT_TRUE(nginx.start()) << nginx.error();
    // Each target climbs further than its own depth, some only once decoded: /pomuta/talk/ is two
    // folders deep and is followed by three ..%2F steps.
    for (const std::string target :
         {"/../secret.json", "/../1.json", "/pomuta/../../secret.json",
          "/pomuta/talk/..%2F..%2F..%2Fsecret.json", "/%2E%2E/talk/1/0/1.json"}) {
        for (const std::string& base : {embedded.baseUrl(), nginx.baseUrl()}) {
            // The base URL in the trace tells which of the two servers failed.
            SCOPED_TRACE(base + target);
            const Answer answer = fetch(base, get(target));
            ASSERT_TRUE(answer.ok) << answer.error;
            EXPECT_TRUE(answer.status == 400 || answer.status == 404) << answer.status;
            EXPECT_EQ(answer.contentType, kText);
            // Only the files outside the content folder contain this word, so finding it would
            // mean that one of them was read.
            EXPECT_EQ(answer.body.find("SECRET"), std::string::npos);
        }
    }
}

// A form body is read up to 16 KiB on both, and one byte more is refused with the same plain text
// whether its length comes first or it turns out longer as it arrives.
TEST(ContentServerContractTest, FormBodiesUpTo16KiBAreReadAndLongerOnesRefusedAlike) {
    const std::string second = paths::kTalkSelectSecond;
    const auto padded = [](size_t size) {
        const std::string start = "number=1&pad=";
        return start + std::string(size - start.size(), 'a');
    };
    const std::vector<Row> rows = {
        {post(second, padded(8 * 1024)), file(secondFile(1))},
        {post(second, padded(8 * 1024 + 1)), file(secondFile(1))},
        {post(second, padded(12 * 1024)), file(secondFile(1))},
        {post(second, padded(16 * 1024)), file(secondFile(1))},
        {post(second, padded(16 * 1024 + 1)), text(413, kBodyTooLarge)},
        {post(paths::kConfig, padded(16 * 1024 + 1)), text(413, kBodyTooLarge)},
        {post(paths::kTalkSelect, "chara_type=1&weather_type=0&" + padded(15 * 1024)),
         file(talkFile(1, 0, 1))},
    };
    runTable(services::Server::defaultContentFolder(), rows);
}

// Every reply is whole: a Range, on any path, changes nothing.
TEST(ContentServerContractTest, RangeHeadersAreIgnoredAndTheWholeReplySent) {
    const fs::path content = services::Server::defaultContentFolder();
    const std::string count =
        std::to_string(documentsIn(content, [](int n) { return talkFile(1, 0, n); }));
    const auto ranged = [](Exchange e, std::vector<std::string> headers) {
        e.headers = std::move(headers);
        return e;
    };
    const std::vector<std::string> firstBytes = {"Range: bytes=0-5"};
    const std::vector<Row> rows = {
        {ranged(post(paths::kConfig, ""), firstBytes), file("config.json")},
        {ranged(postWithoutBody(paths::kConfig), {"Range: bytes=-3"}), file("config.json")},
        {ranged(post(paths::kConfig, ""), {"Range: bytes=0-5", "If-Range: \"x\""}),
         file("config.json")},
        {ranged(post(paths::kConfig, ""), {"Range: bytes=0-1,4-5"}), file("config.json")},
        {ranged(post(paths::kConfig, ""), {"Range: bytes=999999-"}), file("config.json")},
        {ranged(post(paths::kTalkSelect, talkBody(1, 0, 1)), firstBytes), file(talkFile(1, 0, 1))},
        {ranged(post(paths::kTalkSelectSecond, "number=1"), firstBytes), file(secondFile(1))},
        {ranged(get(countTarget(1, 0)), {"Range: bytes=0-0"}), counted(count)},
        {ranged(get(paths::kDate), firstBytes), date()},
        {ranged(post(paths::kTalkSelectSecond, "number=0"), firstBytes), text(400, kBadNumber)},
    };
    runTable(content, rows);
}

// A method a path does not take is 405 naming the ones it does, whatever the method: one nobody
// defined, a known one, or one nginx turns away itself; off the paths it is 404.
TEST(ContentServerContractTest, AnyMethodAPathDoesNotTakeIs405WithAllow) {
    const std::string count = countTarget(1, 0);
    const std::vector<Row> rows = {
        {send("FOO", paths::kDate), notAllowed("GET, HEAD")},
        {send("FOO", paths::kConfig), notAllowed("POST")},
        {send("FOO", count), notAllowed("GET, HEAD")},
        {send("FOO", paths::kTalkSelect), notAllowed("POST")},
        {{"FOO", paths::kTalkSelectSecond, "number=1"}, notAllowed("POST")},
        {send("FOO", "/nothing"), text(404, kNoSuchPath)},
        {send("TRACE", paths::kDate), notAllowed("GET, HEAD")},
        {send("TRACE", paths::kConfig), notAllowed("POST")},
        {send("PATCH", paths::kConfig), notAllowed("POST")},
        {send("PROPFIND", count), notAllowed("GET, HEAD")},
        {send("M-SEARCH", paths::kDate), notAllowed("GET, HEAD")},
        {send("X_Y", paths::kTalkSelectSecond), notAllowed("POST")},
        {send("GETS", paths::kDate), notAllowed("GET, HEAD")},
    };
    runTable(services::Server::defaultContentFolder(), rows);
}

// Repeated slashes and "." and ".." segments, sent as they are or percent-encoded, are resolved
// before the path is chosen, so such a path reaches the page it names; one that climbs above the
// root is refused.
TEST(ContentServerContractTest, RepeatedSlashesAndDotSegmentsAreResolvedAlike) {
    const fs::path content = services::Server::defaultContentFolder();
    const std::string count =
        std::to_string(documentsIn(content, [](int n) { return talkFile(1, 0, n); }));
    const std::string query = "?chara_type=1&weather_type=0";
    const std::vector<Row> rows = {
        {get("//pomuta/talk//talk_max.php" + query), counted(count)},
        {get("/pomuta///talk/talk_max.php" + query), counted(count)},
        {get("/pomuta/talk/../date.php"), date()},
        {get("/pomuta/./date.php"), date()},
        {get("/pomuta/talk/%2E%2E/date.php"), date()},
        {get("/pomuta/talk/..%2Fdate.php"), date()},
        {get("/pomuta/talk/x/y/../../talk_max.php" + query), counted(count)},
        {post("/pomuta//talk/./talk_file_select2.php", "number=1"), file(secondFile(1))},
        {post("/pomuta/x/../config_android_v106.php", ""), file("config.json")},
        {get("/pomuta/date.php/"), text(404, kNoSuchPath)},
        {get("/pomuta/date.php/."), text(404, kNoSuchPath)},
        {get("/pomuta/date.php/x/.."), text(404, kNoSuchPath)},
        {get("/pomuta/talk/.."), text(404, kNoSuchPath)},
        {get("/pomuta/../../date.php"), text(400, kBadRequest)},
        {get("//../pomuta/date.php"), text(400, kBadRequest)},
    };
    runTable(content, rows);

    const SparseContent sparse;
    std::vector<Row> aboveTheRoot;
    for (const std::string target :
         {"/../secret.json", "/../1.json", "/pomuta/../../secret.json",
          "/pomuta/talk/..%2F..%2F..%2Fsecret.json", "/%2E%2E/talk/1/0/1.json"})
        aboveTheRoot.push_back({get(target), text(400, kBadRequest)});
    runTable(sparse.content(), aboveTheRoot);
}

// One compression policy: JSON of kCompressedFrom bytes or more, with status 200 or 404, to an
// HTTP/1.1 client whose Accept-Encoding names gzip with a weight above zero; Vary on every reply
// that could have been compressed, whoever asked. Text is never compressed.
TEST(ContentServerContractTest, JsonFrom128BytesIsGzippedForClientsThatAskAndNothingElse) {
    const fs::path packaged = services::Server::defaultContentFolder();
    ASSERT_GE(readWholeFile(packaged / "config.json").size(), kCompressedFrom);
    const auto asking = [](Exchange e, std::vector<std::string> headers) {
        e.headers = std::move(headers);
        return e;
    };
    const auto compressed = [](Outcome o, bool gzip) {
        o.encoding = gzip ? "gzip" : "";
        o.vary = kVaries;
        return o;
    };
    const Exchange config = post(paths::kConfig, "");
    const Outcome whole = file("config.json");
    const std::string datePath = paths::kDate;
    const std::vector<Row> packagedRows = {
        {config, compressed(whole, true)},
        {asking(config, {"Accept-Encoding: gzip"}), compressed(whole, true)},
        {asking(config, {"Accept-Encoding: GZip"}), compressed(whole, true)},
        {asking(config, {"Accept-Encoding: deflate, gzip;q=0.5"}), compressed(whole, true)},
        {asking(config, {"Accept-Encoding: br,gzip"}), compressed(whole, true)},
        {asking(config, {"Accept-Encoding: gzip ; q=1"}), compressed(whole, true)},
        {asking(config, {"Accept-Encoding: identity"}), compressed(whole, false)},
        {asking(config, {"Accept-Encoding: gzip;q=0"}), compressed(whole, false)},
        {asking(config, {"Accept-Encoding: gzip;q=0.000"}), compressed(whole, false)},
        {asking(config, {"Accept-Encoding: x-gzip"}), compressed(whole, false)},
        {asking(config, {"Accept-Encoding: x-gzip, gzip"}), compressed(whole, true)},
        {asking(config, {"Accept-Encoding: gzip;"}), compressed(whole, true)},
        {asking(config, {"Accept-Encoding: gzip;level=1"}), compressed(whole, false)},
        {asking(config, {"Accept-Encoding: gzip;q=0.001"}), compressed(whole, true)},
        {asking(config, {"Accept-Encoding: gzipper"}), compressed(whole, false)},
        {asking(config, {"Accept-Encoding: *"}), compressed(whole, false)},
        {asking(config, {"Accept-Encoding: identity", "Accept-Encoding: gzip"}),
         compressed(whole, false)},
        {raw("POST", "POST " + std::string(paths::kConfig) +
                         " HTTP/1.0\r\nAccept-Encoding: gzip\r\nContent-Length: 0\r\n\r\n"),
         compressed(whole, false)},
        {get(datePath), date()},
        {asking(get(countTarget(1, 0)), {"Accept-Encoding: gzip"}),
         counted(std::to_string(documentsIn(packaged, [](int n) { return talkFile(1, 0, n); })))},
        {post(paths::kTalkSelectSecond, "number=999"), text(404, kNoTalk)},
        {get("/pomuta/" + std::string(200, 'x')), text(404, kNoSuchPath)},
        {send("PUT", paths::kConfig), notAllowed("POST")},
    };
    runTable(packaged, packagedRows);

    // Documents just below and at the threshold.
    engine::testing::TempDirectory dir("pomuta-contract-gzip");
    const fs::path content = fs::path(dir.path()) / "content";
    const auto document = [&](int number, size_t size) {
        const fs::path path = content / talkFile(1, 0, number);
        fs::create_directories(path.parent_path());
        const std::string start = "{\"talk\":[[1,\"";
        const std::string end = "\",0]]}";
        std::ofstream(path) << start << std::string(size - start.size() - end.size(), 'a') << end;
    };
    document(1, kCompressedFrom - 1);
    document(2, kCompressedFrom);
    document(3, 20);
    document(4, 16 * 1024);
    const std::vector<Row> sizedRows = {
        {post(paths::kTalkSelect, talkBody(1, 0, 1)), file(talkFile(1, 0, 1))},
        {post(paths::kTalkSelect, talkBody(1, 0, 2)), compressed(file(talkFile(1, 0, 2)), true)},
        {post(paths::kTalkSelect, talkBody(1, 0, 3)), file(talkFile(1, 0, 3))},
        {post(paths::kTalkSelect, talkBody(1, 0, 4)), compressed(file(talkFile(1, 0, 4)), true)},
        {post(paths::kConfig, ""), text(404, kNoConfig)},
    };
    runTable(content, sizedRows);
}

}  // namespace
