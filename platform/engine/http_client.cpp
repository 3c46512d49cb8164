#include "engine/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/context.h"
#include "engine/data_file.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/main_queue.h"

namespace engine {

// libcurl's lock kind is used directly as an index into the mutex array.
static_assert(CURL_LOCK_DATA_LAST <= 8, "shareLocks_ needs one mutex per lock kind");

struct HttpClient::Worker {
    std::thread thread;
    // Each worker drives its transfer through its own multi handle so that shutdown can wake a
    // transfer that is waiting on the network; the handle also keeps connections for reuse.
    CURLM* multi = nullptr;
};

namespace {

// Takes the name by value to lower it in place. The whole name must match, so "Key" is secret but
// "keyword" is not. The unsigned char parameter matters because tolower is undefined for negative
// values.
bool isSecretParameter(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name == "appid" || name == "key" || name == "apikey" || name == "api_key";
}

// Turns "q=1&key=abc&x" into "q=1&key=***&x". A part without '=' has no value to hide and is
// copied as it is.
std::string maskQuery(const std::string& query) {
    std::string out;
    size_t start = 0;
    while (true) {
        // find gives npos for the last part; clamping it to the size makes that the end test
        // below.
        const size_t end = std::min(query.find('&', start), query.size());
        const std::string part = query.substr(start, end - start);
        const size_t eq = part.find('=');
        if (eq != std::string::npos && isSecretParameter(part.substr(0, eq)))
            out += part.substr(0, eq + 1) + "***";
        else
            out += part;
        if (end == query.size())
            break;
        out += '&';
        start = end + 1;
    }
    return out;
}

// Turns user:pw@host into user:***@host and leaves the user name readable. A URL without a scheme
// or without a password comes back unchanged.
std::string maskPassword(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return url;
    const size_t authorityStart = scheme + 3;
    const size_t authorityEnd = std::min(url.find_first_of("/?#", authorityStart), url.size());
    // Takes the last '@' of the authority, so a password that itself contains '@' is hidden whole.
    // An '@' in the path or query lies beyond authorityEnd and is not considered.
    const size_t at = url.rfind('@', authorityEnd);
    if (at == std::string::npos || at < authorityStart)
        return url;
    const size_t colon = url.find(':', authorityStart);
    // A colon after the '@' introduces the port, not a password.
    if (colon == std::string::npos || colon > at)
        return url;
    return url.substr(0, colon + 1) + "***" + url.substr(at);
}

// The flag is kept because libcurl reports a refused write only as a general write error; perform
// uses it to give the real reason.
struct BodySink {
    std::string* body;
    bool tooLarge = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* userdata) {
    auto* sink = static_cast<BodySink*>(userdata);
    const size_t n = size * count;
    // Tested before appending, so the body never grows past the limit; a body of exactly
    // kMaxBodyBytes still passes. Returning fewer bytes than were offered makes libcurl fail the
    // transfer.
    if (sink->body->size() + n > HttpClient::kMaxBodyBytes) {
        sink->tooLarge = true;
        return 0;
    }
    sink->body->append(data, n);
    return n;
}

// A nonzero result makes libcurl abort, which stops a transfer that is busy inside
// curl_multi_perform and not only one that is waiting.
int abortWhenStopping(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(userdata)->load() ? 1 : 0;
}

// libcurl calls this pair around each use of shared data, from whichever worker touches it.
// userptr is the shareLocks_ array set in start.
void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* userptr) {
    (*static_cast<std::array<std::mutex, 8>*>(userptr))[data].lock();
}

void unlockShare(CURL*, curl_lock_data data, void* userptr) {
    (*static_cast<std::array<std::mutex, 8>*>(userptr))[data].unlock();
}

// The jar holds a handful of cookies; a far larger file is not ours.
constexpr size_t kMaxCookieFileBytes = 1u << 20;

// Whether a line of the jar (Netscape format: domain, subdomains, path, secure, expiry, name,
// value) holds a cookie whose time is up. Session cookies (expiry 0) are kept.
bool expiredCookie(const char* line, std::time_t now) {
    const char* field = line;
    for (int tab = 0; tab < 4; ++tab) {
        field = std::strchr(field, '\t');
        if (!field)
            return false;
        ++field;
    }
    const long long expiry = std::strtoll(field, nullptr, 10);
    return expiry > 0 && expiry < now;
}

const char* methodName(HttpMethod method) {
    return method == HttpMethod::Post ? "POST" : "GET";
}

}  // namespace

