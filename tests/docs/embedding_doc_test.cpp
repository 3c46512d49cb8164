// The README's table of what libpomuta.so exports is what an Android project would wire up, so it
// names exactly the symbols of embed/libpomuta.map, and each native's Java declaration as the
// class in platform/jni_host/java/ writes it.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/docs/doc_text.h"

namespace fs = std::filesystem;

namespace {

using doc_text::lines;
using doc_text::readText;

// Every run of blanks and line breaks as one space, and none inside the parentheses' edges, so
// that a declaration wrapped over lines in the Java source reads as the one line of the table.
std::string squeezed(const std::string& text) {
    const std::string spaced = std::regex_replace(text, std::regex("\\s+"), " ");
    const std::string opened = std::regex_replace(spaced, std::regex("\\( "), "(");
    return std::regex_replace(opened, std::regex(" \\)"), ")");
}

// A row of the first table under the heading: its name (`JNI_OnLoad`, `Class.method`) and the
// Java declaration in its second cell, empty when the cell holds none in backquotes.
struct Row {
    std::string name;
    std::string declaration;
};

std::vector<Row> exportTable(const std::string& readme) {
    std::vector<Row> rows;
    const auto section = readme.find("\n## Embedding the native part\n");
    if (section == std::string::npos)
        return rows;
    const auto end = readme.find("\n## ", section + 1);
    std::istringstream lines(readme.substr(section, end - section));
    bool inTable = false;
    static const std::regex row(R"(^\| `([A-Za-z_][A-Za-z0-9_.]*)` \| ([^|]*) \|.*)");
    static const std::regex declaration(R"(^`([^`]+)`)");
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("|", 0) != 0) {
            if (inTable)
                break;
            continue;
        }
        inTable = true;
        std::smatch cells;
        if (!std::regex_match(line, cells, row))
            continue;  // the header and its rule
        std::smatch java;
        const std::string second = cells[2];
        rows.push_back({cells[1], std::regex_search(second, java, declaration) ? java[1].str()
                                                                               : std::string()});
    }
    return rows;
}

// The global names of a version script.
std::set<std::string> mapSymbols(const std::string& map) {
    std::set<std::string> names;
    const auto global = map.find("global:");
    const auto local = map.find("local:");
    if (global == std::string::npos || local == std::string::npos)
        return names;
    const std::string part = map.substr(global + 7, local - global - 7);
    static const std::regex name(R"(([A-Za-z_][A-Za-z0-9_]*);)");
    for (std::sregex_iterator it(part.begin(), part.end(), name), last; it != last; ++it)
        names.insert((*it)[1]);
    return names;
}

// What is wrong with the table, one line each. `classes` maps a class's simple name to its Java
// source.
std::vector<std::string> tableFaults(const std::string& readme, const std::string& map,
                                     const std::map<std::string, std::string>& classes) {
    std::vector<std::string> faults;
    const auto rows = exportTable(readme);
    if (rows.empty())
        return {"no table of exports under \"## Embedding the native part\""};
    std::set<std::string> named;
    for (const Row& row : rows) {
        if (row.name == "JNI_OnLoad") {
            named.insert(row.name);
            continue;
        }
        const auto dot = row.name.find('.');
        if (dot == std::string::npos) {
            faults.push_back(row.name + ": not Class.method");
            continue;
        }
        const std::string cls = row.name.substr(0, dot);
        named.insert("Java_jp_pomuta_app_" + cls + "_" + row.name.substr(dot + 1));
        const auto source = classes.find(cls);
        if (source == classes.end()) {
            faults.push_back(row.name + ": no class " + cls + " in jp.pomuta.app");
        } else if (row.declaration.empty()) {
            faults.push_back(row.name + ": no Java declaration");
        } else if (squeezed(source->second).find("public " + row.declaration + ";") ==
                   std::string::npos) {
            faults.push_back(row.name + ": " + cls + ".java does not declare `" + row.declaration +
                             "`");
        }
    }
    const auto exported = mapSymbols(map);
    for (const auto& name : exported)
        if (!named.count(name))
            faults.push_back(name + ": exported but not in the table");
    for (const auto& name : named)
        if (!exported.count(name))
            faults.push_back(name + ": in the table but not exported");
    // A native the Java side declares needs a row too, even one the map forgot.
    static const std::regex native(
        R"(\bnative [A-Za-z_][A-Za-z0-9_\[\]]* ([A-Za-z_][A-Za-z0-9_]*)\()");
    for (const auto& [cls, source] : classes)
        for (std::sregex_iterator it(source.begin(), source.end(), native), last; it != last; ++it)
            if (!named.count("Java_jp_pomuta_app_" + cls + "_" + (*it)[1].str()))
                faults.push_back(cls + "." + (*it)[1].str() + ": declared but not in the table");
    return faults;
}

}  // namespace

