/*
 * Holds a directory through an flock on its open descriptor. acquire keeps the descriptor in fd_
 * only once the lock is taken, so fd_ >= 0 means held; release closes it. A move leaves -1 behind,
 * so one object alone closes it.
 */
#include "session/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace desktop {

DataDirLock::DataDirLock(DataDirLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      dir_(std::move(other.dir_)),
      error_(std::move(other.error_)) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
    if (this != &other) {
        // Without this the old descriptor would leak and its directory stay locked.
        release();
        fd_ = std::exchange(other.fd_, -1);
        dir_ = std::move(other.dir_);
        error_ = std::move(other.error_);
    }
    return *this;
}

DataDirLock::Outcome DataDirLock::acquire(const std::string& dir) {
    release();
    dir_ = dir;
    error_.clear();
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error_ = std::string("cannot open the directory (") + std::strerror(errno) + ")";
        return Outcome::Failed;
    }
    int rc;
    // A signal can interrupt the call; that says nothing about the lock, so it is tried again.
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved first, since close may change errno.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            error_ = "another pomuta process is using it";
            return Outcome::InUse;
        }
        error_ = std::string("cannot lock the directory (") + std::strerror(err) + ")";
        return Outcome::Failed;
    }
    fd_ = fd;
    return Outcome::Held;
}

void DataDirLock::release() {
    if (fd_ < 0)
        return;
    // Closing the only descriptor of the lock releases it.
    ::close(fd_);
    fd_ = -1;
}

}  // namespace desktop
