// The folders of src/ depend on one another one way only, and the stand-ins under platform/ know
// nothing of the app: read from the #include lines of the source tree. No two headers share a
// file name, so an include names one header wherever it is read.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/testing.h"

namespace fs = std::filesystem;

namespace {

// One include line and where it stands. where() gives the text the tests compare, for example:
// src/b/y.h:1 includes "a/x.h".
struct Include {
    std::string file;  // relative to the root
    int line = 0;
    std::string target;  // as written
    std::string where() const {
        return file + ":" + std::to_string(line) + " includes \"" + target + "\"";
    }
};

bool isSource(const fs::path& p) {
    // The extension keeps its dot and is compared case-sensitively; a file with another ending is
    // not scanned.
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".c";
}

// A missing directory gives an empty list instead of the iterator's exception.
std::vector<fs::path> sources(const fs::path& dir) {
    std::vector<fs::path> out;
    if (!fs::is_directory(dir))
        return out;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file() && isSource(entry.path()))
            out.push_back(entry.path());
    // Directory order is unspecified. Sorting fixes which include is met first, and so which one a
    // report names.
    std::sort(out.begin(), out.end());
    return out;
}

// Where the compiler finds `target` included from `file`: beside the file first, then along
// `roots`. Empty when it is none of ours (a system or generated header).
fs::path resolve(const fs::path& file, const std::string& target,
                 const std::vector<fs::path>& roots) {
    // With an error code, a failed look-up counts as not found and does not throw.
    std::error_code ec;
    // The canonical form removes "..": "../c/w.h" included from src/b becomes a path in src/c,
    // which the folder comparison needs.
    if (fs::is_regular_file(file.parent_path() / target, ec))
        return fs::weakly_canonical(file.parent_path() / target);
    for (const auto& root : roots)
        if (fs::is_regular_file(root / target, ec))
            return fs::weakly_canonical(root / target);
    return {};
}

// The first folder of `path` below `dir`, or empty when `path` is not inside a folder of `dir`.
std::string folderUnder(const fs::path& path, const fs::path& dir) {
    // The comparison is purely textual, so both paths must be canonical already. From src,
    // src/a/x.h gives a/x.h and so "a"; src/top.h gives a single element and so no folder.
    const fs::path rel = path.lexically_relative(dir);
    if (rel.empty() || *rel.begin() == "..")
        return {};
    auto first = rel.begin();
    if (std::next(first) == rel.end())
        return {};  // a file right in `dir`
    return first->string();
}

// Reads the text line by line without running the preprocessor, so an include inside an inactive
// #if is reported too. Line numbers start at 1.
template <typename F>
void forEachInclude(const fs::path& root, const fs::path& file, F&& f) {
    // Group 1 is the path between quotes or angle brackets. Spaces around the # are allowed, but a
    // line that begins with // does not match. The expression is static so that it is compiled
    // once, not for each file.
    static const std::regex kInclude(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
    std::ifstream in(file);
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        std::smatch m;
        if (std::regex_search(text, m, kInclude))
            f(Include{fs::relative(file, root).string(), line, m[1].str()});
    }
}

struct Graph {
    // from -> to -> the first include that makes the edge
    std::map<std::string, std::map<std::string, Include>> edges;
};

// Reduces file includes to edges between the top folders of src/. A file right in src/ makes no
// edge, neither as the including nor as the included one.
Graph folderGraph(const fs::path& root) {
    const fs::path src = fs::weakly_canonical(root / "src");
    const std::vector<fs::path> roots{src, root / "platform", root};
    Graph g;
    for (const auto& file : sources(src)) {
        const std::string from = folderUnder(fs::weakly_canonical(file), src);
        if (from.empty())
            continue;
        forEachInclude(root, file, [&](const Include& inc) {
            const fs::path target = resolve(file, inc.target, roots);
            const std::string to = target.empty() ? std::string() : folderUnder(target, src);
            // Includes within a folder are no edge. try_emplace keeps the include already stored,
            // so a later one for the same pair changes nothing.
            if (!to.empty() && to != from)
                g.edges[from].try_emplace(to, inc);
        });
    }
    return g;
}

