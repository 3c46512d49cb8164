// docs/architecture.md is where a newcomer looks for a folder, so every folder at the top of the
// tree and every folder of src/, platform/ and desktop/ is named there, written `name/` as the
// page writes them.

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/testing.h"
#include "tests/docs/doc_text.h"

namespace fs = std::filesystem;

namespace {

using doc_text::lines;
using doc_text::readText;

// The folder patterns of the root's .gitignore ("/build/", "/build-*/"): build trees are not part
// of the tree.
std::vector<std::string> ignoredFolders(const fs::path& root) {
    std::vector<std::string> patterns;
    std::istringstream lines(readText(root / ".gitignore"));
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > 2 && line.front() == '/' && line.back() == '/')
            patterns.push_back(line.substr(1, line.size() - 2));
    }
    return patterns;
}

std::vector<std::string> foldersOf(const fs::path& dir, const std::vector<std::string>& ignored) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory() || entry.is_symlink() || name == ".git")
            continue;
        if (std::any_of(ignored.begin(), ignored.end(), [&](const std::string& p) {
                return ::fnmatch(p.c_str(), name.c_str(), 0) == 0;
            }))
            continue;
        out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The folders the page does not name, as "`path/`".
std::vector<std::string> unnamedFolders(const fs::path& root) {
    const std::string page = readText(root / "docs" / "architecture.md");
    std::vector<std::string> missing;
    const auto check = [&](const std::string& path) {
        const std::string written = "`" + path + "/`";
        if (page.find(written) == std::string::npos)
            missing.push_back(written);
    };
    for (const std::string& top : foldersOf(root, ignoredFolders(root))) {
        check(top);
        if (top == "src" || top == "platform" || top == "desktop")
            for (const std::string& sub : foldersOf(root / top, {})) check(top + "/" + sub);
    }
    return missing;
}

}  // namespace

TEST(ArchitectureDoc, NamesEveryFolderOfTheTree) {
    const fs::path root = POMUTA_SOURCE_DIR;
    ASSERT_TRUE(fs::is_regular_file(root / "docs" / "architecture.md"));
    const auto missing = unnamedFolders(root);
    EXPECT_TRUE(missing.empty()) << "docs/architecture.md does not name:" << lines(missing);
}

TEST(ArchitectureDoc, TheCheckNamesWhatThePageLeavesOut) {
    engine::testing::TempDirectory dir("pomuta-architecture-doc");
    const fs::path root = dir.path();
    ASSERT_FALSE(root.empty());
    for (const char* folder :
         {"docs", "src/app", "src/mypage", "platform/engine", "desktop/runner", "tools/artgen",
          "build", "build-test", ".git/objects", "src/app/deeper"})
        fs::create_directories(root / folder);
    std::ofstream(root / ".gitignore") << "/build/\n/build-*/\n*.swp\n";
    std::ofstream(root / "docs" / "architecture.md")
        << "| `docs/` | pages |\n| `src/` | the app: `src/app/` |\n| `platform/` | "
           "`platform/engine/` |\n"
           "`desktop/` with `desktop/runner/`; tools/ and src/mypage without backquotes\n";
    // Only folders count, and only one level below src/, platform/ and desktop/; build trees and
    // the repository are not part of the tree.
    EXPECT_EQ(unnamedFolders(root), (std::vector<std::string>{"`src/mypage/`", "`tools/`"}));
}
