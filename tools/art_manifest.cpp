/*
 * Turns a text list of art into ArtEntry records. A line holds a name, a kind, a size and
 * key=value parameters, and a name with {..} groups stands for one entry per combination of their
 * items. parseArtManifest parses the name and size of a line once, then steps through the
 * combinations with nextChoice while substitute fills in the parameters. The first error ends the
 * parse and empties the list, so callers get either all entries or an error text.
 */
#include "tools/art_manifest.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef POMUTA_ART_MANIFEST
#error "POMUTA_ART_MANIFEST must name the build's manifest"
#endif

namespace art {

namespace {

// The choices of one {..} in a name. parseGroup leaves at least one item in it, so index 0 is
// valid for every parsed group.
struct Group {
    std::vector<std::string> items;
};

// Splits a line into blank-separated tokens; double quotes keep blanks inside a token and are
// dropped. Returns false on an unterminated quote.
bool tokenize(const std::string& line, std::vector<std::string>& tokens) {
    std::string current;
    bool inQuotes = false, inToken = false;
    for (char c : line) {
        if (c == '"') {
            inQuotes = !inQuotes;
            // A quote alone starts a token, so "" yields an empty token instead of vanishing.
            inToken = true;
        } else if (!inQuotes && (c == ' ' || c == '\t' || c == '\r')) {
            if (inToken) {
                tokens.push_back(current);
                current.clear();
                inToken = false;
            }
        } else {
            current += c;
            inToken = true;
        }
    }
    if (inQuotes) {
        return false;
    }
    if (inToken) {
        tokens.push_back(current);
    }
    return true;
}

// Gives one item more than there are commas and keeps empty ones: "a,,b" has three items and an
// empty text has one. Blanks are not trimmed.
std::vector<std::string> splitCommas(const std::string& text) {
    std::vector<std::string> out;
    std::string item;
    for (char c : text) {
        if (c == ',') {
            out.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    out.push_back(item);
    return out;
}

bool parseInt(const std::string& text, int& value) {
    // Nine digits at most keep the value within a 32-bit int. Signs and blanks fail too, and value
    // is left untouched on failure.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    value = std::atoi(text.c_str());
    return true;
}

// A group body is either "a,b,c" or "from..to".
bool parseGroup(const std::string& body, Group& group, std::string& error) {
    const auto dots = body.find("..");
    if (dots == std::string::npos) {
        group.items = splitCommas(body);
        return true;
    }
    const std::string a = body.substr(0, dots), b = body.substr(dots + 2);
    int from = 0, to = 0;
    // Both ends are inclusive, so a difference of 999 allows up to 1000 items.
    if (!parseInt(a, from) || !parseInt(b, to) || to < from || to - from > 999) {
        error = "bad range {" + body + "}";
        return false;
    }
    for (int i = from; i <= to; ++i) {
        // Numbers are padded to the width of the first one: {08..11} gives 08, 09, 10, 11, while
        // {8..11} gives 8, 9, 10, 11.
        std::string digits = std::to_string(i);
        while (digits.size() < a.size()) {
            digits = "0" + digits;
        }
        group.items.push_back(digits);
    }
    return true;
}

// Splits a name into literal pieces and groups: pieces[i] comes before groups[i].
bool parseName(const std::string& name, std::vector<std::string>& pieces,
               std::vector<Group>& groups, std::string& error) {
    std::string piece;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '}') {
            error = "'}' without '{' in the name";
            return false;
        }
        if (name[i] != '{') {
            piece += name[i];
            continue;
        }
        const auto close = name.find('}', i);
        if (close == std::string::npos) {
            error = "'{' without '}' in the name";
            return false;
        }
        Group group;
        if (!parseGroup(name.substr(i + 1, close - i - 1), group, error)) {
            return false;
        }
        pieces.push_back(piece);
        piece.clear();
        groups.push_back(std::move(group));
        i = close;
    }
    // The tail is added even when empty, so there is always one piece more than there are groups.
    // "dog_{a,b}.png" gives the pieces "dog_" and ".png", and a name without groups is a single
    // piece.
    pieces.push_back(piece);
    return true;
}

// Resolves "$N" and "@N{a,b,c}" in a value for one combination of the name's groups.
bool substitute(const std::string& value, const std::vector<Group>& groups,
                const std::vector<size_t>& choice, std::string& out, std::string& error) {
    out.clear();
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // A '$' or '@' counts only before a digit from 1 to 9; otherwise it is copied as plain
        // text, so "$0" stays "$0".
        if ((c != '$' && c != '@') || i + 1 >= value.size() || value[i + 1] < '1' ||
            value[i + 1] > '9') {
            out += c;
            continue;
        }
        size_t j = i + 1;
        int n = 0;
        while (j < value.size() && value[j] >= '0' && value[j] <= '9') {
            n = n * 10 + (value[j] - '0');
            ++j;
        }
        if (n < 1 || static_cast<size_t>(n) > groups.size()) {
            error = "value refers to group " + std::to_string(n) + ", the name has " +
                    std::to_string(groups.size());
            return false;
        }
        const size_t index = choice[n - 1];
        if (c == '$') {
            out += groups[n - 1].items[index];
            i = j - 1;
            continue;
        }
        if (j >= value.size() || value[j] != '{') {
            error = "'@" + std::to_string(n) + "' needs a {list}";
            return false;
        }
        const auto close = value.find('}', j);
        if (close == std::string::npos) {
            error = "'{' without '}' in a value";
            return false;
        }
        const auto items = splitCommas(value.substr(j + 1, close - j - 1));
        // The list is indexed with the group's own choice, so the lengths must match. For a group
        // {a,b}, "@1{red,blue}" becomes red for a and blue for b.
        if (items.size() != groups[n - 1].items.size()) {
            error = "list of " + std::to_string(items.size()) + " items for group " +
                    std::to_string(n) + " of " + std::to_string(groups[n - 1].items.size());
            return false;
        }
        out += items[index];
        i = close;
    }
    return true;
}

// The kind decides which fields are filled: seconds for a sound, height for a font, width and
// height for everything else. Kinds are not checked against a list, so an unknown one is read as a
// picture.
bool parseSize(const std::string& kind, const std::string& text, ArtEntry& entry,
               std::string& error) {
    if (kind == "sound") {
        char* end = nullptr;
        const double s = std::strtod(text.c_str(), &end);
        // strtod stops at the unit, and what is left must be exactly "s". Writing !(s > 0.0)
        // instead of s <= 0.0 also turns away NaN.
        if (text.empty() || end == nullptr || std::string(end) != "s" || !(s > 0.0) || s > 600) {
            error = "a sound's size is its length such as 0.15s, not '" + text + "'";
            return false;
        }
        entry.seconds = s;
        return true;
    }
    if (kind == "font") {
        if (!parseInt(text, entry.height) || entry.height < 4 || entry.height > 512) {
            error = "a font's size is its line height in pixels, not '" + text + "'";
            return false;
        }
        return true;
    }
    const auto x = text.find('x');
    if (x == std::string::npos || !parseInt(text.substr(0, x), entry.width) ||
        !parseInt(text.substr(x + 1), entry.height) || entry.width < 1 || entry.height < 1 ||
        entry.width > 4096 || entry.height > 4096) {
        error = "a picture's size is WIDTHxHEIGHT, not '" + text + "'";
        return false;
    }
    return true;
}

// Steps to the next combination of the name's groups; the last group counts fastest, so
// entries come in reading order. False after the last one.
bool nextChoice(const std::vector<Group>& groups, std::vector<size_t>& choice) {
    // Works like an odometer: groups of 2 and 3 items step 0,0 then 0,1 then 0,2 then 1,0. An
    // index that runs over returns to 0 and carries to the group before it. Without groups the
    // result is false at once, so a plain name yields one entry.
    for (size_t g = groups.size(); g > 0; --g) {
        if (++choice[g - 1] < groups[g - 1].items.size()) {
            return true;
        }
        choice[g - 1] = 0;
    }
    return false;
}

}  // namespace

