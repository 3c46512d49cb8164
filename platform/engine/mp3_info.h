#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace engine {

// What the audio engine needs to know of an MP3 file without decoding it: how long it plays.
struct Mp3Info {
    double duration = 0;  // seconds of audio, without the encoder's delay and padding when known
    int sampleRate = 0;
    int channels = 0;
    int64_t frames = 0;  // audio frames (an Xing/Info frame is not one)
    bool hasInfoFrame = false;
};

// Reads an MPEG audio layer III stream: skips ID3v2 tags, then walks the frame headers, or takes
// the frame count of an Xing/Info frame (with the LAME tag's delay and padding) when the stream
// starts with one. Nullopt when the bytes hold no such stream.
std::optional<Mp3Info> readMp3Info(std::span<const uint8_t> bytes);

}  // namespace engine
