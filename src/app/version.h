#pragma once

namespace app {
// The release number printed by `pomuta --version`.
const char* versionString();
}  // namespace app
