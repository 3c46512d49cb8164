#pragma once

namespace app {

// The system font every scene sets its written texts in; fonts.conf maps the name to an
// installed Japanese font.
inline constexpr const char* kTextFont = "HiraKakuProN-W1";

}  // namespace app
