/*
 * Checks the art manifest in three stages: the parser on short inline texts, the real manifest
 * against the names the scenes form, and the generated files against their manifest entries. The
 * last two stages load the manifest from artManifestPath(), and the file checks read from
 * POMUTA_GENERATED_DIR, so the art must be generated before they run. Sizes and playing times are
 * read straight from the bytes by small PNG, JPEG, MP3 and font readers below. These readers
 * report bad data through their return value, and the tests turn that into a failure naming the
 * entry.
 */
#include "tools/art_manifest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> namesOf(const art::ArtManifest& manifest) {
    std::vector<std::string> names;
    for (const auto& e : manifest.entries) {
        names.push_back(e.name);
    }
    return names;
}

TEST(ArtManifestParse, ExpandsGroupsInReadingOrderAndResolvesValues) {
    // The two groups on the button line expand like nested loops, the last one changing fastest.
    // @1{...} picks the list item at the first group's position, $2 repeats the second group's
    // value, and text after # is dropped.
    const auto manifest = art::parseArtManifest(
        "# comment\n"
        "b_{01..03}_{off,on}.png button 100x90 caption=@1{a,\"b c\",d} state=$2 # tail\n"
        "\n"
        "s.mp3 sound 0.15s voice=click\n"
        "f.fnt font 44 fill=red\n");
    ASSERT_TRUE(manifest.ok()) << manifest.error;
    EXPECT_EQ(namesOf(manifest), (std::vector<std::string>{
                                     "b_01_off.png", "b_01_on.png", "b_02_off.png", "b_02_on.png",
                                     "b_03_off.png", "b_03_on.png", "s.mp3", "f.fnt"}));
    // Entry 3 is b_02_on.png: the second value of group 1 picks \"b c\" without its quotes, and
    // group 2 gives \"on\". Its line is 2 because the comment line counts too.
    const auto& second = manifest.entries[3];
    EXPECT_EQ(second.kind, "button");
    EXPECT_EQ(second.width, 100);
    EXPECT_EQ(second.height, 90);
    EXPECT_EQ(second.param("caption"), "b c");
    EXPECT_EQ(second.param("state"), "on");
    EXPECT_EQ(second.line, 2);
    // The size field depends on the kind: a sound gives seconds, and a font a single number that
    // is stored as its height.
    EXPECT_DOUBLE_EQ(manifest.entries[6].seconds, 0.15);
    EXPECT_EQ(manifest.entries[7].height, 44);
}

TEST(ArtManifestParse, RangesKeepTheFirstBoundsWidth) {
    // 8 has one digit, so that range counts 8, 9, 10, 11 without padding; 001 has three, so its
    // values keep their leading zeros.
    const auto manifest = art::parseArtManifest("x_{8..11}_{001..002}.png cell 4x4\n");
    ASSERT_TRUE(manifest.ok()) << manifest.error;
    EXPECT_EQ(
        namesOf(manifest),
        (std::vector<std::string>{"x_8_001.png", "x_8_002.png", "x_9_001.png", "x_9_002.png",
                                  "x_10_001.png", "x_10_002.png", "x_11_001.png", "x_11_002.png"}));
}

TEST(ArtManifestParse, RejectsBadLinesNamingTheLine) {
    // why is a piece of the expected message, not the whole of it, so the wording around it may
    // change.
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"a.png button\n", "expected NAME KIND SIZE"},
        {"a.png button 100\n", "WIDTHxHEIGHT"},
        {"a.png button 0x10\n", "WIDTHxHEIGHT"},
        {"a.mp3 sound 2\n", "0.15s"},
        {"a.fnt font big\n", "line height"},
        {"a_{1..x}.png cell 4x4\n", "bad range"},
        {"a_{3..1}.png cell 4x4\n", "bad range"},
        {"a_{1,2.png cell 4x4\n", "without '}'"},
        {"a.png cell 4x4 caption=$2\n", "refers to group 2"},
        {"a_{1,2}.png cell 4x4 caption=@1{x}\n", "list of 1 items"},
        {"a.png cell 4x4 caption\n", "key=value"},
        {"a.png cell 4x4 caption=\"open\n", "unterminated quote"},
        {"a_{1,2}.png cell 4x4\nok.png cell 4x4\na_2.png cell 4x4\n", "already listed on line 1"},
    };
    for (const auto& c : cases) {
        const auto manifest = art::parseArtManifest(c.text);
        EXPECT_FALSE(manifest.ok()) << c.text;
        EXPECT_TRUE(manifest.entries.empty()) << c.text;
        EXPECT_NE(manifest.error.find(c.why), std::string::npos)
            << c.text << " -> " << manifest.error;
        // rfind with position 0 can match only at the very start, so this tests the prefix.
        EXPECT_EQ(manifest.error.rfind("manifest line ", 0), 0u) << manifest.error;
    }
}

