/*
 * Writes call arguments and whole calls as one line of text, with strings quoted and escaped so
 * that spaces and line breaks inside them do not split it.
 */
#include "host/value.h"

#include "engine/log.h"

namespace host {

std::string quoteText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    out += '"';
    return out;
}

std::string formatValue(const Value& value) {
    if (const int* i = std::get_if<int>(&value))
        return std::to_string(*i);
    // %g keeps six significant digits: 0.5 prints as 0.5, but 1234567 as 1.23457e+06.
    if (const float* f = std::get_if<float>(&value))
        return engine::stringFormat("%g", static_cast<double>(*f));
    return quoteText(std::get<std::string>(value));
}

std::string Call::toString() const {
    std::string out = method;
    for (const Value& v : args) {
        out += ' ';
        out += formatValue(v);
    }
    return out;
}

}  // namespace host
