/*
 * Reads the numbered documents below a root folder and counts them, going to the disk on each call
 * and keeping nothing in memory. Files added or changed while the program runs therefore show up
 * in the next answer.
 */
#include "services/content_folder.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace services {
namespace {
// Probes 1, 2, 3 and so on through pathOf: with 1, 2 and 4 on disk the result is 2. The error code
// overload makes an unreadable path count as missing instead of throwing, and the limit bounds the
// number of probes.
int countPresent(const auto& pathOf) {
    int count = 0;
    std::error_code ec;
    while (count < ContentFolder::kMaxDocumentNumber &&
           std::filesystem::is_regular_file(pathOf(count + 1), ec))
        ++count;
    return count;
}
}  // namespace

bool ContentFolder::exists() const {
    std::error_code ec;
    return std::filesystem::is_directory(root_, ec);
}

std::optional<std::string> ContentFolder::configDocument() const {
    return read(root_ / "config.json");
}

std::optional<std::string> ContentFolder::talkDocument(int look, int weather, int number) const {
    return read(talkPath(look, weather, number));
}

std::optional<std::string> ContentFolder::secondTalkDocument(int number) const {
    return read(secondTalkPath(number));
}

int ContentFolder::talkCount(int look, int weather) const {
    return countPresent([&](int n) { return talkPath(look, weather, n); });
}

int ContentFolder::secondTalkCount() const {
    return countPresent([&](int n) { return secondTalkPath(n); });
}

// Look 2, weather 99, number 7 gives talk/2/99/7.json below the root. Ranges are left to the
// caller.
std::filesystem::path ContentFolder::talkPath(int look, int weather, int number) const {
    return root_ / "talk" / std::to_string(look) / std::to_string(weather) /
           (std::to_string(number) + ".json");
}

std::filesystem::path ContentFolder::secondTalkPath(int number) const {
    return root_ / "wanko" / (std::to_string(number) + ".json");
}

// An empty file yields an empty string, not nothing.
std::optional<std::string> ContentFolder::read(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return text.str();
}

}  // namespace services
