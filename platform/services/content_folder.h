#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace services {

// The services' content on disk. Files are named by numbers only, so no text from a request ever
// becomes part of a path:
//   config.json                          the configuration document
//   talk/<look>/<weather>/<number>.json  talk documents of a look (1-5) and weather (0-5, 99)
//   wanko/<number>.json                  documents of the second talk source
// The numbers of one kind run from 1 without gaps; the first missing number ends them.
class ContentFolder {
  public:
    static constexpr int kMaxDocumentNumber = 999;

    explicit ContentFolder(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }
    bool exists() const;

    std::optional<std::string> configDocument() const;
    std::optional<std::string> talkDocument(int look, int weather, int number) const;
    std::optional<std::string> secondTalkDocument(int number) const;

    // How many documents there are, counting 1, 2, ... up to the first missing one.
    int talkCount(int look, int weather) const;
    int secondTalkCount() const;

  private:
    std::filesystem::path talkPath(int look, int weather, int number) const;
    std::filesystem::path secondTalkPath(int number) const;
    static std::optional<std::string> read(const std::filesystem::path& path);

    std::filesystem::path root_;
};

}  // namespace services