std::string maskSecretsInUrl(const std::string& url) {
    std::string masked = maskPassword(url);
    const size_t question = masked.find('?');
    if (question == std::string::npos)
        return masked;
    // The fragment is set aside so that it does not count as part of the last value:
    // "?appid=7#top" becomes "?appid=***#top".
    const size_t hash = std::min(masked.find('#', question), masked.size());
    return masked.substr(0, question + 1) +
           maskQuery(masked.substr(question + 1, hash - question - 1)) + masked.substr(hash);
}

// Concurrent first callers wait until the one initialisation is done. A failure is only logged,
// and later calls do not try again.
void ensureCurlInitialized() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            log("http: libcurl could not be initialised");
    });
}

HttpClient& HttpClient::shared() {
    return Context::current().http();
}

HttpClient::HttpClient() {
    ensureCurlInitialized();
}

HttpClient::~HttpClient() {
    shutdown();
}

// Applies to later sends only; a queued transfer already carries its own copy of the limits.
void HttpClient::setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total) {
    connectTimeout_ = connect;
    totalTimeout_ = total;
}

void HttpClient::send(HttpRequest request) {
    start();
    Transfer transfer;
    transfer.id = nextId_++;
    transfer.url = std::move(request.url);
    transfer.method = request.method;
    transfer.body = std::move(request.body);
    transfer.headers = std::move(request.headers);
    if (request.cookies)
        transfer.cookieFile = Files::shared().writablePath() + kCookieFileName;
    transfer.connectTimeout = request.connectTimeout.value_or(connectTimeout_);
    transfer.totalTimeout = request.totalTimeout.value_or(totalTimeout_);

    Pending pending;
    pending.callback = std::move(request.callback);
    pending.owner = std::move(request.owner);
    pending.tag = std::move(request.tag);
    // Masked here once, as this text ends up in the log when the transfer fails.
    pending.description =
        std::string(methodName(transfer.method)) + " " + maskSecretsInUrl(transfer.url);
    pending_.emplace(transfer.id, std::move(pending));
    if (workers_.empty()) {
        // Still answer in a later tick, so the caller's failure path runs as for any transfer.
        {
            std::lock_guard lock(mutex_);
            // active_ is not raised on this path: no worker would lower it again, and
            // waitUntilIdle would wait in vain.
            done_.push_back({transfer.id, false, 0, {}, "no transfer worker could be started"});
        }
        MainQueue::shared().post([this] { deliverCompleted(); });
        return;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(transfer));
        // Counted under the same lock as the push, so waitUntilIdle cannot see a queued transfer
        // as idle.
        ++active_;
    }
    wake_.notify_one();
}

void HttpClient::start() {
    if (!workers_.empty())
        return;
    if (!share_) {
        CURLSH* share = curl_share_init();
        if (share) {
            curl_share_setopt(share, CURLSHOPT_LOCKFUNC, lockShare);
            curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, unlockShare);
            curl_share_setopt(share, CURLSHOPT_USERDATA, &shareLocks_);
            // Only cookies are shared between workers; connections stay with each worker's multi
            // handle.
            curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        } else {
            log("http: no shared cookie jar; cookies go through the file only");
        }
        share_ = share;
    }
    for (size_t i = 0; i < kWorkerCount; ++i) {
        auto worker = std::make_unique<Worker>();
        worker->multi = curl_multi_init();
        if (!worker->multi) {
            log("http: could not create a transfer worker");
            // The remaining workers can still serve the queue. If none could be made, workers_
            // stays empty and the next send tries again.
            continue;
        }
        // The thread keeps a plain pointer to its Worker, which stays valid as workers_ grows
        // because each Worker is allocated on its own.
        worker->thread = std::thread([this, w = worker.get()] { workerLoop(*w); });
        workers_.push_back(std::move(worker));
    }
}

