#include <cstdio>
#include <cstring>

#include "version.h"

namespace {
void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: pomuta [--help] [--version]\n"
                 "\n"
                 "The desktop runner of the Pomuta time card. The window and the headless\n"
                 "script runner are not part of this build yet; this program only prints\n"
                 "its usage.\n");
}
}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("pomuta %s\n", app::versionString());
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            printUsage(stdout);
            return 0;
        }
        std::fprintf(stderr, "pomuta: unknown option '%s'\n", argv[i]);
        printUsage(stderr);
        return 2;
    }
    printUsage(stdout);
    return 0;
}
