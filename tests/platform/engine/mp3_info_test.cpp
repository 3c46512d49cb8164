/*
 * Checks engine::readMp3Info on two kinds of input: streams put together byte by byte from known
 * headers, and clips that LAME encodes through mp3_fixture. Small builders append frames, wrap an
 * ID3v2 tag and join byte strings, so a case reads as a sum of parts whose frame count is known
 * beforehand. Input without a Layer III stream must give an empty result. The LAME cases read the
 * same tone with and without the Info frame and compare the two answers.
 */
#include "engine/mp3_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>

#include "mp3_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct FrameKind {
    const char* name;
    uint8_t header[4];  // padding bit clear
    size_t length;      // bytes without padding
    // Per channel in one frame: 1152 for MPEG-1 Layer III, 576 for MPEG-2 and 2.5.
    int samples;
    int sampleRate;
    int channels;
};

// Frame sizes worked out by hand from the MPEG tables, so a wrong table shows.
const FrameKind kKinds[] = {
    {"mpeg1_128k_44100_stereo", {0xFF, 0xFB, 0x90, 0x00}, 417, 1152, 44100, 2},
    {"mpeg1_320k_48000_mono", {0xFF, 0xFB, 0xE4, 0xC0}, 960, 1152, 48000, 1},
    {"mpeg2_64k_22050_mono_crc", {0xFF, 0xF2, 0x80, 0xC0}, 208, 576, 22050, 1},
    {"mpeg25_8k_8000_stereo", {0xFF, 0xE3, 0x18, 0x00}, 72, 576, 8000, 2},
};

// GoogleTest finds this overload through the type's namespace; without it a failure would print
// the struct's raw bytes.
void PrintTo(const FrameKind& kind, std::ostream* os) {
    *os << kind.name;
}

void appendFrame(Bytes& out, const FrameKind& kind, bool padded) {
    const size_t start = out.size();
    out.insert(out.end(), kind.header, kind.header + 4);
    // The bit and the extra byte below go together: a 417-byte frame becomes 418, and with only
    // one of them the next header would not be where this one says.
    if (padded)
        out[start + 2] |= 0x02;
    out.resize(start + kind.length + (padded ? 1 : 0), 0);
}

Bytes frames(const FrameKind& kind, int count) {
    Bytes out;
    // Frames 1, 4, 7 and so on are padded, 13 out of 40, so a reader that ignores the padding bit
    // loses its place.
    for (int i = 0; i < count; ++i) appendFrame(out, kind, i % 3 == 1);
    return out;
}

