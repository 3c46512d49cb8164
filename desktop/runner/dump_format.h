#pragma once

#include <string>
#include <vector>

#include "engine/store.h"

namespace engine {
class Node;
}

namespace desktop {

// A word as a script would write it: quoted (with \n, \" and \\) when it is empty or holds
// blanks, quotes, backslashes or line breaks.
std::string scriptWord(const std::string& text);

// `dump tree`: one line per node in child order, indented two blanks per level: class, tag, z,
// own visible flag, position, and the picture or the text it shows.
std::vector<std::string> treeLines(engine::Node* root);

// `dump store`: "KEY TYPE VALUE" per entry, in the entries' order, strings as script words, so a
// line can be pasted back after `set`.
std::vector<std::string> storeLines(const std::vector<engine::Store::Entry>& entries);

}  // namespace desktop
