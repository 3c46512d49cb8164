/*
 * Formats printf-style arguments into strings and appends log lines to the current context's Log,
 * with one mutex guarding writes and searches across threads.
 */
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "engine/context.h"

namespace engine {
namespace {
std::string vformat(const char* format, va_list args) {
    va_list copy;
    // The measuring pass uses up its argument list, so it runs on a copy and leaves args for the
    // pass that writes.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0)
        return {};
    std::string out(static_cast<size_t>(n), '\0');
    // The extra byte is for the terminator, which falls on the string's own: "abc" gives n = 3 and
    // a limit of 4.
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

// Worker threads (HTTP, services) may log too.
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
}  // namespace

Log& Log::shared() {
    return Context::current().log();
}

void Log::write(std::string line) {
    std::lock_guard lock(logMutex());
    if (echo_)
        std::fprintf(stderr, "%s\n", line.c_str());
    lines_.push_back(std::move(line));
}

bool Log::contains(const std::string& fragment) const {
    std::lock_guard lock(logMutex());
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos)
            return true;
    return false;
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = vformat(format, args);
    va_end(args);
    Log::shared().write(std::move(line));
}

std::string stringFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = vformat(format, args);
    va_end(args);
    return s;
}

}  // namespace engine
