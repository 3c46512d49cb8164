#pragma once

// What the contract tests need to run one content server of either kind and to talk to it the
// way the app does (libcurl over loopback).

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/testing.h"

namespace services::testing {

// One request: `body` unset sends none at all (no Content-Length, as libcurl does for a POST
// without data); set, it is sent as a form body, even when empty. With `raw`, those bytes are
// sent as they are on a plain socket instead, for requests libcurl would not send (`method` then
// only tells whether the reply has a body).
struct Exchange {
    Exchange() = default;
    Exchange(std::string method, std::string target, std::optional<std::string> body = std::nullopt,
             std::vector<std::string> headers = {}, std::optional<std::string> raw = std::nullopt)
        : method(std::move(method)),
          target(std::move(target)),
          body(std::move(body)),
          headers(std::move(headers)),
          raw(std::move(raw)) {}

    std::string method;
    std::string target;
    std::optional<std::string> body;
    std::vector<std::string> headers;  // extra "Name: value" lines
    std::optional<std::string> raw;
};

struct Answer {
    bool ok = false;  // a reply came
    std::string error;
    long status = 0;
    std::string contentType;
    std::string contentEncoding;
    std::string vary;
    std::string allow;
    std::string cacheControl;
    std::string body;  // decoded when `decode` was asked for
};

// One exchange over a fresh connection. With `decode`, the client offers gzip and hands back the
// decoded body, as a browser would; without, it offers nothing and the body is as sent.
Answer fetch(const std::string& baseUrl, const Exchange& exchange, bool decode = true);

// The bytes a server sends on a fresh connection to `port` after `request`, until it closes the
// connection, has been quiet for `quietMs` (at most `timeoutMs` in all) or has sent `enough`.
std::string exchangeRaw(int port, const std::string& request, int quietMs = 300,
                        int timeoutMs = 5000,
                        const std::function<bool(const std::string&)>& enough = {});

// The first final reply (interim 1xx ones are skipped) at the start of `bytes`; `ok` false when
// there is none. `head` says the request was a HEAD, whose reply has no body.
Answer parseReply(const std::string& bytes, bool head, size_t* used = nullptr);

// The content server on nginx (deploy/nginx/serve) on a free loopback port, in a temporary
// working directory. The destructor stops it.
class NginxServer {
  public:
    // `launcher` comes before serve's own command line (such as a program that drops to another
    // user).
    explicit NginxServer(std::filesystem::path content, int workers = 1,
                         std::vector<std::string> launcher = {});
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // Starts serve and waits until nginx listens. False, with error() telling why (serve's own
    // output included), when it does not come up.
    bool start();
    // SIGTERM, then waits for it: serve's exit status, or -1 when it had to be killed or was not
    // running.
    int stop(int signal = 15);

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    int port() const { return port_; }
    std::string baseUrl() const;
    const std::string& error() const { return error_; }
    // The temporary directory that holds the working directory and serve's output.
    const std::string& baseDir() const { return dir_.path(); }
    std::filesystem::path workDir() const;
    std::vector<std::string> accessLog() const;

  private:
    bool startOn(int port, bool& portTaken);

    std::filesystem::path content_;
    int workers_;
    std::vector<std::string> launcher_;
    engine::testing::TempDirectory dir_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string error_;
};

// The path of deploy/nginx/serve in the source tree.
std::filesystem::path nginxServeScript();

// A loopback port that nothing listens on at the moment of asking.
int freeLoopbackPort();

// The whole text of a file; empty when it cannot be read.
std::string readWholeFile(const std::filesystem::path& path);

}  // namespace services::testing
