#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// What the store's tests plant where a file of theirs should be, and the means to watch what
// the code under test does with it.
namespace odd_files {
namespace fs = std::filesystem;

enum class Kind { Link, DanglingLink, Fifo, Device, Folder };

// The words the one-line refusals use for what stands there.
inline const char* words(Kind kind) {
    switch (kind) {
        case Kind::Link:
        case Kind::DanglingLink:
            return "is a symbolic link, not a regular file";
        case Kind::Fifo:
            return "is a FIFO, not a regular file";
        case Kind::Device:
            return "is a device, not a regular file";
        case Kind::Folder:
            return "is a folder, not a regular file";
    }
    return "";
}

inline const char* name(Kind kind) {
    switch (kind) {
        case Kind::Link:
            return "a link to a file elsewhere";
        case Kind::DanglingLink:
            return "a link to nothing";
        case Kind::Fifo:
            return "a FIFO";
        case Kind::Device:
            return "a device";
        case Kind::Folder:
            return "a folder";
    }
    return "";
}

// Puts `kind` at `path`; a link points at `target`. False when this system does not let us make
// it (a device needs the right to mknod).
inline bool plant(const fs::path& path, Kind kind, const fs::path& target) {
    switch (kind) {
        case Kind::Link:
            return ::symlink(target.c_str(), path.c_str()) == 0;
        case Kind::DanglingLink:
            return ::symlink((target.string() + ".missing").c_str(), path.c_str()) == 0;
        case Kind::Fifo:
            return ::mkfifo(path.c_str(), 0600) == 0;
        case Kind::Device:
            // The null device, made here: nothing in /dev is ever put at risk.
            return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
        case Kind::Folder:
            return ::mkdir(path.c_str(), 0700) == 0;
    }
    return false;
}

// The names in `dir`, sorted: what a test compares before and after to tell nothing changed.
inline std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The whole content of the file at `path`; empty when it cannot be read.
inline std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The file type and permission bits at `path`, without following a link; 0 when nothing is there.
inline mode_t modeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Restores the umask a test widened, so no later test creates files under it.
struct UmaskScope {
    explicit UmaskScope(mode_t mask) : old(::umask(mask)) {}
    ~UmaskScope() { ::umask(old); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;
    mode_t old;
};

// Code that opens a FIFO for reading the blocking way waits until someone opens it for writing.
// While this lives, whoever waits so is let go at once (the FIFO is opened for writing and
// closed, so the reader sees an empty file): a test then fails on what the code did with it
// instead of hanging.
class FifoReleaser {
  public:
    explicit FifoReleaser(fs::path fifo) : fifo_(std::move(fifo)), thread_([this] { run(); }) {}
    ~FifoReleaser() {
        stop_ = true;
        thread_.join();
    }
    FifoReleaser(const FifoReleaser&) = delete;
    FifoReleaser& operator=(const FifoReleaser&) = delete;

  private:
    void run() {
        while (!stop_) {
            // Opening for writing without blocking succeeds only while a reader has it open.
            const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    fs::path fifo_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace odd_files