TEST(ArtManifestParse, MissingFileIsAnError) {
    // A file that cannot be opened is reported like a parse error, with its path in the text.
    const auto manifest = art::loadArtManifest("/nonexistent/manifest.txt");
    EXPECT_FALSE(manifest.ok());
    EXPECT_NE(manifest.error.find("/nonexistent/manifest.txt"), std::string::npos);
}

// The families of names that the scenes form with printf patterns, expanded over every value
// they can take; each must be in the build's manifest.
TEST(ArtManifestContent, HoldsEveryNameTheScenesForm) {
    const auto names = art::artManifestNames();
    // The name list itself carries no reason for being empty, so the manifest is loaded again to
    // print its error.
    ASSERT_FALSE(names.empty()) << art::loadArtManifest(art::artManifestPath()).error;
    const std::set<std::string> have(names.begin(), names.end());
    std::vector<std::string> wanted;
    char buf[128];
    for (int i = 1; i <= 6; ++i) {
        for (const char* s : {"off", "on"}) {
            std::snprintf(buf, sizeof buf, "button_menu/button_menu_%02d_%s.png", i, s);
            wanted.push_back(buf);
        }
    }
    // The days are numbered from 0 to 6, while the menu buttons above start at 1.
    for (int d = 0; d <= 6; ++d) {
        for (const char* s : {"on", "off"}) {
            std::snprintf(buf, sizeof buf, "button_day/button_day_%02d_%s.png", d, s);
            wanted.push_back(buf);
        }
    }
    // Each look has 18 icon pictures and 5 x 3 x 2 = 30 album buttons, 48 names; look 1, w 2, v 3
    // gives button_album_01_02_03_off.png and its \"on\" twin.
    for (int look = 1; look <= 5; ++look) {
        for (int anim = 1; anim <= 18; ++anim) {
            std::snprintf(buf, sizeof buf, "icon/twitter_icon_%02d_%02d.png", look, anim);
            wanted.push_back(buf);
        }
        for (int w = 1; w <= 5; ++w) {
            for (int v = 1; v <= 3; ++v) {
                for (const char* s : {"off", "on"}) {
                    std::snprintf(buf, sizeof buf,
                                  "button_album/button_album_%02d_%02d_%02d_%s.png", look, w, v, s);
                    wanted.push_back(buf);
                }
            }
        }
    }
    for (int f = 1; f <= 17; ++f) {
        std::snprintf(buf, sizeof buf, "button_select/button_change_select_%02d.png", f);
        wanted.push_back(buf);
    }
    for (const char* kind : {"chara", "weather"}) {
        // The shop numbers its items from 0, so four charas are 00 to 03 and five weathers 00 to
        // 04.
        const int count = std::string(kind) == "chara" ? 4 : 5;
        for (int i = 0; i < count; ++i) {
            for (const char* s : {"off", "secret_off", "secret_on"}) {
                std::snprintf(buf, sizeof buf, "button_shop/button_shop_%s_%02d_%s.png", kind, i,
                              s);
                wanted.push_back(buf);
            }
        }
    }
    for (const char* look : {"normal", "gyaru", "rapper", "mother", "god"}) {
        for (const char* s : {"off", "on", "disabled"}) {
            // The normal look has no disabled picture, which leaves 5 x 3 - 1 = 14 names.
            if (std::string(look) == "normal" && std::string(s) == "disabled") {
                continue;
            }
            wanted.push_back(std::string("button_chara/button_chara_") + look + "_" + s + ".png");
        }
    }
    for (const char* w : {"now", "fine", "rain", "snow", "typhoon", "hail"}) {
        for (const char* s : {"off", "on", "disabled"}) {
            // \"now\" has no disabled picture either, which leaves 6 x 3 - 1 = 17 names.
            if (std::string(w) == "now" && std::string(s) == "disabled") {
                continue;
            }
            wanted.push_back(std::string("button_weather/button_weather_") + w + "_" + s + ".png");
        }
    }
    // These icons say \"sunny\" where the weather buttons say \"fine\", so the two lists can't be
    // shared.
    for (const char* icon : {"sunny", "rain", "snow", "typhoon", "hail", "now"}) {
        wanted.push_back(std::string("icon_weather_") + icon + ".png");
    }
    for (const char* name : {"dialog_dog_01.png",
                             "bg_menu.png",
                             "bg_page.jpg",
                             "bg_loading.jpg",
                             "bg_anim/bg_room.jpg",
                             "bg_anim/bg_fine.jpg",
                             "bg_anim/rain/rain_bg.jpg",
                             "bg_anim/snow/snow_bg.jpg",
                             "bg_anim/typhoon/typhoon_bg.jpg",
                             "bg_anim/hail/hail_bg.jpg",
                             "button_album/button_album_disabled.png",
                             "number_red3.fnt",
                             "number_white3.fnt",
                             "number_yellow3.fnt",
                             "number_point_bone.fnt",
                             "sound/button77.mp3",
                             "sound/dog_cry_01.mp3",
                             "sound/dog_cry_03.mp3",
                             "sound/pui.mp3",
                             "sound/b_114.mp3",
                             "sound/tw029.mp3"}) {
        wanted.push_back(name);
    }
    for (const auto& name : wanted) {
        // A non-fatal check, so one run lists every missing name.
        EXPECT_TRUE(have.count(name)) << name;
    }
}