// The size field holds 7 bits per byte and leaves out the 10-byte header: 848 bytes of payload
// give 0, 0, 6, 80, as 6 * 128 + 80 = 848. The payload must stay below 2^28 bytes.
Bytes id3v2Tag(const Bytes& payload) {
    const size_t n = payload.size();
    Bytes tag = {'I',
                 'D',
                 '3',
                 4,
                 0,
                 0,
                 static_cast<uint8_t>((n >> 21) & 0x7F),
                 static_cast<uint8_t>((n >> 14) & 0x7F),
                 static_cast<uint8_t>((n >> 7) & 0x7F),
                 static_cast<uint8_t>(n & 0x7F)};
    tag.resize(tag.size() + n);
    std::copy(payload.begin(), payload.end(), tag.end() - static_cast<std::ptrdiff_t>(n));
    return tag;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Mp3InfoFrames : public testing::TestWithParam<FrameKind> {};

TEST_P(Mp3InfoFrames, CountsEveryFrameOfTheStream) {
    const FrameKind& kind = GetParam();
    const double expected = 40.0 * kind.samples / kind.sampleRate;
    // A tag that itself holds two well-formed frames of another stream: they must not count.
    const FrameKind& other = kind.sampleRate == 44100 ? kKinds[1] : kKinds[0];
    const Bytes tag = id3v2Tag(Bytes(13, 0) + frames(other, 2));
    const Bytes id3v1 = Bytes{'T', 'A', 'G'} + Bytes(125, ' ');
    const Bytes junk(37, 0x5A);

    // Each shape holds exactly 40 whole frames. The last one adds a header and half a body, 212 of
    // 417 bytes for the first kind, which must not count.
    const struct {
        const char* shape;
        Bytes bytes;
    } cases[] = {
        {"bare", frames(kind, 40)},
        {"id3v2 in front and id3v1 behind", tag + frames(kind, 40) + id3v1},
        {"junk between frames", frames(kind, 15) + junk + frames(kind, 25)},
        {"cut off inside the last frame",
         frames(kind, 40) + Bytes(kind.header, kind.header + 4) + Bytes(kind.length / 2, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const auto info = engine::readMp3Info(c.bytes);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->frames, 40);
        EXPECT_EQ(info->sampleRate, kind.sampleRate);
        EXPECT_EQ(info->channels, kind.channels);
        // The frame bodies are all zeros, so there is no Info marker and the count has to come
        // from walking the frames.
        EXPECT_FALSE(info->hasInfoFrame);
        EXPECT_DOUBLE_EQ(info->duration, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Mp3Info, Mp3InfoFrames, testing::ValuesIn(kKinds),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Mp3InfoTest, RejectsWhatIsNotLayerThree) {
    // The standard fixes this generator's output for a given seed, so the noise is the same on
    // every run.
    std::mt19937 random(20240305);
    Bytes noise(1 << 16);
    for (auto& b : noise) b = static_cast<uint8_t>(random());
    FrameKind layerTwo = kKinds[0];
    // From 0xFB to 0xFD only the two layer bits change, from 01 (Layer III) to 10 (Layer II).
    layerTwo.header[1] = 0xFD;
    const std::string text = "RIFF....WAVEfmt not an mp3 at all";

    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"text", Bytes(text.begin(), text.end())},
        {"noise", noise},
        {"only an id3v2 tag", id3v2Tag(Bytes(64, 0))},
        {"a lone sync word", Bytes{0xFF, 0xFB, 0x90, 0x00, 1, 2, 3}},
        {"layer II frames", frames(layerTwo, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(engine::readMp3Info(c.bytes));
    }
}

struct LameCase {
    const char* name;
    mp3_fixture::Encoding encoding;
};

void PrintTo(const LameCase& c, std::ostream* os) {
    *os << c.name;
}

class Mp3InfoLame : public testing::TestWithParam<LameCase> {};

// LAME's Info frame states how many samples it added, so the length is that of the input exactly.
TEST_P(Mp3InfoLame, InfoFrameGivesTheExactLength) {
    mp3_fixture::Encoding e = GetParam().encoding;
    const Bytes tagged = mp3_fixture::encode(e);
    ASSERT_FALSE(tagged.empty());
    const auto info = engine::readMp3Info(tagged);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->hasInfoFrame);
    EXPECT_EQ(info->sampleRate, e.sampleRate);
    EXPECT_EQ(info->channels, e.channels);
    EXPECT_NEAR(info->duration, static_cast<double>(e.samples) / e.sampleRate, 1e-9);

    // Without the Info frame the frames are walked: the same audio frames, but the encoder's
    // delay and padding now count as part of the clip.
    e.infoFrame = false;
    const auto walked = engine::readMp3Info(mp3_fixture::encode(e));
    ASSERT_TRUE(walked);
    EXPECT_FALSE(walked->hasInfoFrame);
    // The Info frame itself must not be counted, or the tagged clip would have one frame more.
    EXPECT_EQ(walked->frames, info->frames);
    // MPEG-1 starts at 32000 Hz; the lower rates have the shorter frames.
    const double frameSeconds = (e.sampleRate >= 32000 ? 1152.0 : 576.0) / e.sampleRate;
    EXPECT_NEAR(walked->duration, walked->frames * frameSeconds, 1e-9);
    EXPECT_GT(walked->duration, info->duration);
}

INSTANTIATE_TEST_SUITE_P(
    Mp3Info, Mp3InfoLame,
    testing::Values(LameCase{"cbr_44100_mono", {44100, 1, 44100, false, 128, true}},
                    LameCase{"cbr_22050_stereo", {22050, 2, 33075, false, 64, true}},
                    LameCase{"vbr_44100_stereo", {44100, 2, 66150, true, 0, true}},
                    LameCase{"vbr_11025_mono", {11025, 1, 5000, true, 0, true}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
