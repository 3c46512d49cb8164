#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/ref.h"

namespace engine {

enum class HttpMethod { Get, Post };

// `succeeded` means the transfer completed and the status is 200 to 299. `statusCode` is 0 when
// no answer arrived; `error` is empty on success and otherwise says what went wrong ("HTTP 404"
// for an answer outside 2xx, libcurl's message for a failed transfer). `body` is whatever the
// server sent, also for an error status.
using HttpCallback = std::function<void(bool succeeded, int statusCode, const std::string& body,
                                        const std::string& error)>;

struct HttpRequest {
    std::string url;
    HttpMethod method = HttpMethod::Get;
    std::string body;  // sent with Post
    std::string tag;   // names the request in log lines
    // Extra request headers, each "Name: value".
    std::vector<std::string> headers;
    // Reads and writes the cookie file in the writable directory (read once per shared jar,
    // written private after each such transfer; a link or anything but a regular file there is
    // neither read nor replaced, and is told as a failed write).
    bool cookies = false;
    // When set, the callback is dropped once the owner has been destroyed.
    std::optional<WeakRef<Ref>> owner;
    // Override the client-wide timeouts for this request.
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> totalTimeout;
    HttpCallback callback;
};

// The engine's asynchronous HTTP client. Transfers run with libcurl on a small pool of worker
// threads; every callback runs on the main thread from the main queue, never inside send().
// send(), shutdown() and reset() belong to the main thread.
class HttpClient {
  public:
    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{10'000};
    static constexpr std::chrono::milliseconds kDefaultTotalTimeout{30'000};
    static constexpr size_t kWorkerCount = 4;
    // Bigger answers fail rather than exhaust memory; nothing the app fetches comes near it.
    static constexpr size_t kMaxBodyBytes = 32u << 20;
    static constexpr const char* kCookieFileName = "cookies.txt";

    static HttpClient& shared();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues a transfer; the workers start on first use.
    void send(HttpRequest request);

    // Requests sent whose callback has neither run nor been dropped.
    size_t pendingCount() const { return pending_.size(); }
    // Blocks until no transfer is queued or running (each finished one waits in the main queue
    // for its callback), or until `limit` has passed; false then. The headless runner calls it
    // before each frame so that replies arrive one frame after their request, however fast the
    // frames run.
    bool waitUntilIdle(std::chrono::milliseconds limit);

    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total);
    std::chrono::milliseconds connectTimeout() const { return connectTimeout_; }
    std::chrono::milliseconds totalTimeout() const { return totalTimeout_; }

    // Aborts transfers in flight, joins the workers and drops every callback not yet run. A later
    // send() starts afresh.
    void shutdown();
    // shutdown() and the default timeouts (the runner's restart).
    void reset();

  private:
    struct Transfer {
        uint64_t id = 0;
        std::string url;
        HttpMethod method = HttpMethod::Get;
        std::string body;
        std::vector<std::string> headers;
        std::string cookieFile;  // empty: no cookies
        std::chrono::milliseconds connectTimeout{};
        std::chrono::milliseconds totalTimeout{};
    };
    struct Outcome {
        uint64_t id = 0;
        bool succeeded = false;
        int statusCode = 0;
        std::string body;
        std::string error;
    };
    // What only the main thread touches: the callback and its owner never reach a worker.
    struct Pending {
        HttpCallback callback;
        std::optional<WeakRef<Ref>> owner;
        std::string tag;
        std::string description;  // method and masked URL, for the log
    };
    struct Worker;

    friend class Context;
    HttpClient();
    void start();
    void workerLoop(Worker& worker);
    // nullopt when the transfer was aborted by shutdown.
    std::optional<Outcome> perform(Worker& worker, const Transfer& transfer);
    void deliverCompleted();
    // The jar's file into the transfer's cookies (CURL* handle); false when it could not be
    // read and must not be replaced either.
    bool loadCookies(void* handle, const std::string& file);
    // The transfer's cookies (the shared jar's) into the file.
    void saveCookies(void* handle, const std::string& file);
    void cookieFileFailed(const std::string& file, const std::string& error);

    std::chrono::milliseconds connectTimeout_ = kDefaultConnectTimeout;
    std::chrono::milliseconds totalTimeout_ = kDefaultTotalTimeout;
    uint64_t nextId_ = 1;
    std::unordered_map<uint64_t, Pending> pending_;
    std::vector<std::unique_ptr<Worker>> workers_;
    // libcurl share handle holding the cookie jar that cookie-enabled transfers have in common.
    void* share_ = nullptr;
    std::array<std::mutex, 8> shareLocks_;
    // Serialises the jar's file; loadedJar_ names the file share_ has read.
    std::mutex cookieMutex_;
    std::string loadedJar_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stopping_{false};
    std::deque<Transfer> queue_;
    std::vector<Outcome> done_;
    // Transfers queued or being performed; guarded by mutex_.
    size_t active_ = 0;
    std::condition_variable idle_;
};

// The URL with the values of secret query parameters (APPID, key, apikey, api_key, in any
// letter case) and any password in the authority replaced by "***", so it can be logged.
std::string maskSecretsInUrl(const std::string& url);

// libcurl's global initialisation, done once; call it before any direct libcurl use.
void ensureCurlInitialized();

}  // namespace engine
