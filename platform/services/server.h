#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/content_folder.h"
#include "services/switches.h"

namespace services {

// pomuta-services in one object: the content server's paths and the weather endpoint on one
// HTTP port. Tests and the headless runner start it in-process on an ephemeral loopback port;
// the program runs one until it is told to stop.
//
//   services::Server server;              // 127.0.0.1, port chosen at start, assets/server/
//   server.start();                       // server.baseUrl() == "http://127.0.0.1:<port>"
//   server.switches().failPath(services::paths::kConfig);
//   server.stop();                        // connections are refused from now on...
//   server.start();                       // ...and accepted again on the same port
//
// A few threads each run an event loop over their share of the connections, so a connection
// costs a slot, never a thread: a client that sends its request slowly or not at all keeps no
// one else waiting. Requests on a connection are answered in the order they came, pipelined
// ones included (HttpConnection reads them).
class Server {
  public:
    struct Options {
        std::string bind = "127.0.0.1";
        int port = 0;  // 0: the system chooses a free port at the first start
        std::filesystem::path content = defaultContentFolder();
    };
    using LogSink = std::function<void(const std::string& line)>;

    // The content folder packaged with the app (assets/server/).
    static std::filesystem::path defaultContentFolder();

    Server();
    explicit Server(Options options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens (on the port of the previous start, if there was one). False, with a log line,
    // when the content folder is missing or the address cannot be bound; true if running already.
    bool start();
    // Stops listening and closes every connection, once the requests being answered are; a reply
    // still waiting for its delay is not sent.
    void stop();
    bool running() const;

    // The listening port: chosen at the first start and kept across stop and start; 0 before.
    int port() const;
    // "http://<bind>:<port>", the base address the app's settings point at.
    std::string baseUrl() const;

    Switches& switches() { return switches_; }
    const ContentFolder& content() const { return content_; }

    // Where the one line per request goes (and start failures); standard error by default.
    void setLogSink(LogSink sink);

  private:
    class Loop;

    void log(const std::string& line) const;

    const Options options_;
    const ContentFolder content_;
    Switches switches_;

    mutable std::mutex lifecycleMutex_;
    int listenFd_ = -1;
    int wakeFd_ = -1;  // readable once stop() asks every loop to end
    std::vector<std::unique_ptr<Loop>> loops_;
    std::vector<std::thread> threads_;
    std::atomic<int> connections_{0};
    int port_ = 0;

    mutable std::mutex logMutex_;
    LogSink sink_;
};

}  // namespace services
