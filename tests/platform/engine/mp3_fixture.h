#pragma once

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace mp3_fixture {

struct Encoding {
    int sampleRate = 44100;
    int channels = 1;
    int64_t samples = 44100;
    bool vbr = false;
    int kbps = 128;  // constant bitrate only
    // The Xing/Info frame with LAME's delay and padding, as the lame command line writes it.
    bool infoFrame = true;
};

// A tone of exactly `samples` samples per channel, encoded by LAME. Empty when LAME refuses.
inline std::vector<uint8_t> encode(const Encoding& e) {
    lame_t lame = lame_init();
    if (!lame)
        return {};
    lame_set_in_samplerate(lame, e.sampleRate);
    lame_set_out_samplerate(lame, e.sampleRate);
    lame_set_num_channels(lame, e.channels);
    lame_set_mode(lame, e.channels == 1 ? MONO : JOINT_STEREO);
    if (e.vbr) {
        lame_set_VBR(lame, vbr_default);
        lame_set_VBR_quality(lame, 4);
    } else {
        lame_set_VBR(lame, vbr_off);
        lame_set_brate(lame, e.kbps);
    }
    lame_set_bWriteVbrTag(lame, e.infoFrame ? 1 : 0);
    std::vector<uint8_t> out;
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return out;
    }

    // Loud and changing, so a VBR encoder really varies its frame sizes.
    std::vector<short> pcm(static_cast<size_t>(e.samples));
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double t = static_cast<double>(i) / e.sampleRate;
        pcm[i] = static_cast<short>(12000 * std::sin(2 * std::numbers::pi * (220 + 880 * t) * t) +
                                    (i % 97 < 40 ? 4000 : -4000));
    }
    std::vector<unsigned char> buffer(pcm.size() * 5 / 4 + 7200);
    const int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), static_cast<int>(pcm.size()),
                                     buffer.data(), static_cast<int>(buffer.size()));
    if (n >= 0) {
        out.assign(buffer.begin(), buffer.begin() + n);
        const int tail = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
        if (tail >= 0)
            out.insert(out.end(), buffer.begin(), buffer.begin() + tail);
        // LAME leaves room for the Info frame at the start and fills it in once it knows the
        // totals.
        if (e.infoFrame) {
            const size_t tagSize = lame_get_lametag_frame(lame, buffer.data(), buffer.size());
            if (tagSize > 0 && tagSize <= out.size())
                std::copy(buffer.begin(), buffer.begin() + tagSize, out.begin());
        }
    }
    lame_close(lame);
    return out;
}

}  // namespace mp3_fixture
