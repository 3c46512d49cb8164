#include "engine/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine {
namespace {

// A second name of a regular file (a hard link) is a regular file: backups that link unchanged
// files (cp -al, rsnapshot) give every file of the folder one, and only their owner can make
// them where the kernel protects hard links.
std::string kindOf(const struct stat& st) {
    const mode_t mode = st.st_mode;
    if (S_ISREG(mode))
        return "a regular file";
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a device";
}

std::string notRegular(const std::string& path, const std::string& kind) {
    return path + " is " + kind + ", not a regular file";
}

std::string failed(const std::string& what, const std::string& path, int err) {
    return "cannot " + what + " " + path + " (" + std::strerror(err) + ")";
}

bool writeAll(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string dataFileKind(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return {};
    return kindOf(st);
}

bool checkDataFile(const std::string& path, std::string& error) {
    const std::string kind = dataFileKind(path);
    if (kind.empty() || kind == "a regular file")
        return true;
    error = notRegular(path, kind);
    return false;
}

int openDataFile(const std::string& path, int flags, std::string& error) {
    // O_NONBLOCK keeps a FIFO from holding the open; it means nothing to a regular file.
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        // O_NOFOLLOW fails a link with ELOOP; a folder opened for writing fails with EISDIR.
        const std::string kind = dataFileKind(path);
        if (!kind.empty() && kind != "a regular file")
            error = notRegular(path, kind);
        else
            error = failed("open", path, err);
        errno = err;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        error = failed("open", path, err);
        errno = err;
        return -1;
    }
    if (const std::string kind = kindOf(st); kind != "a regular file") {
        ::close(fd);
        error = notRegular(path, kind);
        errno = EINVAL;
        return -1;
    }
    if ((flags & O_ACCMODE) != O_RDONLY && (st.st_mode & 077) != 0)
        ::fchmod(fd, st.st_mode & 0700);
    // Reads and writes of a regular file never block; the flag only served the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::optional<std::string> readDataFile(const std::string& path, size_t cap, std::string& error) {
    error.clear();
    const int fd = openDataFile(path, O_RDONLY, error);
    if (fd < 0) {
        if (errno == ENOENT && dataFileKind(path).empty())
            error.clear();
        return std::nullopt;
    }
    std::string content;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = failed("read", path, errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        if (content.size() + static_cast<size_t>(n) > cap) {
            error = path + " is larger than " + std::to_string(cap) + " bytes";
            ::close(fd);
            return std::nullopt;
        }
        content.append(buffer.data(), static_cast<size_t>(n));
    }
    ::close(fd);
    return content;
}

bool appendDataFile(const std::string& path, const std::string& text, std::string& error) {
    const int fd = openDataFile(path, O_WRONLY | O_APPEND | O_CREAT, error);
    if (fd < 0)
        return false;
    const bool ok = writeAll(fd, text.data(), text.size());
    const int err = errno;
    ::close(fd);
    if (!ok)
        error = failed("write", path, err);
    return ok;
}

bool writeFileAtomically(const std::string& path, const std::string& content, std::string& error,
                         mode_t mode) {
    if (!checkDataFile(path, error))
        return false;
    // mkostemp replaces the six trailing X's with a name of its own and creates the file 0600 with
    // O_EXCL, so nothing planted under the name is opened.
    std::string tmp = path + ".tmp-" + std::string(6, 'X');
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = failed("create a file beside", path, errno);
        return false;
    }
    bool ok =
        ::fchmod(fd, mode) == 0 && writeAll(fd, content.data(), content.size()) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok) {
        // Checked again just before the rename: what stands there now is what gets replaced.
        if (!checkDataFile(path, error)) {
            ::unlink(tmp.c_str());
            return false;
        }
        if (::rename(tmp.c_str(), path.c_str()) == 0)
            return true;
        err = errno;
    }
    ::unlink(tmp.c_str());
    error = failed("write", path, err);
    return false;
}

bool makePrivateFolder(const std::string& dir, bool& tightened, std::string& error) {
    tightened = false;
    std::string path = dir;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) {
        error = "no folder named";
        return false;
    }
    // The missing parents first, each private: a folder the app makes is nobody else's.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string parent = path.substr(0, slash);
        if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) {
            error = failed("create the folder", parent, errno);
            return false;
        }
    }
    bool made = ::mkdir(path.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) {
        error = failed("create the folder", path, errno);
        return false;
    }
    // The folder itself may be a link the user made to a folder elsewhere (another disk); what
    // it holds is checked file by file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        const std::string kind = dataFileKind(path);
        error = !kind.empty() && kind != "a folder" ? path + " is " + kind + ", not a folder"
                                                    : failed("open the folder", path, err);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && made && (st.st_mode & 07777) != 0700)
        ok = ::fchmod(fd, 0700) == 0;
    else if (ok && !made && (st.st_mode & 077) != 0) {
        ok = ::fchmod(fd, st.st_mode & 0700) == 0;
        tightened = ok;
    }
    const int err = errno;
    ::close(fd);
    if (!ok) {
        error = failed("make private the folder", path, err);
        return false;
    }
    return true;
}

}  // namespace engine
