#pragma once

// What the documentation tests share: a document's text, and a list of faults as lines of a
// failure message.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace doc_text {

// The whole file; empty when it cannot be read (the tests check the file exists first).
inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each item on a line of its own, indented under the message that names them.
inline std::string lines(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += "\n  " + item;
    return out;
}

}  // namespace doc_text
