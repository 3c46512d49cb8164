// The whole raw byte stream of one connection to pomuta-services, as its socket would deliver
// it: the request line, headers and bodies of any number of pipelined requests, answered from
// the packaged content folder. Fed all at once and again in small pieces, it must get the same
// replies, each one a whole HTTP/1.1 reply.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "services/http_connection.h"
#include "services/request_handler.h"

namespace {
// Interim replies come only while a body is still on its way, so they depend on the split.
std::string withoutInterim(std::string replies) {
    const std::string interim = "HTTP/1.1 100 Continue\r\n\r\n";
    for (size_t at = replies.find(interim); at != std::string::npos; at = replies.find(interim))
        replies.erase(at, interim.size());
    return replies;
}

// Every reply starts with a status line and names the length of its body; a HEAD's carries none,
// so a length that runs past the end is only taken as a HEAD's.
void checkFraming(const std::string& replies) {
    size_t at = 0;
    while (at < replies.size()) {
        const size_t end = replies.find("\r\n\r\n", at);
        if (end == std::string::npos || replies.compare(at, 9, "HTTP/1.1 ") != 0)
            __builtin_trap();
        const int status = std::atoi(replies.c_str() + at + 9);
        if (status < 100 || status > 599)
            __builtin_trap();
        const size_t lengthAt = replies.find("\r\nContent-Length: ", at);
        at = end + 4;
        if (status == 100)
            continue;
        if (lengthAt == std::string::npos || lengthAt > end)
            __builtin_trap();
        const size_t length = std::strtoul(replies.c_str() + lengthAt + 18, nullptr, 10);
        if (replies.compare(at, 9, "HTTP/1.1 ") != 0 && at + length <= replies.size())
            at += length;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    static const services::ContentFolder content(POMUTA_SERVICES_CONTENT_DIR);
    static const services::Switches switches;
    const auto handle = [](const services::Incoming& request) {
        return services::RequestHandler(content, switches).handle(request, 1'772'000'000);
    };
    const std::string bytes = fuzz::text(data, size);
    const std::string whole = services::answerConnection(bytes, handle);
    checkFraming(whole);
    // The pieces as a network would split them; a few sizes, so that every split point is met.
    const size_t piece = size % 7 + 1;
    if (withoutInterim(services::answerConnection(bytes, handle, piece)) != withoutInterim(whole))
        __builtin_trap();
    return 0;
}
