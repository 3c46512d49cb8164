#pragma once

#include <istream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <picojson.h>

namespace engine {

// Parses JSON text from outside or from a file into `out`; the error, empty when the text is one
// whole JSON value. picojson throws for a number beyond a double (1e400) wherever it stands, even
// in text that is not JSON at all; such text is as malformed as any other, so the throw ends here
// and `out` is left null. Anything but blanks after the value makes the text malformed too.
// Header-only: the stand-in services read JSON without the engine.
inline std::string parseJson(const std::string& text, picojson::value& out) {
    try {
        std::string error;
        auto end = picojson::parse(out, text.begin(), text.end(), &error);
        while (error.empty() && end != text.end() &&
               (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r'))
            ++end;
        if (error.empty() && end != text.end())
            error = "text after the JSON value";
        if (!error.empty())
            out = picojson::value();
        return error;
    } catch (const std::overflow_error&) {
        out = picojson::value();
        return "a number beyond the range of a double";
    }
}

inline std::string parseJson(std::istream& in, picojson::value& out) {
    const std::string text(std::istreambuf_iterator<char>(in), {});
    return parseJson(text, out);
}

}  // namespace engine
