/*
 * Hands out POMUTA_VERSION, fixed when this file is compiled.
 */
#include "app/version.h"

namespace app {
const char* versionString() {
    return POMUTA_VERSION;
}
}  // namespace app