TEST(EmbeddingDoc, TheTableOfExportsIsTheVersionScriptAndTheJavaClasses) {
    const fs::path root = POMUTA_SOURCE_DIR;
    const fs::path java = root / "platform" / "jni_host" / "java" / "jp" / "pomuta" / "app";
    ASSERT_TRUE(fs::is_regular_file(root / "embed" / "libpomuta.map"));
    std::map<std::string, std::string> classes;
    for (const char* cls : {"AppActivity", "NativeEngine"}) {
        ASSERT_TRUE(fs::is_regular_file(java / (std::string(cls) + ".java"))) << cls;
        classes[cls] = readText(java / (std::string(cls) + ".java"));
    }
    const auto faults = tableFaults(readText(root / "README.md"),
                                    readText(root / "embed" / "libpomuta.map"), classes);
    EXPECT_TRUE(faults.empty()) << "README.md, \"What the library exports\":" << lines(faults);
}

TEST(EmbeddingDoc, TheCheckNamesEachMismatch) {
    const std::string map =
        "{\n  global:\n    JNI_OnLoad;\n    Java_jp_pomuta_app_NativeEngine_run;\n"
        "    Java_jp_pomuta_app_NativeEngine_backKey;\n  local:\n    *;\n};\n";
    const std::map<std::string, std::string> classes = {
        {"NativeEngine",
         "public final class NativeEngine {\n    public static native int run();\n"
         "    public static native void\n            backKey(\n    );\n"
         "    public static native void pause();\n}\n"}};
    const std::string head =
        "# Pomuta\n\n## Embedding the native part\n\n| native | Java | called on "
        "|\n|---|---|---|\n";
    const std::string tail = "\nLater text.\n\n| `Other.table` | `x` | y |\n\n## arm64\n";
    // All three agree, a wrapped declaration included.
    EXPECT_EQ(tableFaults(head +
                              "| `JNI_OnLoad` | none | any |\n"
                              "| `NativeEngine.run` | `static native int run()` | engine |\n"
                              "| `NativeEngine.backKey` | `static native void backKey()` | e |\n"
                              "| `NativeEngine.pause` | `static native void pause()` | e |\n" +
                              tail,
                          map + "", classes),
              (std::vector<std::string>{
                  "Java_jp_pomuta_app_NativeEngine_pause: in the table but not exported"}));
    // A row the map lacks, a map entry the table lacks, a declaration the class does not make,
    // and a native declared but in neither.
    EXPECT_EQ(tableFaults(head +
                              "| `NativeEngine.run` | `static native void run()` | engine |\n"
                              "| `NativeEngine.backKey` | `static native void backKey()` | e |\n" +
                              tail,
                          map, classes),
              (std::vector<std::string>{
                  "NativeEngine.run: NativeEngine.java does not declare `static native void run()`",
                  "JNI_OnLoad: exported but not in the table",
                  "NativeEngine.pause: declared but not in the table"}));
    // No section, no table.
    EXPECT_EQ(
        tableFaults("# Pomuta\n\n## arm64\n", map, classes),
        (std::vector<std::string>{"no table of exports under \"## Embedding the native part\""}));
}
