#include "services/server.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "services/http_connection.h"
#include "services/request_handler.h"
#include "services/request_log.h"

namespace services {
namespace {
using Clock = std::chrono::steady_clock;

// An idle kept-alive connection is closed after this; a client opens another when it needs one.
constexpr auto kIdleTime = std::chrono::seconds(1);
// Once a request has begun, the client has this long to send all of it, and this long for each
// part of a reply it takes, as nginx's client_header_timeout and send_timeout in deploy/nginx.
constexpr auto kRequestTime = std::chrono::seconds(10);
constexpr auto kSendTime = std::chrono::seconds(10);
// After the last reply what the client still sends is read and dropped for a while: closing a
// socket with unread bytes resets the connection, which can destroy the reply still in flight.
constexpr auto kLingerTime = std::chrono::seconds(2);
// A connection is not read further while this much waits to be answered or to be sent.
constexpr size_t kMaxBuffered = 256 * 1024;
constexpr size_t kMaxPendingOutput = 256 * 1024;
// Connections beyond this are closed as soon as they are accepted.
constexpr int kMaxConnections = 8192;
constexpr unsigned kMinLoops = 2;
constexpr unsigned kMaxLoops = 8;
// Out of descriptors, accepting again is tried after this.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

std::int64_t epochSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A listening socket on bind:port (port 0: one the system chooses), non-blocking; -1 when none.
int openListener(const std::string& bind, int port, int& bound) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(bind.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* at = found; at && fd < 0; at = at->ai_next) {
        fd = ::socket(at->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        // Only SO_REUSEADDR, to restart on the same port after `network down`: SO_REUSEPORT would
        // let a second server share the port silently.
        int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, at->ai_addr, at->ai_addrlen) != 0 || ::listen(fd, 1024) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0)
        return -1;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    bound = address.ss_family == AF_INET6
                ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
                : ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    return fd;
}

std::string orDash(const std::string& text) {
    return text.empty() ? "-" : text;
}
}  // namespace

// One thread's event loop: it accepts its share of the connections (the listening socket wakes one
// loop at a time) and reads, answers and writes them until stop() wakes every loop at once.
class Server::Loop {
  public:
    explicit Loop(Server& server) : server_(server) {}
    ~Loop() {
        for (auto& [fd, client] : clients_) {
            ::close(fd);
            server_.connections_.fetch_sub(1);
        }
        if (epoll_ >= 0)
            ::close(epoll_);
    }
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    bool open() {
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        if (epoll_ < 0)
            return false;
        epoll_event wake{};
        wake.events = EPOLLIN;
        wake.data.fd = server_.wakeFd_;
        return ::epoll_ctl(epoll_, EPOLL_CTL_ADD, server_.wakeFd_, &wake) == 0 && listen(true);
    }

    void run() {
        epoll_event events[64];
        nextCheck_ = Clock::now() + kIdleTime;
        while (true) {
            const auto wait =
                std::chrono::ceil<std::chrono::milliseconds>(nextCheck_ - Clock::now());
            const int timeout = static_cast<int>(std::clamp<std::int64_t>(wait.count(), 0, 1000));
            const int count = ::epoll_wait(epoll_, events, 64, timeout);
            if (count < 0 && errno != EINTR)
                return;
            const auto now = Clock::now();
            for (int i = 0; i < count; ++i) {
                const int fd = events[i].data.fd;
                if (fd == server_.wakeFd_)
                    return;
                if (fd == server_.listenFd_) {
                    acceptAll(now);
                    continue;
                }
                const auto it = clients_.find(fd);
                if (it == clients_.end())
                    continue;
                Client& client = *it->second;
                if (events[i].events & EPOLLERR) {
                    close(client);
                    continue;
                }
                if ((events[i].events & (EPOLLIN | EPOLLHUP)) && !read(client))
                    continue;
                serve(client, now);
            }
            if (Clock::now() >= nextCheck_)
                sweep(Clock::now());
        }
    }

  private:
    struct Client {
        int fd = -1;
        HttpConnection http;
        Clock::time_point deadline;
        Clock::time_point requestStart;
        bool requestBegun = false;
        bool sending = false;
        std::optional<HttpRequest> delayed;  // complete, waiting for the delay switch
        Clock::time_point readyAt;
        bool peerDone = false;  // the client has closed its side
        bool lingering = false;
        std::uint32_t events = 0;
    };

