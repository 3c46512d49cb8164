#include "engine/files.h"

#include "engine/data_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {
namespace fs = std::filesystem;

Files& Files::shared() {
    static Files files;
    return files;
}

Files::Files() {
    reset();
}

void Files::reset() {
    searchPaths_ = {std::string(POMUTA_ASSETS_DIR) + "/", std::string(POMUTA_GENERATED_DIR) + "/"};
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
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
    std::error_code ec;
    fs::create_directories(writable_, ec);
    return writable_;
}

void Files::setWritablePath(const std::string& dir) {
    writable_ = dir;
    if (writable_.empty() || writable_.back() != '/')
        writable_ += '/';
}

bool writeFileAtomically(const std::string& path, const std::string& content) {
    std::string error;
    return writeFileAtomically(path, content, error);
}

}  // namespace engine
