/*
 * Writes JSON text: jsonSerialize walks a picojson value recursively and hands strings and member
 * names to jsonString and numbers to jsonNumber. No blanks or line breaks are put between the
 * parts.
 */
#include "services/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace services {

std::string jsonString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // The cast matters where char is signed: bytes of multi-byte UTF-8 characters
                // would be negative, pass as control characters and be escaped wrongly.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                    out += buf;
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
    return out;
}

std::string jsonNumber(double value) {
    if (!std::isfinite(value))
        return "null";
    char buf[32];
    // Without a precision, to_chars gives the shortest text that round-trips, whatever the locale.
    // It may choose an exponent, as in 1e+30, which JSON allows. The longest double takes 24
    // characters.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc())
        return "null";
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(buf, end);
}

std::string jsonSerialize(const picojson::value& value) {
    if (value.is<picojson::null>())
        return "null";
    if (value.is<bool>())
        return value.get<bool>() ? "true" : "false";
    if (value.is<double>())
        return jsonNumber(value.get<double>());
    if (value.is<std::string>())
        return jsonString(value.get<std::string>());
    std::string out;
    if (value.is<picojson::array>()) {
        out.push_back('[');
        bool first = true;
        for (const auto& item : value.get<picojson::array>()) {
            if (!first)
                out.push_back(',');
            first = false;
            out += jsonSerialize(item);
        }
        out.push_back(']');
        return out;
    }
    // Only an object is left at this point. picojson keeps members in a std::map, so they come out
    // sorted by name, not in the order they were read.
    out.push_back('{');
    bool first = true;
    for (const auto& [key, item] : value.get<picojson::object>()) {
        if (!first)
            out.push_back(',');
        first = false;
        out += jsonString(key);
        out.push_back(':');
        out += jsonSerialize(item);
    }
    out.push_back('}');
    return out;
}

}  // namespace services
