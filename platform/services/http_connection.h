#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "services/request_handler.h"

namespace services {

// The sizes a request may have. They are nginx's in deploy/nginx (a request line and each header
// line within one 8 KiB buffer, four of them for all the headers, a form body of 16 KiB), so both
// servers refuse the same requests.
struct HttpLimits {
    size_t requestLine = 8 * 1024;
    size_t headerLine = 8 * 1024;
    size_t headers = 32 * 1024;
    size_t body = 16 * 1024;
};

// One request as read from the connection.
struct HttpRequest {
    std::string method;
    std::string target;  // as sent, for the log
    std::string path;    // percent-decoded, with repeated slashes and dot segments resolved
    std::string query;   // as sent, after the first '?'
    std::string body;    // without the chunked framing
    bool keepAlive = true;
    bool acceptsGzip = false;  // HTTP/1.1 or later, and the first Accept-Encoding names gzip
};

// HTTP/1.1 on one connection, without the socket: bytes go in as they arrive, requests come out
// one at a time in the order they were sent, and the replies queue up in the same order. A
// request is read as nginx reads it, with the same limits and the same refusals, so a request
// that one server takes for two (or for none) the other does not take for one.
class HttpConnection {
  public:
    struct Step {
        enum class Kind { NeedMore, Request, Refused };
        Kind kind = Kind::NeedMore;
        HttpRequest request;  // Refused: what could be read of it (method and target may be empty)
        Reply refusal;
    };

    explicit HttpConnection(HttpLimits limits = {});

    void receive(std::string_view bytes);
    // The next request once all of it is here, or the refusal of a malformed one, after which
    // nothing more is read. Asking for the body ("Expect: 100-continue") queues the interim reply.
    Step next();
    // Queues the reply to `request`: the headers only for a HEAD; with "Connection: close" when
    // it is the last one (the client asked for that, or the request was refused); gzip-compressed
    // as reply_compression.h decides.
    void reply(const HttpRequest& request, const Reply& reply);

    // What is to be sent, in order; the caller erases what it has sent.
    std::string& output() { return out_; }
    // No further request will be read: once the output is sent, the connection ends.
    bool closing() const { return closing_; }
    // Bytes received and not yet part of an answered request.
    size_t buffered() const { return in_.size(); }

  private:
    Step refuse(int status, const char* text);
    Step parseHead(size_t headEnd);
    Step readBody();

    const HttpLimits limits_;
    std::string in_;
    std::string out_;
    bool closing_ = false;

    // The request being read.
    bool headDone_ = false;
    size_t scanned_ = 0;    // bytes of the head already split into lines
    size_t headStart_ = 0;  // after the empty lines a client may send before a request
    size_t lines_ = 0;      // lines of the head seen so far
    size_t bodyStart_ = 0;
    size_t contentLength_ = 0;
    bool chunked_ = false;
    size_t chunkAt_ = 0;  // where the next chunk, or the trailer, starts
    bool inTrailer_ = false;
    size_t trailerBytes_ = 0;
    std::string body_;  // what has come of the body
    bool expectContinue_ = false;
    bool continueSent_ = false;
    HttpRequest current_;
};

// What the server sends back for `bytes`, the whole of what a client sent on one connection
// before closing its side: every reply in order, up to the first refusal or the request that
// ends the connection. `piece` feeds the bytes that many at a time, as a network would split
// them. No socket is involved, so this is what the fuzz target and the parser's tests drive.
std::string answerConnection(std::string_view bytes,
                             const std::function<Reply(const Incoming&)>& handle,
                             size_t piece = std::string_view::npos);

// The request as the handler sees it.
Incoming toIncoming(const HttpRequest& request);

}  // namespace services
