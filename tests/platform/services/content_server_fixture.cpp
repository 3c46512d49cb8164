/*
 * Sends HTTP requests and runs an nginx to answer them. fetch goes through libcurl or, when the
 * exchange carries raw bytes, through a plain socket and a small reply parser; both ways fill the
 * same Answer. NginxServer starts the serve script as a child process on a free loopback port and
 * keeps its log and work directory below its own temporary directory. baseUrl is of use only after
 * start has returned true, and the pid kept from then on is what stop signals and reaps.
 */
#include "content_server_fixture.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace services::testing {
namespace fs = std::filesystem;
namespace {

// libcurl hands the body over in pieces that are not zero-terminated, hence the explicit length.
// Returning any other count than it passed in would abort the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

std::string lower(std::string text) {
    // The inner cast matters: tolower is undefined for negative values, which a plain char above
    // 0x7F can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// libcurl calls this once per header line, including the status line and the closing blank line.
// Those normally have no colon and are skipped, but still have to be reported as consumed.
size_t readHeader(char* data, size_t size, size_t count, void* target) {
    auto& answer = *static_cast<Answer*>(target);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return size * count;
    const std::string name = lower(line.substr(0, colon));
    std::string value = line.substr(colon + 1);
    // If the value is nothing but spaces, the search gives npos and the erase empties it.
    value.erase(0, value.find_first_not_of(' '));
    if (name == "content-type")
        answer.contentType = value;
    else if (name == "content-encoding")
        answer.contentEncoding = value;
    else if (name == "vary")
        answer.vary = value;
    else if (name == "allow")
        answer.allow = value;
    else if (name == "cache-control")
        answer.cacheControl = value;
    return size * count;
}

// Tells whether something accepts connections on this loopback port; it sends nothing and closes
// at once.
bool connects(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

int portOf(const std::string& baseUrl) {
    return std::atoi(baseUrl.substr(baseUrl.rfind(':') + 1).c_str());
}
}  // namespace

// Sends the bytes untouched and returns whatever came back. Reading ends when the peer closes,
// when quietMs pass without data, when timeoutMs are used up, or when enough accepts the reply so
// far. A failed connection gives an empty string, just like a silent server.
std::string exchangeRaw(int port, const std::string& request, int quietMs, int timeoutMs,
                        const std::function<bool(const std::string&)>& enough) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return {};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the process.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        char buffer[16384];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd wait{fd, POLLIN, 0};
            const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  deadline - std::chrono::steady_clock::now())
                                                  .count());
            // Waits for the shorter of the two limits: with quietMs 300 and 120 ms left, 120. The
            // floor of 0 is needed because a negative timeout makes poll wait forever.
            if (::poll(&wait, 1, std::max(0, std::min(quietMs, left))) <= 0)
                break;
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            reply.append(buffer, static_cast<size_t>(got));
            // Spares the quiet wait at the end when the server keeps the connection open.
            if (enough && enough(reply))
                break;
        }
    }
    ::close(fd);
    return reply;
}

// Reads one final reply from the start of bytes. ok stays false until the reply is complete, so
// this also serves as the test for having read enough. On success used receives the length
// consumed, where a following reply would begin; on failure it is left alone.
Answer parseReply(const std::string& bytes, bool head, size_t* used) {
    Answer answer;
    size_t at = 0;
    size_t length = 0;
    while (true) {
        const size_t end = bytes.find("\r\n\r\n", at);
        if (end == std::string::npos || bytes.compare(at, 9, "HTTP/1.1 ") != 0) {
            answer.error = "no reply in: " + bytes.substr(at, 200);
            return answer;
        }
        // "HTTP/1.1 " is 9 characters long, so the three digits of the status start at offset 9.
        answer.status = std::atol(bytes.substr(at + 9, 3).c_str());
        // Reset for each header block, so nothing from an interim reply shows up in the final one.
        answer.contentType.clear();
        answer.contentEncoding.clear();
        answer.vary.clear();
        answer.allow.clear();
        answer.cacheControl.clear();
        length = 0;
        std::istringstream lines(bytes.substr(at, end - at));
        std::string line;
        // Drops the status line, which has been read above.
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            const std::string name = lower(line.substr(0, colon));
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            if (name == "content-type")
                answer.contentType = value;
            else if (name == "allow")
                answer.allow = value;
            else if (name == "cache-control")
                answer.cacheControl = value;
            else if (name == "content-encoding")
                answer.contentEncoding = value;
            else if (name == "vary")
                answer.vary = value;
            else if (name == "content-length")
                length = std::strtoul(value.c_str(), nullptr, 10);
        }
        at = end + 4;
        // A 1xx reply has no body and is followed by another header block, so the loop goes on
        // right behind it.
        if (answer.status >= 200)
            break;
    }
    // A reply to HEAD may announce the length of a body that is never sent.
    if (head)
        length = 0;
    // at never exceeds the size, so the subtraction cannot wrap. With 10 bytes left and a
    // Content-Length of 25 the reply is still incomplete.
    if (bytes.size() - at < length) {
        answer.error = "reply cut short";
        return answer;
    }
    answer.body = bytes.substr(at, length);
    answer.ok = true;
    if (used)
        *used = at + length;
    return answer;
}

