// Writes numbered batches into the store in a directory and flushes each, forever, reporting
// every flush that returned to the parent as a 32-bit number on a pipe (-1 once the store is
// open). The parent kills it with SIGKILL at a random moment.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "store_crash_batch.h"

namespace {
bool report(int fd, int32_t value) {
    return ::write(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: store_crash_child DIR FIRST_SEQ FD\n");
        return 2;
    }
    engine::Log::shared().setEcho(false);
    const int32_t first = std::atoi(argv[2]);
    const int fd = std::atoi(argv[3]);
    engine::Store store;
    const auto opened = store.openFile(argv[1]);
    if (!opened.ok) {
        std::fprintf(stderr, "store_crash_child: %s\n", opened.message.c_str());
        return 3;
    }
    if (!report(fd, -1))
        return 4;
    for (int32_t seq = first;; ++seq) {
        writeStoreCrashBatch(store, seq);
        store.flush();
        if (store.hasPendingWrites()) {
            std::fprintf(stderr, "store_crash_child: flush %d failed\n", seq);
            return 5;
        }
        if (!report(fd, seq))
            return 4;
    }
}