    bool listen(bool on) {
        if (!on)
            return ::epoll_ctl(epoll_, EPOLL_CTL_DEL, server_.listenFd_, nullptr) == 0;
        epoll_event accept{};
        accept.events = EPOLLIN | EPOLLEXCLUSIVE;
        accept.data.fd = server_.listenFd_;
        return ::epoll_ctl(epoll_, EPOLL_CTL_ADD, server_.listenFd_, &accept) == 0;
    }

    void soonest(Clock::time_point when) { nextCheck_ = std::min(nextCheck_, when); }

    void acceptAll(Clock::time_point now) {
        for (int i = 0; i < 64; ++i) {
            const int fd =
                ::accept4(server_.listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // The socket would stay readable and wake this loop at once, again and again.
                    listen(false);
                    acceptPaused_ = true;
                    acceptAgainAt_ = now + kAcceptPause;
                    soonest(acceptAgainAt_);
                }
                return;
            }
            if (server_.connections_.fetch_add(1) >= kMaxConnections) {
                server_.connections_.fetch_sub(1);
                ::close(fd);
                continue;
            }
            // Replies go out in one write each; without this, a reply that does not fill a
            // segment could wait for the client's delayed acknowledgement of the one before.
            int yes = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            auto client = std::make_unique<Client>();
            client->fd = fd;
            client->deadline = now + kIdleTime;
            client->events = EPOLLIN;
            epoll_event event{};
            event.events = client->events;
            event.data.fd = fd;
            if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
                server_.connections_.fetch_sub(1);
                ::close(fd);
                continue;
            }
            soonest(client->deadline);
            clients_.emplace(fd, std::move(client));
        }
    }

    // Reads what has come; false when the connection is gone.
    bool read(Client& client) {
        char buffer[16384];
        while (!client.peerDone && (client.lingering || client.http.buffered() < kMaxBuffered)) {
            const ssize_t got = ::recv(client.fd, buffer, sizeof buffer, 0);
            if (got > 0) {
                if (!client.lingering)
                    client.http.receive(std::string_view(buffer, static_cast<size_t>(got)));
                if (static_cast<size_t>(got) < sizeof buffer)
                    break;
                continue;
            }
            if (got == 0) {
                client.peerDone = true;
                break;
            }
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            close(client);
            return false;
        }
        return true;
    }

    void answer(Client& client, const HttpRequest& request) {
        const Reply reply = RequestHandler(server_.content_, server_.switches_)
                                .handle(toIncoming(request), epochSeconds());
        client.http.reply(request, reply);
        server_.log(requestLogLine(request.method, request.target, reply.status));
    }

    // Answers what has come complete, sends what it can, and decides how long the connection may
    // stay as it is.
    void serve(Client& client, Clock::time_point now) {
        if (client.lingering) {
            if (client.peerDone)
                close(client);
            return;
        }
        while (!client.delayed && !client.http.closing() &&
               client.http.output().size() < kMaxPendingOutput) {
            HttpConnection::Step step = client.http.next();
            if (step.kind == HttpConnection::Step::Kind::NeedMore)
                break;
            client.requestBegun = false;
            if (step.kind == HttpConnection::Step::Kind::Refused) {
                client.http.reply(step.request, step.refusal);
                server_.log(requestLogLine(orDash(step.request.method), orDash(step.request.target),
                                           step.refusal.status));
                break;
            }
            const auto delay = server_.switches_.delay();
            if (delay > std::chrono::milliseconds::zero()) {
                client.delayed = std::move(step.request);
                client.readyAt = now + delay;
                break;
            }
            answer(client, step.request);
        }

        std::string& output = client.http.output();
        size_t sent = 0;
        while (sent < output.size()) {
            const ssize_t wrote =
                ::send(client.fd, output.data() + sent, output.size() - sent, MSG_NOSIGNAL);
            if (wrote > 0) {
                sent += static_cast<size_t>(wrote);
                continue;
            }
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            close(client);
            return;
        }
        output.erase(0, sent);

        if (output.empty() && !client.delayed) {
            if (client.http.closing()) {
                ::shutdown(client.fd, SHUT_WR);
                if (client.peerDone) {
                    close(client);
                    return;
                }
                client.lingering = true;
                client.deadline = now + kLingerTime;
                soonest(client.deadline);
                watch(client, EPOLLIN);
                return;
            }
            // Nothing more will come, and what came complete is answered.
            if (client.peerDone) {
                close(client);
                return;
            }
        }

        if (client.delayed) {
            client.deadline = client.readyAt;
        } else if (!output.empty()) {
            if (!client.sending || sent > 0)
                client.deadline = now + kSendTime;
            client.sending = true;
        } else if (client.http.buffered() > 0) {
            client.sending = false;
            if (!client.requestBegun) {
                client.requestBegun = true;
                client.requestStart = now;
            }
            client.deadline = client.requestStart + kRequestTime;
        } else {
            client.sending = false;
            client.deadline = now + kIdleTime;
        }
        soonest(client.deadline);
        std::uint32_t wanted = 0;
        if (!client.peerDone && client.http.buffered() < kMaxBuffered)
            wanted |= EPOLLIN;
        if (!output.empty())
            wanted |= EPOLLOUT;
        watch(client, wanted);
    }

    void watch(Client& client, std::uint32_t wanted) {
        if (wanted == client.events)
            return;
        epoll_event event{};
        event.events = wanted;
        event.data.fd = client.fd;
        ::epoll_ctl(epoll_, EPOLL_CTL_MOD, client.fd, &event);
        client.events = wanted;
    }

    void close(Client& client) {
        const int fd = client.fd;
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        ::close(fd);
        server_.connections_.fetch_sub(1);
        clients_.erase(fd);
    }

    // Sends the replies whose delay is over and closes the connections whose time is up.
    void sweep(Clock::time_point now) {
        nextCheck_ = now + kIdleTime;
        if (acceptPaused_) {
            if (now >= acceptAgainAt_) {
                acceptPaused_ = !listen(true);
                acceptAgainAt_ = now + kAcceptPause;
            }
            if (acceptPaused_)
                soonest(acceptAgainAt_);
        }
        std::vector<int> due;
        for (const auto& [fd, client] : clients_)
            if (client->deadline <= now)
                due.push_back(fd);
        for (int fd : due) {
            const auto it = clients_.find(fd);
            if (it == clients_.end())
                continue;
            Client& client = *it->second;
            if (client.delayed && now >= client.readyAt) {
                const HttpRequest request = std::move(*client.delayed);
                client.delayed.reset();
                answer(client, request);
                serve(client, now);
            } else {
                // A request that never came whole, a reply never taken, or an idle connection.
                close(client);
            }
        }
        for (const auto& [fd, client] : clients_) soonest(client->deadline);
    }

    Server& server_;
    int epoll_ = -1;
    std::unordered_map<int, std::unique_ptr<Client>> clients_;
    Clock::time_point nextCheck_;
    bool acceptPaused_ = false;
    Clock::time_point acceptAgainAt_;
};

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
    if (!loops_.empty())
        return true;
    if (!content_.exists()) {
        log("pomuta-services: content folder not found: " + content_.root().string());
        return false;
    }
    const int wanted = port_ != 0 ? port_ : options_.port;
    int bound = 0;
    listenFd_ = openListener(options_.bind, wanted, bound);
    if (listenFd_ < 0) {
        log("pomuta-services: cannot listen on " + options_.bind + ":" + std::to_string(wanted));
        return false;
    }
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), kMinLoops, kMaxLoops);
    bool opened = wakeFd_ >= 0;
    for (unsigned i = 0; opened && i < count; ++i) {
        loops_.push_back(std::make_unique<Loop>(*this));
        opened = loops_.back()->open();
    }
    if (!opened) {
        loops_.clear();
        if (wakeFd_ >= 0)
            ::close(wakeFd_);
        ::close(listenFd_);
        listenFd_ = wakeFd_ = -1;
        log("pomuta-services: cannot start its event loops");
        return false;
    }
    for (auto& loop : loops_) threads_.emplace_back([loop = loop.get()] { loop->run(); });
    port_ = bound;
    return true;
}

void Server::stop() {
    std::lock_guard lock(lifecycleMutex_);
    if (loops_.empty())
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t woken = ::write(wakeFd_, &one, sizeof one);
    for (auto& thread : threads_) thread.join();
    threads_.clear();
    loops_.clear();
    ::close(listenFd_);
    ::close(wakeFd_);
    listenFd_ = wakeFd_ = -1;
}

bool Server::running() const {
    std::lock_guard lock(lifecycleMutex_);
    return !loops_.empty();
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

}  // namespace services
