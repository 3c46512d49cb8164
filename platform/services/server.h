#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "services/content_folder.h"
#include "services/switches.h"

namespace httplib {
class Server;
}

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
    // Stops listening and waits for the requests in progress (a delayed reply is cut short).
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
    void log(const std::string& line) const;
    void waitForDelay();

    const Options options_;
    const ContentFolder content_;
    Switches switches_;

    mutable std::mutex lifecycleMutex_;
    std::unique_ptr<httplib::Server> http_;
    std::thread listener_;
    int port_ = 0;

    mutable std::mutex logMutex_;
    LogSink sink_;

    std::mutex delayMutex_;
    std::condition_variable delayWake_;
    bool stopping_ = false;
};

}  // namespace services
