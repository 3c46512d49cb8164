#pragma once

#include <cstddef>
#include <istream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <picojson.h>

namespace engine {

// Far deeper than any document the app reads, and shallow enough for picojson's recursion: 512
// levels take under 128 KiB of stack (512 KiB with the sanitizers), well inside a thread's.
inline constexpr std::size_t kJsonMaxDepth = 512;

namespace json_detail {

using Iter = std::string::const_iterator;

// picojson's input, which knows the character it stopped on: the one it refused, or the end.
class Input : public picojson::input<Iter> {
  public:
    using picojson::input<Iter>::input;
    Iter at() const { return this->cur_; }
};

// "line L, column C" of `at`: lines are counted by '\n' and columns in characters (a UTF-8
// sequence is one), both from 1, as an editor shows them. Only the place, never the text, since
// the text may be a key of the user's.
inline std::string place(const std::string& text, Iter at) {
    int line = 1, column = 1;
    for (Iter it = text.begin(); it != at; ++it) {
        if (*it == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(*it) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Where the text first opens its (kJsonMaxDepth + 1)th level of arrays and objects, or its end.
// Brackets inside strings do not count. Up to the first fault this reads strings as picojson
// does, and picojson goes no further than that fault, so it never nests deeper than this allows.
inline Iter tooDeep(const std::string& text) {
    std::size_t depth = 0;
    bool inString = false;
    for (Iter it = text.begin(); it != text.end(); ++it) {
        const char c = *it;
        if (inString) {
            if (c == '\\') {
                if (++it == text.end())
                    break;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kJsonMaxDepth)
                return it;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return text.end();
}

inline bool isNumberCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

}  // namespace json_detail

// Parses JSON text from outside or from a file into `out`; the error, empty when the text is one
// whole JSON value. An error names the line and column of the fault and never quotes the text,
// which may hold a key. Text nested deeper than kJsonMaxDepth is malformed: picojson recurses per
// level (and bounds only arrays), so such text is refused before it is parsed. picojson throws
// for a number beyond a double (1e400) wherever it stands, even in text that is not JSON at all;
// such text is as malformed as any other, so the throw ends here. Anything but blanks after the
// value makes the text malformed too. On an error `out` is null.
// Header-only: the stand-in services read JSON without the engine.
inline std::string parseJson(const std::string& text, picojson::value& out) {
    using namespace json_detail;
    out = picojson::value();
    if (const Iter deep = tooDeep(text); deep != text.end())
        return "nested deeper than " + std::to_string(kJsonMaxDepth) + " levels at " +
               place(text, deep);

    Input in(text.begin(), text.end());
    std::string error;
    try {
        picojson::default_parse_context context(&out, kJsonMaxDepth);
        if (!picojson::_parse(context, static_cast<picojson::input<Iter>&>(in))) {
            error = "syntax error at " + place(text, in.at());
        } else {
            Iter end = in.cur();
            while (end != text.end() &&
                   (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r'))
                ++end;
            if (end != text.end())
                error = "text after the JSON value at " + place(text, end);
        }
    } catch (const std::overflow_error&) {
        // Thrown once the number is read: it ends where picojson stopped.
        Iter start = in.at();
        while (start != text.begin() && isNumberCharacter(*std::prev(start))) --start;
        error = "a number beyond the range of a double at " + place(text, start);
    }
    if (!error.empty())
        out = picojson::value();
    return error;
}

inline std::string parseJson(std::istream& in, picojson::value& out) {
    const std::string text(std::istreambuf_iterator<char>(in), {});
    return parseJson(text, out);
}

}  // namespace engine