// Every cycle of folders, each once, written "a -> b -> a" with the include behind each step.
std::vector<std::string> cycles(const Graph& g) {
    // Rings already reported, each turned to a fixed starting folder. The ring a, b, c is found
    // from each of its three edges but listed once.
    std::set<std::vector<std::string>> seen;
    std::vector<std::string> out;
    for (const auto& [from, tos] : g.edges) {
        for (const auto& [to, inc] : tos) {
            // The shortest way back from `to` to `from` closes a cycle through this edge.
            std::map<std::string, std::string> parent{{to, ""}};
            // Breadth-first search from to. The vector is walked by index because push_back may
            // move its elements, which would invalidate iterators.
            std::vector<std::string> queue{to};
            for (std::size_t i = 0; i < queue.size() && !parent.count(from); ++i) {
                const auto it = g.edges.find(queue[i]);
                // A folder that includes no other has no entry in edges, so the search ends there.
                if (it == g.edges.end())
                    continue;
                // parent also marks the visited folders: emplace succeeds only the first time, so
                // no folder is queued twice and the search ends even among cycles.
                for (const auto& [next, unused] : it->second)
                    if (parent.emplace(next, queue[i]).second)
                        queue.push_back(next);
            }
            if (!parent.count(from))
                continue;
            // Walks the parents back from from to to, inserting each just after the first element.
            // For the edge a to b in a -> b -> c -> a, the path grows from a to a, c and then to
            // a, b, c.
            std::vector<std::string> path{from};
            for (std::string at = from; at != to; at = parent[at])
                path.insert(path.begin() + 1, parent[at]);
            // path is from, to, ..., and leads back to from.
            std::vector<std::string> key = path;
            // Starting at the smallest name makes b, c, a and c, a, b the same key as a, b, c.
            std::rotate(key.begin(), std::min_element(key.begin(), key.end()), key.end());
            if (!seen.insert(key).second)
                continue;
            std::string text, why;
            for (std::size_t i = 0; i < key.size(); ++i) {
                const std::string& a = key[i];
                // The modulo closes the ring: after the last folder comes the first. Each such
                // pair is an edge of the graph, so the at() calls below find their entries.
                const std::string& b = key[(i + 1) % key.size()];
                text += a + " -> ";
                why += "\n    " + g.edges.at(a).at(b).where();
            }
            out.push_back(text + key.front() + why);
        }
    }
    return out;
}

// Includes under platform/ that reach a header of src/.
std::vector<std::string> platformIntoSrc(const fs::path& root) {
    const fs::path src = fs::weakly_canonical(root / "src");
    // platform/ comes before src/, so a header name present in both resolves to the platform's
    // own. src/ has to be listed all the same, or an include that reaches into it would stay
    // unresolved and go unreported.
    const std::vector<fs::path> roots{root / "platform", root, src};
    std::vector<std::string> out;
    for (const auto& file : sources(root / "platform")) {
        forEachInclude(root, file, [&](const Include& inc) {
            const fs::path target = resolve(file, inc.target, roots);
            if (!target.empty() && !target.lexically_relative(src).empty() &&
                *target.lexically_relative(src).begin() != "..")
                out.push_back(inc.where());
        });
    }
    return out;
}

// File names that more than one header of the project's source folders bears, each written
// "name: path, path", so that no include reads as two headers.
std::vector<std::string> sharedHeaderNames(const fs::path& root) {
    std::map<std::string, std::vector<std::string>> byName;
    for (const char* top : {"bench", "desktop", "fuzz", "platform", "src", "tests", "tools"})
        for (const auto& file : sources(root / top))
            if (file.extension() == ".h" || file.extension() == ".hpp")
                byName[file.filename().string()].push_back(fs::relative(file, root).string());
    std::vector<std::string> out;
    for (const auto& [name, paths] : byName) {
        if (paths.size() < 2)
            continue;
        std::string text = name + ":";
        for (std::size_t i = 0; i < paths.size(); ++i) text += (i ? ", " : " ") + paths[i];
        out.push_back(text);
    }
    return out;
}

std::string lines(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += "\n  " + item;
    return out;
}

// A small source tree written into a temporary directory: path -> contents.
class Tree {
  public:
    // The folders are created first because ofstream does not make them. Each stream is a
    // temporary that closes at the end of its statement, so the text is on disk before a scan
    // starts.
    explicit Tree(const std::map<std::string, std::string>& files) {
        for (const auto& [path, text] : files) {
            const fs::path p = root() / path;
            fs::create_directories(p.parent_path());
            std::ofstream(p) << text;
        }
    }
    fs::path root() const { return dir_.path(); }