std::string ArtEntry::param(const std::string& key, const std::string& fallback) const {
    const auto it = params.find(key);
    return it == params.end() ? fallback : it->second;
}

// The whole value must be a number: "12px" or an empty value gives the fallback, just as a missing
// key does, with no error.
double ArtEntry::number(const std::string& key, double fallback) const {
    const auto it = params.find(key);
    if (it == params.end()) {
        return fallback;
    }
    char* end = nullptr;
    const double v = std::strtod(it->second.c_str(), &end);
    return (end != nullptr && *end == '\0' && !it->second.empty()) ? v : fallback;
}

ArtManifest parseArtManifest(const std::string& text) {
    ArtManifest manifest;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // Reads lineNo at the moment of the call, so it must hold the line to blame.
    auto fail = [&](const std::string& why) {
        manifest.error = "manifest line " + std::to_string(lineNo) + ": " + why;
        manifest.entries.clear();
        return manifest;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // The comment is cut off before quotes are looked at, so a '#' cannot appear in a value,
        // even a quoted one.
        const auto hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        std::vector<std::string> tokens;
        if (!tokenize(line, tokens)) {
            return fail("unterminated quote");
        }
        if (tokens.empty()) {
            continue;
        }
        if (tokens.size() < 3) {
            return fail("expected NAME KIND SIZE");
        }
        std::vector<std::string> pieces;
        std::vector<Group> groups;
        std::string error;
        if (!parseName(tokens[0], pieces, groups, error)) {
            return fail(error);
        }
        ArtEntry base;
        base.kind = tokens[1];
        base.line = lineNo;
        if (!parseSize(base.kind, tokens[2], base, error)) {
            return fail(error);
        }
        std::vector<std::pair<std::string, std::string>> rawParams;
        for (size_t i = 3; i < tokens.size(); ++i) {
            // Only the first '=' splits, so a value may contain more of them or be empty, but a
            // key may not be empty.
            const auto eq = tokens[i].find('=');
            if (eq == std::string::npos || eq == 0) {
                return fail("expected key=value, got '" + tokens[i] + "'");
            }
            rawParams.emplace_back(tokens[i].substr(0, eq), tokens[i].substr(eq + 1));
        }
        std::vector<size_t> choice(groups.size(), 0);
        while (true) {
            ArtEntry entry = base;
            for (size_t g = 0; g < groups.size(); ++g) {
                entry.name += pieces[g] + groups[g].items[choice[g]];
            }
            entry.name += pieces.back();
            for (const auto& [key, raw] : rawParams) {
                std::string value;
                if (!substitute(raw, groups, choice, value, error)) {
                    return fail(error);
                }
                // When a key is repeated on a line, the last value wins.
                entry.params[key] = value;
            }
            manifest.entries.push_back(std::move(entry));
            if (!nextChoice(groups, choice)) {
                break;
            }
        }
    }
    // Compares the expanded names, so two combinations of a single line can clash as well. The
    // later entry is blamed and the message points to the earlier line.
    for (size_t i = 0; i < manifest.entries.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (manifest.entries[i].name == manifest.entries[j].name) {
                lineNo = manifest.entries[i].line;
                return fail("'" + manifest.entries[i].name + "' is already listed on line " +
                            std::to_string(manifest.entries[j].line));
            }
        }
    }
    return manifest;
}

ArtManifest loadArtManifest(const std::string& path) {
    // Binary mode leaves any carriage returns in the text; tokenize treats them as blanks.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ArtManifest manifest;
        manifest.error = "cannot read " + path;
        return manifest;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseArtManifest(text.str());
}

std::string artManifestPath() {
    return POMUTA_ART_MANIFEST;
}

// Names come in manifest order. The error text is dropped here, so a manifest that cannot be read
// or parsed gives an empty list.
std::vector<std::string> artManifestNames() {
    const ArtManifest manifest = loadArtManifest(artManifestPath());
    std::vector<std::string> names;
    names.reserve(manifest.entries.size());
    for (const auto& entry : manifest.entries) {
        names.push_back(entry.name);
    }
    return names;
}

}  // namespace art
