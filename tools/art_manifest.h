#pragma once

#include <map>
#include <string>
#include <vector>

// The art manifest names every picture, bitmap font and sound the app loads, with its size in
// design units and how to draw it. The build draws the art from it, and tests use it to check
// that every name the code can form exists.
//
// One entry a line, '#' starts a comment:
//
//     NAME  KIND  SIZE  [key=value ...]
//
// SIZE is WIDTHxHEIGHT for pictures, the line height in pixels for bitmap fonts (kind "font")
// and the length in seconds with an "s" for sounds (kind "sound"), e.g. "0.15s".
// Values with blanks are written in double quotes. A name may hold groups that expand into
// one entry per combination: "{off,on}" lists alternatives, "{01..17}" counts (the first bound's
// width sets the zero padding). In values, "$N" is the text the N-th group chose and
// "@N{a,b,c}" picks the item at the N-th group's position.
namespace art {

struct ArtEntry {
    std::string name;
    std::string kind;
    int width = 0;         // pictures
    int height = 0;        // pictures; the line height for fonts
    double seconds = 0.0;  // sounds
    std::map<std::string, std::string> params;
    int line = 0;  // where it came from, for messages

    // A parameter, or `fallback` when it is absent.
    std::string param(const std::string& key, const std::string& fallback = "") const;
    double number(const std::string& key, double fallback) const;
};

struct ArtManifest {
    std::vector<ArtEntry> entries;
    std::string error;  // empty when the whole text parsed
    bool ok() const { return error.empty(); }
};

// Parses manifest text; on the first bad line the result carries an error naming the line.
ArtManifest parseArtManifest(const std::string& text);

// Reads and parses a manifest file.
ArtManifest loadArtManifest(const std::string& path);

// The manifest that the build draws from (assets/art/manifest.txt).
std::string artManifestPath();

// Every concrete file name of the build's manifest, in manifest order; empty if it cannot be
// read or parsed.
std::vector<std::string> artManifestNames();

}  // namespace art
