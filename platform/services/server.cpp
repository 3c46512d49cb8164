#include "services/server.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>

#include "services/request_handler.h"
#include "services/request_log.h"

namespace services {
namespace {
// Requests are a line and a few short fields; anything larger is not ours.
constexpr size_t kMaxPayload = 64 * 1024;
// An idle kept-alive connection holds a worker, and stop() waits for the workers; a short idle
// time keeps `network down` prompt.
constexpr time_t kKeepAliveSeconds = 1;

std::int64_t epochSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Incoming toIncoming(const httplib::Request& req) {
    Incoming in;
    in.method = req.method;
    in.path = req.path;
    // The raw query and body are read here rather than through the library's parameter map, so
    // one rule decides what is well formed, whatever content type a client sends.
    const size_t question = req.target.find('?');
    if (question != std::string::npos)
        in.fieldsReadable = in.fields.addForm(std::string_view(req.target).substr(question + 1));
    if (req.method == "POST" && !req.body.empty())
        in.fieldsReadable = in.fields.addForm(req.body) && in.fieldsReadable;
    return in;
}
}  // namespace

std::filesystem::path Server::defaultContentFolder() {
    return POMUTA_SERVICES_CONTENT_DIR;
}

Server::Server() : Server(Options{}) {}

Server::Server(Options options) : options_(std::move(options)), content_(options_.content) {}

Server::~Server() {
    stop();
}

bool Server::start() {
    std::lock_guard lock(lifecycleMutex_);
    if (http_)
        return true;
    if (!content_.exists()) {
        log("pomuta-services: content folder not found: " + content_.root().string());
        return false;
    }

    auto http = std::make_unique<httplib::Server>();
    const auto dispatch = [this](const httplib::Request& req, httplib::Response& res) {
        waitForDelay();
        const Reply reply =
            RequestHandler(content_, switches_).handle(toIncoming(req), epochSeconds());
        res.status = reply.status;
        if (!reply.allow.empty())
            res.set_header("Allow", reply.allow);
        res.set_content(reply.body, reply.contentType);
    };
    // The library reads a POST, PUT or PATCH body without a length until the client gives up; a
    // request that announces no body has none, so it is answered before the library starts
    // waiting.
    http->set_pre_routing_handler([dispatch](const httplib::Request& req, httplib::Response& res) {
        const bool announcesBody =
            req.has_header("Content-Length") || req.has_header("Transfer-Encoding");
        if (announcesBody)
            return httplib::Server::HandlerResponse::Unhandled;
        dispatch(req, res);
        return httplib::Server::HandlerResponse::Handled;
    });
    http->Get(".*", dispatch);
    http->Post(".*", dispatch);
    http->Put(".*", dispatch);
    http->Patch(".*", dispatch);
    http->Delete(".*", dispatch);
    http->Options(".*", dispatch);
    http->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        log(requestLogLine(req.method, req.target, res.status));
    });
    http->set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            res.status = 500;
            res.set_content("internal server error", "text/plain; charset=utf-8");
        });
    // The library's default also sets SO_REUSEPORT, which would let a second server share the
    // port silently; restarting after `network down` needs only SO_REUSEADDR.
    http->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // The library sends the headers and the body in two writes; with Nagle's algorithm on, the
    // body of every reply after the first on a connection waited for the client's delayed
    // acknowledgement, some 40 ms.
    http->set_tcp_nodelay(true);
    http->set_keep_alive_timeout(kKeepAliveSeconds);
    http->set_payload_max_length(kMaxPayload);

    const int wanted = port_ != 0 ? port_ : options_.port;
    int bound = wanted;
    if (wanted == 0) {
        bound = http->bind_to_any_port(options_.bind);
    } else if (!http->bind_to_port(options_.bind, wanted)) {
        bound = -1;
    }
    if (bound <= 0) {
        log("pomuta-services: cannot listen on " + options_.bind + ":" + std::to_string(wanted));
        return false;
    }

    {
        std::lock_guard delayLock(delayMutex_);
        stopping_ = false;
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    listener_ = std::thread([server = http.get(), finished] {
        server->listen_after_bind();
        finished->store(true);
    });
    // httplib's stop() only acts on a server whose accept loop has begun.
    while (!http->is_running() && !finished->load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (finished->load()) {
        listener_.join();
        log("pomuta-services: the listener ended at once on port " + std::to_string(bound));
        return false;
    }
    port_ = bound;
    http_ = std::move(http);
    return true;
}

void Server::stop() {
    std::lock_guard lock(lifecycleMutex_);
    if (!http_)
        return;
    {
        std::lock_guard delayLock(delayMutex_);
        stopping_ = true;
    }
    delayWake_.notify_all();
    http_->stop();
    listener_.join();
    http_.reset();
}

bool Server::running() const {
    std::lock_guard lock(lifecycleMutex_);
    return http_ != nullptr;
}

int Server::port() const {
    std::lock_guard lock(lifecycleMutex_);
    return port_;
}

std::string Server::baseUrl() const {
    const bool ipv6 = options_.bind.find(':') != std::string::npos;
    const std::string host = ipv6 ? "[" + options_.bind + "]" : options_.bind;
    return "http://" + host + ":" + std::to_string(port());
}

void Server::setLogSink(LogSink sink) {
    std::lock_guard lock(logMutex_);
    sink_ = std::move(sink);
}

void Server::log(const std::string& line) const {
    std::lock_guard lock(logMutex_);
    if (sink_) {
        sink_(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void Server::waitForDelay() {
    const auto delay = switches_.delay();
    if (delay <= std::chrono::milliseconds::zero())
        return;
    std::unique_lock lock(delayMutex_);
    delayWake_.wait_for(lock, delay, [this] { return stopping_; });
}

}  // namespace services
