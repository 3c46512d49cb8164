/*
 * Finds files by name in an ordered list of folders, reads them whole, and keeps the path of the
 * app's own data folder. Both readers go through fullPath(), so a name found nowhere gives
 * nullopt. The set of failing paths makes writeFailed() report a file once until writeSucceeded()
 * clears it.
 */
#include "engine/files.h"

#include "engine/context.h"
#include "engine/data_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {
namespace fs = std::filesystem;

Files& Files::shared() {
    return Context::current().files();
}

Files::Files() {
    reset();
}

void Files::reset() {
    writeFailureHandler_ = nullptr;
    failing_.clear();
    searchPaths_ = {std::string(POMUTA_ASSETS_DIR) + "/", std::string(POMUTA_GENERATED_DIR) + "/"};
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A variable that is set but empty counts as unset. With XDG_DATA_HOME=/x the folder is
    // /x/pomuta/; with neither variable it lies under the current directory.
    if (xdg && *xdg)
        writable_ = std::string(xdg) + "/pomuta/";
    else if (home && *home)
        writable_ = std::string(home) + "/.local/share/pomuta/";
    else
        writable_ = "./pomuta-data/";
}

std::string Files::fullPath(const std::string& name) const {
    if (name.empty())
        return {};
    // With an error code, a path that cannot be examined counts as not found instead of throwing.
    std::error_code ec;
    if (name.front() == '/')
        return fs::is_regular_file(name, ec) ? name : std::string();
    for (const auto& dir : searchPaths_) {
        std::string p = dir;
        if (!p.empty() && p.back() != '/')
            p += '/';
        p += name;
        if (fs::is_regular_file(p, ec))
            return p;
    }
    return {};
}

std::optional<std::vector<unsigned char>> Files::readBytes(const std::string& name) const {
    const std::string path = fullPath(name);
    if (path.empty())
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::optional<std::string> Files::readText(const std::string& name) const {
    const std::string path = fullPath(name);
    if (path.empty())
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Files::writablePath() const {
    // Only made when missing: an existing folder is tightened once, by the session that says so.
    struct stat st {};
    if (::lstat(writable_.c_str(), &st) != 0 && errno == ENOENT) {
        bool tightened = false;
        std::string error;
        // The result is not passed on: the path is returned even when the folder could not be
        // made, so a caller learns of it only from its own file operations.
        makePrivateFolder(writable_, tightened, error);
    }
    return writable_;
}

void Files::setWritablePath(const std::string& dir) {
    writable_ = dir;
    if (writable_.empty() || writable_.back() != '/')
        writable_ += '/';
}

void Files::writeFailed(const std::string& path, const std::string& error) {
    // insert() tells whether the path is new here. Two failures, a success and another failure
    // call the handler twice, for the first and the last.
    if (!failing_.insert(path).second)
        return;
    if (writeFailureHandler_)
        writeFailureHandler_(path, error);
}

void Files::writeSucceeded(const std::string& path) {
    failing_.erase(path);
}

bool writeFileAtomically(const std::string& path, const std::string& content) {
    std::string error;
    return writeFileAtomically(path, content, error);
}

}  // namespace engine
