/*
 * Matches the scheme in lower case only, then scans the whole text for forbidden characters.
 */
#include "engine/web_url.h"

#include <algorithm>

namespace engine {

bool isWebUrl(std::string_view text) {
    std::string_view rest;
    if (text.starts_with("http://"))
        rest = text.substr(7);
    else if (text.starts_with("https://"))
        rest = text.substr(8);
    else
        return false;
    // The cast keeps bytes from 0x80 up, as in UTF-8, from counting as negative and so as blanks.
    return !rest.empty() && std::none_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) <= ' ' || c == 0x7f;
    });
}

}  // namespace engine
