/*
 * Turns a request into one log line with control bytes escaped and the key's value hidden.
 * requestLogLine joins the method, the target and the status; maskedTarget handles the target,
 * splitting the query at each '&' and asking isKeyParameter about each name. The functions share
 * no changing state, so they need no lock.
 */
#include "services/request_log.h"

#include <cctype>

namespace services {
namespace {
constexpr size_t kMaxLoggedTarget = 300;

// Gives 0 to 15, or -1 for a character that is not a hex digit; callers must test for -1 before
// combining digits.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    const int lower = std::tolower(static_cast<unsigned char>(c));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// The server decodes parameter names, so "APP%49D" names the key as well as "APPID" does.
bool isKeyParameter(std::string_view name) {
    std::string decoded;
    for (size_t i = 0; i < name.size(); ++i) {
        // An escape counts only when both its digits lie inside the name; a cut-off or malformed
        // one is copied as it stands. For "%49", 4 * 16 + 9 = 73, the letter 'I'.
        if (name[i] == '%' && i + 2 < name.size() && hexDigit(name[i + 1]) >= 0 &&
            hexDigit(name[i + 2]) >= 0) {
            decoded += static_cast<char>(hexDigit(name[i + 1]) * 16 + hexDigit(name[i + 2]));
            i += 2;
        } else {
            decoded += name[i];
        }
    }
    for (char& c : decoded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return decoded == "appid";
}

// Control bytes in a logged line could forge further lines; show them escaped.
void appendPrintable(std::string& out, std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    for (char c : text) {
        // Unsigned, because a byte from 0x80 up could be negative as a char and pass for a control
        // byte.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        } else {
            out += c;
        }
    }
}
}  // namespace

std::string maskedTarget(std::string_view target) {
    std::string out;
    const size_t question = target.find('?');
    appendPrintable(out, target.substr(0, question));
    if (question != std::string_view::npos) {
        out += '?';
        std::string_view query = target.substr(question + 1);
        bool first = true;
        // Runs at least once, so a bare trailing '?' and empty parts, as in "a=1&&b=2", stay
        // visible.
        while (true) {
            const size_t amp = query.find('&');
            const std::string_view part = query.substr(0, amp);
            if (!first)
                out += '&';
            first = false;
            // The first '=' ends the name, so a value holding another '=' is still hidden whole.
            const size_t eq = part.find('=');
            if (eq != std::string_view::npos && isKeyParameter(part.substr(0, eq))) {
                appendPrintable(out, part.substr(0, eq));
                out += "=***";
            } else {
                appendPrintable(out, part);
            }
            if (amp == std::string_view::npos)
                break;
            query = query.substr(amp + 1);
        }
    }
    // Cut only after masking, so the limit applies to the masked text; a cut target is 303
    // characters long with its dots.
    if (out.size() > kMaxLoggedTarget) {
        out.resize(kMaxLoggedTarget);
        out += "...";
    }
    return out;
}

std::string requestLogLine(std::string_view method, std::string_view target, int status) {
    std::string line = "pomuta-services: ";
    appendPrintable(line, method);
    line += ' ';
    line += maskedTarget(target);
    line += ' ';
    line += std::to_string(status);
    return line;
}

}  // namespace services
