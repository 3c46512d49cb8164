#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {

// The engine's file utilities: names are looked up in the search paths in order (the packaged
// assets, then the generated art); the writable directory holds the store, cookies, captures.
class Files {
  public:
    static Files& shared();

    void setSearchPaths(std::vector<std::string> paths) { searchPaths_ = std::move(paths); }
    void addSearchPath(const std::string& path) { searchPaths_.push_back(path); }
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }

    // Full path of a name (an absolute path is returned as is when it exists); empty when the
    // file is in none of the search paths.
    std::string fullPath(const std::string& name) const;
    bool exists(const std::string& name) const { return !fullPath(name).empty(); }
    std::optional<std::string> readText(const std::string& name) const;
    std::optional<std::vector<unsigned char>> readBytes(const std::string& name) const;

    // Ends with '/'. Created on first use, private to its user (0700) as its missing parents.
    std::string writablePath() const;
    void setWritablePath(const std::string& dir);

    // A file of the writable directory that could not be written during the run; `error` is
    // the one line that names it. The handler (the session's, which tells the user) hears of
    // the first failure of a file, and again only after that file was written once more.
    // Main thread only.
    void writeFailed(const std::string& path, const std::string& error);
    void writeSucceeded(const std::string& path);
    void setWriteFailureHandler(
        std::function<void(const std::string& path, const std::string& error)> handler) {
        writeFailureHandler_ = std::move(handler);
    }

    // The built-in search paths (assets and generated art), the default writable directory, no
    // failure handler and no failing file.
    void reset();

  private:
    friend class Context;
    Files();
    std::vector<std::string> searchPaths_;
    std::string writable_;
    std::function<void(const std::string&, const std::string&)> writeFailureHandler_;
    std::set<std::string> failing_;
};

// Writes a whole file atomically (a private temporary file, synced, then renamed); the form with
// the reason is in engine/data_file.h.
bool writeFileAtomically(const std::string& path, const std::string& content);

}  // namespace engine
