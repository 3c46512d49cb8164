// A request to the stand-in services: the method, a newline, the path, a newline, then the
// query or form text. Answered from the packaged content folder.
#include "fuzz/fuzz_input.h"
#include "services/request_handler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    static const services::ContentFolder content(POMUTA_SERVICES_CONTENT_DIR);
    static const services::Switches switches;
    const std::string text = fuzz::text(data, size);
    const size_t first = text.find('\n');
    const size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
    services::Incoming request;
    request.method = text.substr(0, first);
    request.path = first == std::string::npos ? "/" : text.substr(first + 1, second - first - 1);
    const std::string form = second == std::string::npos ? "" : text.substr(second + 1);
    request.fieldsReadable = request.fields.addForm(form);
    const auto reply = services::RequestHandler(content, switches).handle(request, 1'772'000'000);
    if (reply.status < 100 || reply.status > 599)
        __builtin_trap();
    (void)services::parseBoundedInt(form, -1000, 1000);
    (void)services::parseBoundedDecimal(form, -180, 180);
    return 0;
}
