#pragma once

#include <string_view>

namespace engine {

// An address a browser may be given: http:// or https://, something after the scheme, and no
// blank or control character anywhere (so it is one word that can never read as an option, a
// local file or a second argument).
bool isWebUrl(std::string_view text);

}  // namespace engine