  private:
    // Initialised before the constructor's body runs, which is why root() can be used there.
    engine::testing::TempDirectory dir_{"pomuta-architecture"};
};

}  // namespace

TEST(Architecture, FoldersOfSrcIncludeOneAnotherOneWay) {
    const auto found = cycles(folderGraph(POMUTA_SOURCE_DIR));
    EXPECT_TRUE(found.empty()) << "include cycles between folders of src/:" << lines(found);
}

TEST(Architecture, PlatformIncludesNothingOfSrc) {
    const auto found = platformIntoSrc(POMUTA_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << "platform/ includes src/:" << lines(found);
}

TEST(Architecture, NoTwoHeadersShareAFileName) {
    const auto found = sharedHeaderNames(POMUTA_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << "headers that share a file name:" << lines(found);
}

TEST(Architecture, TheScanNamesEveryHeaderNameUsedTwice) {
    const Tree tree({{"src/bridges/callbacks.h", ""},
                     {"src/bridges/callbacks.cpp", ""},
                     {"platform/host/callbacks.h", ""},
                     {"platform/host/call.h", ""},
                     {"desktop/shell/line.hpp", ""},
                     {"tools/line.hpp", ""},
                     {"build/src/callbacks.h", ""},
                     {"tests/src/bridges/callbacks_test.cpp", ""}});
    EXPECT_EQ(
        sharedHeaderNames(tree.root()),
        (std::vector<std::string>{"callbacks.h: platform/host/callbacks.h, src/bridges/callbacks.h",
                                  "line.hpp: desktop/shell/line.hpp, tools/line.hpp"}));
}

TEST(Architecture, TheScanNamesEveryCycleWithItsIncludes) {
    const struct {
        const char* name;
        std::map<std::string, std::string> files;
        std::vector<std::string> cycles;
    } cases[] = {
        {"layered, with includes inside a folder and of a file at the top",
         {{"src/a/x.h", "#include \"b/y.h\"\n#include \"a/z.h\"\n#include \"top.h\"\n"},
          {"src/a/z.h", "#include <vector>\n"},
          {"src/b/y.h", "#include \"c/w.h\"\n"},
          {"src/c/w.h", ""},
          {"src/top.h", "#include \"a/x.h\"\n"}},
         {}},
        {"two folders",
         {{"src/a/x.cpp", "#include \"a/x.h\"\n  #  include \"b/y.h\"\n"},
          {"src/a/x.h", ""},
          {"src/b/y.h", "#include \"a/x.h\"\n"}},
         {"a -> b -> a\n    src/a/x.cpp:2 includes \"b/y.h\"\n    src/b/y.h:1 includes \"a/x.h\""}},
        {"three folders, one beside the file",
         {{"src/a/x.h", "#include \"b/y.h\"\n"},
          {"src/b/y.h", "#include \"../c/w.h\"\n"},
          {"src/c/w.h", "#include <a/x.h>\n"}},
         {"a -> b -> c -> a\n    src/a/x.h:1 includes \"b/y.h\"\n    src/b/y.h:1 includes "
          "\"../c/w.h\"\n    src/c/w.h:1 includes \"a/x.h\""}},
    };
    for (const auto& c : cases) {
        // The tree must stay alive until the scan has read its files.
        const Tree tree(c.files);
        EXPECT_EQ(cycles(folderGraph(tree.root())), c.cycles) << c.name;
    }
}

TEST(Architecture, TheScanFindsPlatformReachingIntoSrc) {
    const Tree tree(
        {{"src/app/settings.h", ""},
         {"src/version.h", ""},
         {"platform/engine/node.h", "#include \"engine/ref.h\"\n#include <string>\n"},
         {"platform/engine/ref.h", ""},
         {"platform/engine/version.h", ""},
         {"platform/engine/store.cpp", "#include \"version.h\"\n#include \"app/settings.h\"\n"},
         {"platform/host/call.cpp", "#include \"src/app/settings.h\"\n"}});
    // store.cpp's "version.h" is not listed: the file beside it wins over src/version.h. The
    // include in call.cpp is found only through the root itself. Results follow the sorted file
    // order, engine before host.
    EXPECT_EQ(
        platformIntoSrc(tree.root()),
        (std::vector<std::string>{"platform/engine/store.cpp:2 includes \"app/settings.h\"",
                                  "platform/host/call.cpp:1 includes \"src/app/settings.h\""}));
}
