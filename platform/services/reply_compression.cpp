/*
 * Decides whether a reply may be compressed and whether a client's header value admits gzip, and
 * makes the gzip stream itself. The three public functions share no state and do not call one
 * another: gzipped compresses whatever it is given, so a caller has to ask the other two first.
 */
#include "services/reply_compression.h"

#include <zlib.h>

#include <climits>

namespace services {
namespace {
char lowerChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the text is lowered, so the word must be passed in lower case. A text shorter than the word
// never enters the loop.
size_t findIgnoringCase(std::string_view text, std::string_view word, size_t from) {
    for (size_t at = from; at + word.size() <= text.size(); ++at) {
        size_t i = 0;
        while (i < word.size() && lowerChar(text[at + i]) == word[i]) ++i;
        if (i == word.size())
            return at;
    }
    return std::string_view::npos;
}

// The weight after "q=" in hundredths as nginx reckons it: 0 or 1, perhaps a point and up to
// three digits; anything else counts as 0, which refuses the coding.
int weight(std::string_view text) {
    size_t at = 0;
    if (at == text.size() || (text[at] != '0' && text[at] != '1'))
        return 0;
    int value = (text[at++] - '0') * 100;
    if (at == text.size() || text[at] == ',' || text[at] == ' ')
        return value;
    if (text[at++] != '.')
        return 0;
    int digits = 0;
    while (at < text.size()) {
        const char c = text[at++];
        if (c == ',' || c == ' ')
            break;
        if (c < '0' || c > '9')
            return 0;
        // The digits are summed, not scaled by place, since the caller only asks whether the
        // result is zero: "0.05" gives 5, "0.000" gives 0. After a leading 1, a non-zero digit
        // takes the sum past 100, so "1.001" gives 101 and ends as 0.
        value += c - '0';
        ++digits;
    }
    return value > 100 || digits > 3 ? 0 : value;
}
}  // namespace

bool compressible(std::string_view method, int status, std::string_view contentType,
                  size_t bodySize) {
    if (method == "HEAD" || (status != 200 && status != 403 && status != 404) ||
        bodySize < kGzipMinLength)
        return false;
    // Without a ';' find gives npos and substr keeps the whole text, so the type matches with or
    // without a charset.
    const std::string_view type = contentType.substr(0, contentType.find(';'));
    return type == "application/json";
}

bool acceptsGzip(std::string_view value) {
    if (value.size() < 4)
        return false;
    size_t at = 0;
    while (true) {
        at = findIgnoringCase(value, "gzip", at);
        if (at == std::string_view::npos)
            return false;
        // In "x-gzip, gzip" the first hit, at 2, follows a '-' and is passed over; the one at 8
        // follows a blank and counts.
        if (at == 0 || value[at - 1] == ',' || value[at - 1] == ' ')
            break;
        at += 4;
    }
    at += 4;
    // After the name: the end, the next coding, or parameters, of which only a weight counts.
    bool parameters = false;
    while (at < value.size() && !parameters) {
        const char c = value[at++];
        if (c == ',')
            return true;
        if (c == ';')
            parameters = true;
        else if (c != ' ')
            return false;
    }
    bool weighted = false;
    // The weight has to be the first parameter: another letter here refuses gzip, while a bare
    // "gzip;" falls through as unweighted.
    while (at < value.size() && !weighted) {
        const char c = value[at++];
        if (c == 'q' || c == 'Q')
            weighted = true;
        else if (c != ' ')
            return false;
    }
    if (!weighted)
        return true;
    if (at + 2 > value.size() || value[at] != '=')
        return false;
    return weight(value.substr(at + 1)) != 0;
}

std::optional<std::string> gzipped(std::string_view body) {
    // avail_in is an unsigned int, so a larger size would be cut short by the cast below.
    if (body.size() > UINT_MAX)
        return std::nullopt;
    z_stream stream{};
    // 16 above the window size asks zlib for the gzip header and trailer.
    if (deflateInit2(&stream, kGzipLevel, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound needs the initialised stream; its upper bound lets a single Z_FINISH call
    // complete the output.
    std::string out(deflateBound(&stream, static_cast<uLong>(body.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const size_t written = out.size() - stream.avail_out;
    // Freed before the result is checked, so the failure path does not leak zlib's state.
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    out.resize(written);
    return out;
}

}  // namespace services
