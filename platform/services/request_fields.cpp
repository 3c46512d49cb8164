/*
 * Decodes request parameters and converts their text to numbers. addForm splits and decodes a
 * query or form body into a list that keeps duplicates, single picks out a key that occurs once,
 * and the two parse functions turn its value into a number or nothing.
 */
#include "services/request_fields.h"

#include <charconv>

namespace services {
namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%41" becomes 4 * 16 + 1 = 65, the letter A, and "%2B" is the way to send a real plus sign. The
// decoded bytes are not checked for being valid UTF-8.
std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must lie inside the text: "%4" has size 2, and 0 + 2 >= 2 refuses it.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}
}  // namespace

bool RequestFields::addForm(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> parsed;
    size_t start = 0;
    // The <= lets an empty text or a trailing '&' make one more round, whose empty part is
    // skipped. After the last part, start is size + 1 and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view part = text.substr(start, end - start);
        if (!part.empty()) {
            // Splitting comes before decoding, so an escaped "%3D" or "%26" stays part of the
            // value. "a=b=c" gives the value "b=c", and "a" alone gives an empty one.
            const size_t eq = part.find('=');
            auto key = percentDecode(part.substr(0, eq));
            auto value = percentDecode(eq == std::string_view::npos ? std::string_view{}
                                                                    : part.substr(eq + 1));
            if (!key || !value)
                return false;
            parsed.emplace_back(std::move(*key), std::move(*value));
        }
        start = end + 1;
    }
    // Reached only when every part decoded, which is what keeps a failed call from adding
    // anything.
    for (auto& field : parsed) fields_.push_back(std::move(field));
    return true;
}

void RequestFields::add(std::string key, std::string value) {
    fields_.emplace_back(std::move(key), std::move(value));
}

std::optional<std::string> RequestFields::single(std::string_view key) const {
    const std::string* found = nullptr;
    for (const auto& [k, v] : fields_) {
        if (k != key)
            continue;
        // A second match ends the search even when both values are equal.
        if (found)
            return std::nullopt;
        found = &v;
    }
    if (!found)
        return std::nullopt;
    return *found;
}

std::optional<int> parseBoundedInt(std::string_view text, int min, int max) {
    // Ten digits would already overflow the ranges we serve; refusing long text early also keeps
    // from_chars away from absurd inputs.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    // from_chars would accept a leading minus, so the digits are checked first. Leading zeros
    // pass: "007" is 7.
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

std::optional<double> parseBoundedDecimal(std::string_view text, double min, double max) {
    if (text.empty() || text.size() > 32)
        return std::nullopt;
    // The scan exists because from_chars also takes exponents, "inf" and "nan". "5." and ".5"
    // pass; "-" and "." fail for want of a digit, and a leading '+' is refused.
    size_t i = text[0] == '-' ? 1 : 0;
    bool digits = false, dot = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

}  // namespace services
