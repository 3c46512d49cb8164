#pragma once

#include <string>
#include <vector>

// A talk document, from the content server or packaged: {"talk": [[typeTalk, sentence,
// typeLink], ...]}.
namespace mypage {

// One line of a talk.
struct TalkConfig {
    int typeTalk = 0;  // 1 left balloon, 2 right balloon, 9 end of the script, else centre
    std::string sentence;
    // 0 none; any other number is a link, to entry n (counted from 1) of the talk links. A number
    // that names no entry (below 1, or past the list) is still a link: it opens nothing.
    int typeLink = 0;
};

inline constexpr int kTalkLeft = 1;
inline constexpr int kTalkRight = 2;
inline constexpr int kTalkEnd = 9;
inline constexpr size_t kTalkMaxLines = 30;

struct TalkScript {
    bool ok = false;
    std::vector<TalkConfig> lines;  // at most 30, up to and including the first end line
    std::string logLine;            // why the document was refused, when !ok
};

// Reads a talk document. Lines are taken in order up to the first end line or the 30th line;
// lines past that point are never looked at. A document of another form, or a line that is not
// [number, text, number], is refused as a whole, so nothing of it is ever shown. No lines at all,
// or the end line first, is a script that ends at once.
TalkScript parseTalkScript(const std::string& body);

}  // namespace mypage