// Takes one transfer at a time and runs it without holding the lock, so sends and other workers
// carry on meanwhile. It returns only when the client is stopping.
void HttpClient::workerLoop(Worker& worker) {
    while (true) {
        Transfer transfer;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            transfer = std::move(queue_.front());
            queue_.pop_front();
        }
        std::optional<Outcome> outcome = perform(worker, transfer);
        if (!outcome)
            return;
        {
            std::lock_guard lock(mutex_);
            // Shutdown may have begun after perform returned; its result is then dropped.
            if (stopping_)
                return;
            done_.push_back(std::move(*outcome));
        }
        // The delivery is queued before the transfer stops counting as active, so whoever waits
        // for an idle client finds its answer already on the main queue.
        MainQueue::shared().post([this] { deliverCompleted(); });
        {
            std::lock_guard lock(mutex_);
            if (active_ > 0)
                --active_;
        }
        idle_.notify_all();
    }
}

std::optional<HttpClient::Outcome> HttpClient::perform(Worker& worker, const Transfer& transfer) {
    Outcome outcome;
    outcome.id = transfer.id;
    CURL* easy = curl_easy_init();
    if (!easy) {
        outcome.error = "could not create a transfer";
        return outcome;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    BodySink sink{&outcome.body};
    curl_slist* headers = nullptr;
    for (const auto& h : transfer.headers) headers = curl_slist_append(headers, h.c_str());

    curl_easy_setopt(easy, CURLOPT_URL, transfer.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Worker threads must not take signals; the threaded resolver makes that safe for DNS.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(transfer.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(transfer.totalTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, abortWhenStopping);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &stopping_);
#if LIBCURL_VERSION_NUM >= 0x075700
    // Lets an abort during name resolution leave the resolver thread behind instead of
    // waiting for it, so shutdown stays quick.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
#endif
    if (transfer.method == HttpMethod::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(transfer.body.size()));
    }
    if (headers)
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    bool jarRead = false;
    if (!transfer.cookieFile.empty()) {
        // The share first: the cookies read below go into the jar the transfers have in common.
        if (share_)
            curl_easy_setopt(easy, CURLOPT_SHARE, share_);
        // The cookie engine without a file of curl's: libcurl would open the jar following a
        // link and truncate whatever it found, so the file is read and written here, as every
        // file of the data directory is.
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
        jarRead = loadCookies(easy, transfer.cookieFile);
    }

    CURLcode result = CURLE_FAILED_INIT;
    bool aborted = false;
    if (curl_multi_add_handle(worker.multi, easy) == CURLM_OK) {
        int running = 1;
        while (running > 0) {
            if (stopping_) {
                aborted = true;
                break;
            }
            if (curl_multi_perform(worker.multi, &running) != CURLM_OK)
                break;
            if (running == 0)
                break;
            if (curl_multi_poll(worker.multi, nullptr, 0, 1000, nullptr) != CURLM_OK)
                break;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(worker.multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                result = message->data.result;
        }
        curl_multi_remove_handle(worker.multi, easy);
    }

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // A jar that could not be read is not replaced by what this run holds: it is told instead.
    if (jarRead && !aborted && !stopping_)
        saveCookies(easy, transfer.cookieFile);
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    if (aborted || stopping_)
        return std::nullopt;

    outcome.statusCode = static_cast<int>(status);
    if (result != CURLE_OK) {
        if (sink.tooLarge)
            outcome.error = "response body too large";
        else
            outcome.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
    } else if (status < 200 || status > 299) {
        outcome.error = "HTTP " + std::to_string(status);
    } else {
        outcome.succeeded = true;
    }
    return outcome;
}

bool HttpClient::loadCookies(void* handle, const std::string& file) {
    std::lock_guard lock(cookieMutex_);
    // The shared jar takes the file once; without it each transfer reads the file.
    if (share_ && loadedJar_ == file)
        return true;
    std::string error;
    const auto text = readDataFile(file, kMaxCookieFileBytes, error);
    if (!text && !error.empty()) {
        cookieFileFailed(file, error);
        return false;
    }
    for (size_t start = 0; text && start < text->size();) {
        size_t end = text->find('\n', start);
        if (end == std::string::npos)
            end = text->size();
        std::string line = text->substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Comments are skipped, but not the prefix that marks an HttpOnly cookie.
        if (line.empty() || (line[0] == '#' && line.rfind("#HttpOnly_", 0) != 0))
            continue;
        curl_easy_setopt(static_cast<CURL*>(handle), CURLOPT_COOKIELIST, line.c_str());
    }
    if (share_)
        loadedJar_ = file;
    return true;
}

void HttpClient::saveCookies(void* handle, const std::string& file) {
    // Under the lock from the snapshot to the rename, so the file always ends with the latest
    // jar whichever transfer finishes last.
    std::lock_guard lock(cookieMutex_);
    curl_slist* cookies = nullptr;
    if (curl_easy_getinfo(static_cast<CURL*>(handle), CURLINFO_COOKIELIST, &cookies) != CURLE_OK)
        return;
    std::string text = "# Netscape HTTP Cookie File\n";
    const std::time_t now = std::time(nullptr);
    for (const curl_slist* c = cookies; c; c = c->next) {
        if (expiredCookie(c->data, now))
            continue;
        text += c->data;
        text += '\n';
    }
    curl_slist_free_all(cookies);
    // Session cookies are credentials: the jar is private to the user.
    std::string error;
    if (!writeFileAtomically(file, text, error)) {
        cookieFileFailed(file, error);
        return;
    }
    MainQueue::shared().post([file] { Files::shared().writeSucceeded(file); });
}

void HttpClient::cookieFileFailed(const std::string& file, const std::string& error) {
    log("http: cookies not kept: %s", error.c_str());
    // Queued before the transfer's answer, so the user hears of it in the same frame.
    MainQueue::shared().post([file, error] { Files::shared().writeFailed(file, error); });
}

// Returns false if the limit passes first. Idle means that answers are on the main queue, not that
// their callbacks have run.
bool HttpClient::waitUntilIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, limit, [this] { return active_ == 0; });
}

