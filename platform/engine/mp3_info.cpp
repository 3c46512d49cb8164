#include "engine/mp3_info.h"

#include <cstring>

namespace engine {
namespace {

struct FrameHeader {
    int versionBits = 0;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int rateIndex = 0;
    int sampleRate = 0;
    int channels = 0;
    bool crc = false;
    size_t length = 0;  // bytes, header included
    int samples = 0;

    bool lowSamplingFrequency() const { return versionBits != 3; }
    // Frames of one stream share version and sample rate; anything else is a false sync.
    bool sameStream(const FrameHeader& o) const {
        return versionBits == o.versionBits && rateIndex == o.rateIndex;
    }
};

constexpr int kBitratesMpeg1[16] = {0,   32,  40,  48,  56,  64,  80, 96,
                                    112, 128, 160, 192, 224, 256, 320};
constexpr int kBitratesLsf[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
constexpr int kSampleRatesMpeg1[3] = {44100, 48000, 32000};

std::optional<FrameHeader> parseHeader(std::span<const uint8_t> bytes, size_t pos) {
    if (pos + 4 > bytes.size())
        return std::nullopt;
    const uint8_t* p = bytes.data() + pos;
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return std::nullopt;
    FrameHeader h;
    h.versionBits = (p[1] >> 3) & 3;
    const int layerBits = (p[1] >> 1) & 3;
    const int bitrateIndex = p[2] >> 4;
    h.rateIndex = (p[2] >> 2) & 3;
    const int emphasis = p[3] & 3;
    // Layer III only (bits 01). Free-format streams carry no bitrate to size their frames by.
    if (h.versionBits == 1 || layerBits != 1 || bitrateIndex == 0 || bitrateIndex == 15 ||
        h.rateIndex == 3 || emphasis == 2)
        return std::nullopt;
    h.crc = (p[1] & 1) == 0;
    const bool padding = (p[2] >> 1) & 1;
    h.channels = (p[3] >> 6) == 3 ? 1 : 2;
    const int divisor = h.versionBits == 3 ? 1 : (h.versionBits == 2 ? 2 : 4);
    h.sampleRate = kSampleRatesMpeg1[h.rateIndex] / divisor;
    const int kbps =
        h.lowSamplingFrequency() ? kBitratesLsf[bitrateIndex] : kBitratesMpeg1[bitrateIndex];
    h.samples = h.lowSamplingFrequency() ? 576 : 1152;
    h.length =
        static_cast<size_t>((h.samples / 8) * kbps * 1000 / h.sampleRate) + (padding ? 1 : 0);
    return h;
}

bool startsWith(std::span<const uint8_t> bytes, size_t pos, const char* text) {
    const size_t n = std::strlen(text);
    return pos + n <= bytes.size() && std::memcmp(bytes.data() + pos, text, n) == 0;
}

// A sync word is trusted only when the frame it opens is followed by another frame of the same
// stream, by the end of the data or by an ID3v1 tag: random bytes rarely manage that.
bool confirmed(std::span<const uint8_t> bytes, size_t pos, const FrameHeader& h) {
    const size_t next = pos + h.length;
    if (next > bytes.size())
        return false;
    if (next == bytes.size() || startsWith(bytes, next, "TAG"))
        return true;
    const auto following = parseHeader(bytes, next);
    return following && following->sameStream(h);
}

std::optional<FrameHeader> findFrame(std::span<const uint8_t> bytes, size_t& pos,
                                     const FrameHeader* stream) {
    for (; pos + 4 <= bytes.size(); ++pos) {
        const auto h = parseHeader(bytes, pos);
        if (h && (!stream || h->sameStream(*stream)) && confirmed(bytes, pos, *h))
            return h;
    }
    return std::nullopt;
}

size_t skipId3v2Tags(std::span<const uint8_t> bytes) {
    size_t pos = 0;
    while (startsWith(bytes, pos, "ID3") && pos + 10 <= bytes.size()) {
        const uint8_t* p = bytes.data() + pos;
        // The size is "synchsafe": 7 bits per byte, so no byte of it looks like a sync word.
        if ((p[6] | p[7] | p[8] | p[9]) & 0x80)
            break;
        const size_t size =
            (size_t{p[6]} << 21) | (size_t{p[7]} << 14) | (size_t{p[8]} << 7) | p[9];
        const bool footer = (p[5] & 0x10) != 0;
        pos += 10 + size + (footer ? 10 : 0);
    }
    return pos;
}

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

struct InfoFrame {
    std::optional<int64_t> frames;
    int encoderDelay = 0;
    int encoderPadding = 0;
};

// Encoders put an Xing ("Info" for constant bitrate) header where the first frame's audio data
// would start; LAME and FFmpeg follow it with the samples they added at both ends.
std::optional<InfoFrame> readInfoFrame(std::span<const uint8_t> bytes, size_t frameStart,
                                       const FrameHeader& h) {
    const size_t sideInfo =
        h.lowSamplingFrequency() ? (h.channels == 1 ? 9 : 17) : (h.channels == 1 ? 17 : 32);
    const size_t frameEnd = frameStart + h.length;
    size_t p = frameStart + 4 + (h.crc ? 2 : 0) + sideInfo;
    if (p + 8 > frameEnd || !(startsWith(bytes, p, "Xing") || startsWith(bytes, p, "Info")))
        return std::nullopt;
    InfoFrame info;
    const uint32_t flags = bigEndian32(bytes.data() + p + 4);
    p += 8;
    if (flags & 1) {
        if (p + 4 > frameEnd)
            return std::nullopt;
        info.frames = bigEndian32(bytes.data() + p);
        p += 4;
    }
    p += (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
    if (p + 24 <= frameEnd && (startsWith(bytes, p, "LAME") || startsWith(bytes, p, "Lavc") ||
                               startsWith(bytes, p, "Lavf"))) {
        const uint8_t* d = bytes.data() + p + 21;
        info.encoderDelay = (d[0] << 4) | (d[1] >> 4);
        info.encoderPadding = ((d[1] & 0x0F) << 8) | d[2];
    }
    return info;
}

}  // namespace

std::optional<Mp3Info> readMp3Info(std::span<const uint8_t> bytes) {
    size_t pos = skipId3v2Tags(bytes);
    const auto first = findFrame(bytes, pos, nullptr);
    if (!first)
        return std::nullopt;

    Mp3Info info;
    info.sampleRate = first->sampleRate;
    info.channels = first->channels;
    const auto infoFrame = readInfoFrame(bytes, pos, *first);
    info.hasInfoFrame = infoFrame.has_value();

    if (infoFrame && infoFrame->frames && *infoFrame->frames > 0) {
        info.frames = *infoFrame->frames;
    } else {
        if (infoFrame)
            pos += first->length;
        while (pos + 4 <= bytes.size()) {
            auto h = parseHeader(bytes, pos);
            if (!h || !h->sameStream(*first) || pos + h->length > bytes.size()) {
                // Damage or junk between frames: carry on at the next trusted frame.
                ++pos;
                h = findFrame(bytes, pos, &*first);
                if (!h)
                    break;
            }
            ++info.frames;
            pos += h->length;
        }
    }

    int64_t samples = info.frames * first->samples;
    if (infoFrame) {
        const int trimmed = infoFrame->encoderDelay + infoFrame->encoderPadding;
        if (trimmed < samples)
            samples -= trimmed;
    }
    info.duration = static_cast<double>(samples) / info.sampleRate;
    return info;
}

}  // namespace engine