// --- The generated files -------------------------------------------------------------------

std::string generated(const std::string& name) {
    // The macro must be defined as a string by the build; the names are relative to that folder.
    return std::string(POMUTA_GENERATED_DIR) + "/" + name;
}

// Binary mode keeps the bytes as they are on disk. On failure bytes is left untouched; an empty
// file counts as read and gives an empty string.
bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
}

unsigned byteAt(const std::string& b, size_t i) {
    // char may be signed, and 0xFF would then compare as -1 and spoil the shifts; going through
    // unsigned char gives 0 to 255.
    return static_cast<unsigned char>(b[i]);
}

// A PNG starts with an 8-byte signature and the IHDR chunk: length at 8, type at 12, width at 16,
// height at 20. That is why 24 bytes are enough. w and h are set only on success.
bool pngSize(const std::string& b, int& w, int& h) {
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        b.compare(12, 4, "IHDR") != 0) {
        return false;
    }
    // PNG numbers are big-endian: bytes 00 00 02 80 give 2 x 256 + 128 = 640.
    auto be32 = [&](size_t i) {
        return static_cast<int>((byteAt(b, i) << 24) | (byteAt(b, i + 1) << 16) |
                                (byteAt(b, i + 2) << 8) | byteAt(b, i + 3));
    };
    w = be32(16);
    h = be32(20);
    return true;
}

// Steps from segment to segment after the two start bytes until a frame header gives the size; the
// picture data is never decoded.
bool jpegSize(const std::string& b, int& w, int& h) {
    if (b.size() < 4 || byteAt(b, 0) != 0xFF || byteAt(b, 1) != 0xD8) {
        return false;
    }
    size_t i = 2;
    // The bound keeps the reads below, which go up to i + 8, inside the data.
    while (i + 9 < b.size()) {
        if (byteAt(b, i) != 0xFF) {
            return false;
        }
        const unsigned marker = byteAt(b, i + 1);
        const size_t length = (byteAt(b, i + 2) << 8) | byteAt(b, i + 3);
        // C0 to C2 are the baseline, extended and progressive frame headers. After the marker and
        // the length comes one precision byte, then the height before the width.
        if (marker >= 0xC0 && marker <= 0xC2) {
            h = static_cast<int>((byteAt(b, i + 5) << 8) | byteAt(b, i + 6));
            w = static_cast<int>((byteAt(b, i + 7) << 8) | byteAt(b, i + 8));
            return true;
        }
        // The stored length includes its own two bytes but not the marker's two.
        i += 2 + length;
    }
    return false;
}