void HttpClient::deliverCompleted() {
    std::vector<Outcome> batch;
    {
        std::lock_guard lock(mutex_);
        // Takes everything finished so far, so a delivery posted for a later result may find
        // nothing to do. Callbacks run without the lock and may therefore call send.
        batch.swap(done_);
    }
    for (auto& outcome : batch) {
        // A callback that shut the client down has already dropped what is left in pending_.
        auto it = pending_.find(outcome.id);
        if (it == pending_.end())
            continue;
        Pending pending = std::move(it->second);
        // Removed before the callback runs, since the callback may send or shut down and so change
        // pending_.
        pending_.erase(it);
        if (!outcome.succeeded) {
            if (pending.tag.empty())
                log("http: %s failed: %s", pending.description.c_str(), outcome.error.c_str());
            else
                log("http: %s (%s) failed: %s", pending.description.c_str(), pending.tag.c_str(),
                    outcome.error.c_str());
        }
        // A request whose owner has gone is still logged on failure, but its callback is not
        // called. A request without an owner is always answered.
        if (pending.owner && pending.owner->expired())
            continue;
        if (pending.callback)
            pending.callback(outcome.succeeded, outcome.statusCode, outcome.body, outcome.error);
    }
}

void HttpClient::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (auto& worker : workers_) curl_multi_wakeup(worker->multi);
    for (auto& worker : workers_) {
        if (worker->thread.joinable())
            worker->thread.join();
        curl_multi_cleanup(worker->multi);
    }
    workers_.clear();
    if (share_) {
        curl_share_cleanup(static_cast<CURLSH*>(share_));
        share_ = nullptr;
    }
    loadedJar_.clear();
    {
        std::lock_guard lock(mutex_);
        done_.clear();
        active_ = 0;
        stopping_ = false;
    }
    idle_.notify_all();
    // Callbacks may own objects whose destructors send again; let them see a consistent client.
    auto dropped = std::move(pending_);
    pending_.clear();
}

void HttpClient::reset() {
    shutdown();
    connectTimeout_ = kDefaultConnectTimeout;
    totalTimeout_ = kDefaultTotalTimeout;
}

}  // namespace engine