// ok means that the exchange itself worked: a 404 is ok with status 404. decode affects only
// requests made through libcurl; a raw exchange returns the body as it was sent.
Answer fetch(const std::string& baseUrl, const Exchange& exchange, bool decode) {
    if (exchange.raw)
        return parseReply(exchangeRaw(portOf(baseUrl), *exchange.raw, 300, 5000,
                                      [&](const std::string& bytes) {
                                          return parseReply(bytes, exchange.method == "HEAD").ok;
                                      }),
                          exchange.method == "HEAD");
    Answer answer;
    CURL* curl = curl_easy_init();
    if (!curl) {
        answer.error = "curl_easy_init failed";
        return answer;
    }
    const std::string url = baseUrl + exchange.target;
    curl_slist* headers = nullptr;
    for (const auto& header : exchange.headers)
        headers = curl_slist_append(headers, header.c_str());
    // libcurl would otherwise wait for a "100 Continue" that neither server needs.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps libcurl from folding "/../" and "/./" in the target, so the server sees the path as
    // written.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 5L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Closes the connection after the transfer instead of keeping it for reuse.
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    // Makes libcurl ask for gzip and unpack the body; otherwise the body stays as the server sent
    // it.
    if (decode)
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
    if (exchange.method == "HEAD") {
        // Setting only the method name to HEAD would leave libcurl waiting for a body.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (exchange.body) {
        // libcurl does not copy this data, so the exchange has to outlive the transfer. The
        // explicit size lets the body contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, exchange.body->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(exchange.body->size()));
        // POSTFIELDS alone would send POST; this replaces just the method word.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, exchange.method.c_str());
    } else if (exchange.method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, exchange.method.c_str());
    }
    const CURLcode result = curl_easy_perform(curl);
    answer.ok = result == CURLE_OK;
    if (!answer.ok)
        answer.error = curl_easy_strerror(result);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    // The list has to stay alive until the transfer is over, because libcurl only keeps a pointer
    // to it.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return answer;
}

fs::path nginxServeScript() {
    return POMUTA_NGINX_SERVE;
}

// Binds with port 0, for which the system picks a free port, and reads the choice back. The socket
// is closed before returning, so the port is not reserved for the caller. Returns 0 on failure.
int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// A file that cannot be opened reads as an empty string.
std::string readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

NginxServer::NginxServer(fs::path content, int workers, std::vector<std::string> launcher)
    : content_(std::move(content)),
      workers_(workers),
      launcher_(std::move(launcher)),
      dir_("pomuta-nginx") {}

NginxServer::~NginxServer() {
    stop();
}

fs::path NginxServer::workDir() const {
    return fs::path(dir_.path()) / "work";
}

std::string NginxServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

// Reads the file anew on each call, so lines written since the last call are included.
std::vector<std::string> NginxServer::accessLog() const {
    std::vector<std::string> lines;
    std::istringstream text(readWholeFile(workDir() / "access.log"));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

// Does nothing if the server already runs. Only a taken port leads to another attempt, five in
// all; any other failure ends at once, with the reason in error_.
bool NginxServer::start() {
    if (running())
        return true;
    if (dir_.path().empty()) {
        error_ = "no temporary directory";
        return false;
    }
    // Another program may take the port between asking and binding; a new one is asked for then.
    for (int attempt = 0; attempt < 5; ++attempt) {
        bool portTaken = false;
        if (startOn(freeLoopbackPort(), portTaken))
            return true;
        if (!portTaken)
            return false;
    }
    return false;
}

// Makes one attempt: spawns the script, then polls until the server accepts connections, the child
// exits or 20 s pass. Each failure after the spawn reaps the child before returning.
bool NginxServer::startOn(int port, bool& portTaken) {
    const std::string log = (fs::path(dir_.path()) / "serve.log").string();
    const std::string script = nginxServeScript().string();
    const std::string portText = std::to_string(port);
    const std::string contentText = content_.string();
    const std::string workText = workDir().string();
    const std::string workersText = std::to_string(workers_);
    // Holds bare pointers into launcher_ and the strings above, which therefore have to live until
    // the spawn. The launcher's words come first, so if there are any, the first is the program
    // run and the script becomes an argument.
    std::vector<const char*> argv;
    for (const auto& word : launcher_) argv.push_back(word.c_str());
    for (const char* word :
         {script.c_str(), "--port", portText.c_str(), "--content", contentText.c_str(), "--dir",
          workText.c_str(), "--workers", workersText.c_str()})
        argv.push_back(word);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in order: stdout must already point at the log when stderr is made a copy of
    // it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr,
                                     const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        error_ = std::string("cannot run ") + argv[0];
        return false;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // With WNOHANG this returns 0 while the child still runs. An exit at this stage counts as
        // a failure, whatever its status.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            const std::string output = readWholeFile(log);
            portTaken = output.find("Address already in use") != std::string::npos;
            error_ = "serve exited with status " +
                     std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ": " + output;
            return false;
        }
        // nginx writes its pid file once its sockets listen.
        if (fs::exists(workDir() / "nginx.pid") && connects(port)) {
            // Stored only on success, so a failed attempt leaves both fields unchanged.
            pid_ = pid;
            port_ = port;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    error_ = "nginx did not come up within 20 s: " + readWholeFile(log);
    return false;
}

// Sends the signal and gives the child 20 s to exit before killing it. Returns its exit status, or
// -1 if nothing was running, a signal ended it or it had to be killed.
int NginxServer::stop(int signal) {
    if (!running())
        return -1;
    const pid_t pid = pid_;
    pid_ = -1;
    ::kill(pid, signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

}  // namespace services::testing
