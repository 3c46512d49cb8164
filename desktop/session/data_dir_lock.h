#pragma once

#include <string>

namespace desktop {

// The hold of one process on a data directory: an exclusive advisory lock (flock) on the
// directory itself, so taking it creates or changes nothing inside, and it works on a directory
// that cannot be written. The app holds it for as long as it runs; so must any command that
// replaces the store (a restore). Commands that only read the store (export, backup) need not
// take it: the store's own transactions give them a consistent reading beside a running app.
//
// The kernel lets the lock go when the process ends, however it ends, so a crash never leaves a
// stale lock behind. The descriptor is not inherited by programs the app starts (the browser),
// which would otherwise keep the directory held after the app has gone.
class DataDirLock {
  public:
    enum class Outcome {
        Held,    // this object now holds the directory
        InUse,   // another process (or another lock object in this one) holds it
        Failed,  // the directory cannot be opened or locked at all; see error()
    };

    DataDirLock() = default;
    ~DataDirLock() { release(); }
    DataDirLock(DataDirLock&& other) noexcept;
    DataDirLock& operator=(DataDirLock&& other) noexcept;
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // Tries once, without waiting, to hold `dir` (which must exist). Releases what this object
    // held before.
    Outcome acquire(const std::string& dir);
    void release();
    bool held() const { return fd_ >= 0; }
    // The directory held, or last asked for.
    const std::string& dir() const { return dir_; }
    // Why the last acquire did not give the lock, as one English phrase; empty when it did.
    const std::string& error() const { return error_; }

  private:
    int fd_ = -1;
    std::string dir_;
    std::string error_;
};

}  // namespace desktop
