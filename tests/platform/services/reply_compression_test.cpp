// pomuta-services' compression without a socket: which requests and replies it applies to, and
// that what it sends decodes to the reply. The contract table checks the same policy against
// nginx over the network.
#include "services/reply_compression.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "services/http_connection.h"

namespace {
using services::acceptsGzip;
using services::compressible;
using services::Incoming;
using services::Reply;

// Inflates one gzip stream in a single call and returns failures as text, so a caller's EXPECT_EQ
// prints the reason. The output buffer is fixed: data that unpacks to more than 65536 bytes ends
// as "not a whole gzip stream".
std::string gunzip(const std::string& data) {
    z_stream stream{};
    // 15 is zlib's largest window and the added 16 makes it accept a gzip wrapper only, so a body
    // in zlib or raw deflate form fails here.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return "inflateInit2 failed";
    std::string out(64 * 1024, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    // avail_out is the part left unfilled; without this cut the text would carry the buffer's zero
    // bytes and equal no document.
    out.resize(out.size() - stream.avail_out);
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : "not a whole gzip stream";
}

TEST(ReplyCompressionTest, AcceptEncodingIsReadAsNginxReadsIt) {
    const struct {
        const char* value;
        bool gzip;
    } cases[] = {
        {"gzip", true},
        {"GZIP", true},
        {"gzip, deflate, br", true},
        {"deflate, gzip", true},
        {"br,gzip", true},
        {"gzip;q=0.5", true},
        {"gzip ; q=1", true},
        {"gzip;q=1.000", true},
        {"gzip;q=0.001", true},
        {"gzip;", true},
        {"gzip;level=1", false},
        {"gzip;q=0", false},
        {"gzip;q=0.0", false},
        {"gzip;q=0.000", false},
        {"gzip;q=", false},
        {"gzip;q=2", false},
        {"gzip;q=x", false},
        {"gzipper", false},
        {"x-gzip", false},
        {"identity", false},
        {"*", false},
        {"", false},
        {"gzi", false},
        {"x-gzip, gzip", true},
        {"x-gzip, gzip;q=0", false},
    };
    // The table fixes that a weight must lie above 0 and at most 1, that another parameter such as
    // level refuses the coding, and that a name merely containing gzip is passed over while the
    // search goes on, as in "x-gzip, gzip".
    for (const auto& c : cases) EXPECT_EQ(acceptsGzip(c.value), c.gzip) << "'" << c.value << "'";
}

TEST(ReplyCompressionTest, OnlyJsonOf128BytesOrMoreWithA200Or404IsEverCompressed) {
    const std::string json = "application/json; charset=utf-8";
    EXPECT_TRUE(compressible("POST", 200, json, 128));
    EXPECT_TRUE(compressible("GET", 404, "application/json", 5000));
    // One byte below the limit that the first line of this test meets exactly.
    EXPECT_FALSE(compressible("POST", 200, json, 127));
    EXPECT_FALSE(compressible("HEAD", 200, json, 5000));
    EXPECT_FALSE(compressible("GET", 200, "text/plain; charset=utf-8", 5000));
    EXPECT_FALSE(compressible("GET", 400, json, 5000));
    EXPECT_FALSE(compressible("GET", 500, json, 5000));
    // Shares its first 16 characters with the JSON type, so comparing a prefix alone would let it
    // through.
    EXPECT_FALSE(compressible("GET", 200, "application/jsonx", 5000));
}

// What the connection sends: compressed only when both the reply and the request allow it, Vary
// whenever the reply could have been.
TEST(ReplyCompressionTest, TheConnectionCompressesWhatThePolicyAllowsAndItDecodesToTheReply) {
    // 13 + 300 + 6 = 319 bytes, above the limit of 128, and the repeated letter makes sure gzip
    // shortens it.
    const std::string document = "{\"talk\":[[1,\"" + std::string(300, 'a') + "\",0]]}";
    const auto handler = [&](const Incoming& in) {
        if (in.path == "/short")
            return Reply{200, "application/json; charset=utf-8", "{}", {}, {}};
        if (in.path == "/text")
            return Reply{200, "text/plain; charset=utf-8", std::string(300, 't'), {}, {}};
        return Reply{200, "application/json; charset=utf-8", document, {}, {}};
    };
    // Each header in `headers` brings its own line end; the last "\r\n" then forms the blank line
    // that ends the request head.
    const auto send = [&](const std::string& line, const std::string& headers) {
        return services::answerConnection(line + "\r\nHost: p\r\n" + headers + "\r\n", handler);
    };
    const auto bodyOf = [](const std::string& out) { return out.substr(out.find("\r\n\r\n") + 4); };
    // Looks for a whole header line. One that is absent gives npos and one in the body lies past
    // the blank line, so both compare as false.
    const auto has = [](const std::string& out, const std::string& line) {
        return out.find("\r\n" + line + "\r\n") < out.find("\r\n\r\n");
    };

    const std::string gzipped = send("GET /doc HTTP/1.1", "Accept-Encoding: gzip, deflate\r\n");
    EXPECT_TRUE(has(gzipped, "Content-Encoding: gzip")) << gzipped;
    EXPECT_TRUE(has(gzipped, "Vary: Accept-Encoding"));
    // The length must count the compressed bytes, since a client finds the end of the body by it.
    EXPECT_TRUE(has(gzipped, "Content-Length: " + std::to_string(bodyOf(gzipped).size())));
    EXPECT_LT(bodyOf(gzipped).size(), document.size());
    EXPECT_EQ(gunzip(bodyOf(gzipped)), document);

    // Four requests that get the plain document: no header, a weight of 0, two header lines with
    // identity first, and HTTP/1.0. Vary is still due, because another request for the same path
    // would get gzip.
    for (const auto& [line, headers] : std::vector<std::pair<std::string, std::string>>{
             {"GET /doc HTTP/1.1", ""},
             {"GET /doc HTTP/1.1", "Accept-Encoding: gzip;q=0\r\n"},
             {"GET /doc HTTP/1.1", "Accept-Encoding: identity\r\nAccept-Encoding: gzip\r\n"},
             {"GET /doc HTTP/1.0", "Accept-Encoding: gzip\r\n"}}) {
        SCOPED_TRACE(line + " " + headers);
        const std::string plain = send(line, headers);
        EXPECT_FALSE(has(plain, "Content-Encoding: gzip"));
        EXPECT_TRUE(has(plain, "Vary: Accept-Encoding"));
        EXPECT_EQ(bodyOf(plain), document);
    }
    // Each path breaks one condition: "/short" is JSON of 2 bytes, "/text" is 300 bytes of another
    // type.
    for (const std::string path : {"/short", "/text"}) {
        const std::string plain = send("GET " + path + " HTTP/1.1", "Accept-Encoding: gzip\r\n");
        EXPECT_EQ(plain.find("Content-Encoding"), std::string::npos) << path;
        EXPECT_EQ(plain.find("Vary"), std::string::npos) << path;
    }
    const std::string head = send("HEAD /doc HTTP/1.1", "Accept-Encoding: gzip\r\n");
    EXPECT_EQ(head.find("Content-Encoding"), std::string::npos);
    EXPECT_EQ(head.find("Vary"), std::string::npos);
    // HEAD announces the plain document's 319 bytes.
    EXPECT_TRUE(has(head, "Content-Length: " + std::to_string(document.size())));
}

}  // namespace
