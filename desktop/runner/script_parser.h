#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runner/script.h"

namespace desktop {

// A word of a script line; `quoted` tells "19" (a string) from 19 (a number) in `expect-host`.
struct Word {
    std::string text;
    bool quoted = false;
};

// Splits one line into words: blanks separate them, a double-quoted word may hold blanks and the
// escapes \n, \" and \\. An error text for an unterminated quote, an unknown escape or a quote
// glued to other characters.
std::variant<std::vector<Word>, std::string> splitWords(std::string_view line);

// Every word the parser takes as a line's command, in byte order (docs/scripting.md describes
// each).
std::vector<std::string> commandWords();

// The whole script, checked before anything runs: every command with its arguments, and the
// rules of order (`tz` and `frame` once and before `launch`, one `launch`, acting commands only
// after it). The first problem found is the error.
std::variant<Script, ParseError> parseScript(std::string_view text);

}  // namespace desktop