// Walks the MPEG audio frames from the start and returns the playing time, or a negative value
// when the data is not a clean run of Layer III frames.
double mp3Seconds(const std::string& b) {
    size_t i = 0;
    if (b.compare(0, 3, "ID3") == 0 && b.size() > 10) {
        // An ID3v2 tag has a 10-byte header, and its size uses only 7 bits of each byte: 00 00 02
        // 01 is 2 x 128 + 1 = 257, so the first frame is at 267.
        i = 10 + ((byteAt(b, 6) << 21) | (byteAt(b, 7) << 14) | (byteAt(b, 8) << 7) | byteAt(b, 9));
    }
    // Bit rates in kbit/s by header index. Index 0 is the free format and 15 is invalid; both are
    // turned away before the tables are read.
    static const int v1Rates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int v2Rates[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int v1Hz[] = {44100, 48000, 32000};
    double seconds = 0;
    int frames = 0;
    while (i + 4 <= b.size()) {
        const unsigned b1 = byteAt(b, i + 1), b2 = byteAt(b, i + 2);
        // A frame starts with eleven set bits, and layer bits of 01 mean Layer III.
        if (byteAt(b, i) != 0xFF || (b1 & 0xE0) != 0xE0 || ((b1 >> 1) & 3) != 1) {
            return -1;
        }
        const unsigned version = (b1 >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
        const unsigned rateIndex = b2 >> 4, hzIndex = (b2 >> 2) & 3, padding = (b2 >> 1) & 1;
        // Version 1 is reserved, a free-format frame has no length that can be worked out from its
        // header, and hzIndex 3 would read past the end of v1Hz.
        if (version == 1 || rateIndex == 0 || rateIndex == 15 || hzIndex == 3) {
            return -1;
        }
        // MPEG-2 halves the MPEG-1 sample rates and MPEG-2.5 quarters them: 44100 becomes 22050 or
        // 11025.
        const int hz = v1Hz[hzIndex] / (version == 3 ? 1 : version == 2 ? 2 : 4);
        const int kbps = version == 3 ? v1Rates[rateIndex] : v2Rates[rateIndex];
        const int samples = version == 3 ? 1152 : 576;
        // At 128 kbit/s and 44100 Hz this is 144 x 128000 / 44100, cut to 417 bytes, plus one if
        // the frame is padded. The next header must lie exactly there.
        const size_t length = static_cast<size_t>(samples / 8 * kbps * 1000 / hz) + padding;
        seconds += static_cast<double>(samples) / hz;
        ++frames;
        i += length;
    }
    // The last frame must end on the last byte, so a cut-off frame or trailing data makes the
    // result -1, as does a file without frames.
    return frames > 0 && i == b.size() ? seconds : -1;
}

// Splits a font line such as \"char id=48 x=0\" into its key=value pairs. Tokens end at white
// space, so the values that are read must not contain any.
std::map<std::string, std::string> fields(const std::string& line) {
    std::map<std::string, std::string> out;
    std::istringstream in(line);
    std::string token;
    in >> token;  // the line's tag
    while (in >> token) {
        const auto eq = token.find('=');
        if (eq != std::string::npos) {
            std::string value = token.substr(eq + 1);
            // file=\"a.png\" is stored as a.png, ready to be joined to a folder.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            out[token.substr(0, eq)] = value;
        }
    }
    return out;
}

// Collects the lines of a text font description first, then compares them with the manifest entry
// and the page picture. A failed ASSERT leaves only this function, so the calling loop goes on to
// the next entry.
void checkFont(const art::ArtEntry& entry, const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::map<std::string, std::string> common, page;
    bool info = false;
    // -1 can't equal a number of lines, so a font without a \"chars\" line fails the count check.
    int declared = -1;
    std::set<int> chars;
    std::vector<std::map<std::string, std::string>> charLines;
    while (std::getline(in, line)) {
        const std::string tag = line.substr(0, line.find(' '));
        if (tag == "info") {
            info = true;
        } else if (tag == "common") {
            common = fields(line);
        } else if (tag == "page") {
            page = fields(line);
        } else if (tag == "chars") {
            // A missing key reads as an empty string, and std::stoi throws on that.
            declared = std::stoi(fields(line)["count"]);
        } else if (tag == "char") {
            charLines.push_back(fields(line));
            chars.insert(std::stoi(charLines.back()["id"]));
        }
    }
    ASSERT_TRUE(info) << entry.name;
    // Only one page line is kept above, so a font spread over several pages could not be checked
    // here.
    ASSERT_EQ(common["pages"], "1") << entry.name;
    EXPECT_EQ(std::stoi(common["lineHeight"]), entry.height) << entry.name;
    EXPECT_EQ(declared, static_cast<int>(charLines.size())) << entry.name;
    // The digits and the colon are what a clock time or a duration is written with.
    for (char c : std::string("0123456789:")) {
        EXPECT_TRUE(chars.count(c)) << entry.name << " lacks '" << c << "'";
    }
    const auto slash = entry.name.rfind('/');
    // The page picture is named relative to the font's own folder: \"a/b.fnt\" gives \"a/\", and a
    // name without a slash gives an empty prefix.
    const std::string dir = slash == std::string::npos ? "" : entry.name.substr(0, slash + 1);
    std::string bytes;
    ASSERT_TRUE(readFile(generated(dir + page["file"]), bytes)) << entry.name << ": page missing";
    int w = 0, h = 0;
    ASSERT_TRUE(pngSize(bytes, w, h)) << page["file"];
    EXPECT_EQ(std::to_string(w), common["scaleW"]) << entry.name;
    EXPECT_EQ(std::to_string(h), common["scaleH"]) << entry.name;
    for (auto& c : charLines) {
        const int x = std::stoi(c["x"]), y = std::stoi(c["y"]);
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        // A glyph may touch the page's edge but not cross it.
        EXPECT_LE(x + std::stoi(c["width"]), w) << entry.name << " char " << c["id"];
        EXPECT_LE(y + std::stoi(c["height"]), h) << entry.name << " char " << c["id"];
        EXPECT_GT(std::stoi(c["xadvance"]), 0) << entry.name << " char " << c["id"];
    }
}

TEST(ArtAssets, EveryManifestEntryWasGeneratedWithItsSize) {
    const auto manifest = art::loadArtManifest(art::artManifestPath());
    ASSERT_TRUE(manifest.ok()) << manifest.error;
    // Guards against a manifest that parses but has shrunk, which the loop alone would pass.
    ASSERT_GT(manifest.entries.size(), 400u);
    for (const auto& entry : manifest.entries) {
        std::string bytes;
        if (!readFile(generated(entry.name), bytes)) {
            ADD_FAILURE() << entry.name << " was not generated";
            continue;
        }
        // A name without a dot gives npos + 1 = 0, so the whole name is taken as the extension and
        // ends in the last branch.
        const auto ext = entry.name.substr(entry.name.rfind('.') + 1);
        int w = 0, h = 0;
        if (ext == "png") {
            ASSERT_TRUE(pngSize(bytes, w, h)) << entry.name << " is not a PNG";
            EXPECT_EQ(w, entry.width) << entry.name;
            EXPECT_EQ(h, entry.height) << entry.name;
        } else if (ext == "jpg") {
            ASSERT_TRUE(jpegSize(bytes, w, h)) << entry.name << " is not a JPEG";
            EXPECT_EQ(w, entry.width) << entry.name;
            EXPECT_EQ(h, entry.height) << entry.name;
        } else if (ext == "fnt") {
            checkFont(entry, bytes);
        } else if (ext == "mp3") {
            const double seconds = mp3Seconds(bytes);
            // The -1 for broken data fails here, before the length is compared.
            ASSERT_GT(seconds, 0) << entry.name << " is not a clean MP3";
            // LAME pads the start and the end by a frame or two.
            EXPECT_NEAR(seconds, entry.seconds, 0.12) << entry.name;
        } else {
            // A new kind of file fails until it gets a check of its own.
            ADD_FAILURE() << entry.name << ": no check for ." << ext;
        }
    }
}

TEST(ArtAssets, BackgroundsCoverATallPhone) {
    const auto manifest = art::loadArtManifest(art::artManifestPath());
    ASSERT_TRUE(manifest.ok()) << manifest.error;
    int backgrounds = 0;
    for (const auto& entry : manifest.entries) {
        if (entry.kind == "background") {
            ++backgrounds;
            EXPECT_EQ(entry.width, 640) << entry.name;
            // 640 x 19.5 / 9 is 1386.7, rounded up to 1387.
            EXPECT_GE(entry.height, 1387) << entry.name;  // 640 x 19.5 / 9
        }
    }
    // The count is exact, so adding or removing a background means changing it here.
    EXPECT_EQ(backgrounds, 8);
}

}  // namespace
