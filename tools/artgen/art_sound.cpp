/*
 * Turns a voice name and a duration into an MP3 file in three steps: synthesise samples, scale
 * them to a common peak, encode them. Each voice function fills or adds to one float buffer that
 * synthesise has sized and zeroed, and needn't keep its own level below 1 because normalise runs
 * afterwards. No state outlives a call, and noise restarts from the same seed, so equal input
 * gives equal samples. Errors travel up as false plus a message.
 */
#include "tools/artgen/art_sound.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace artgen {

namespace {

constexpr double kTwoPi = 2 * M_PI;

// Equal temperament around note 69 at 440 Hz, doubling every 12 notes: 81 gives 880 Hz and 84
// about 1046.5 Hz.
double midiHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A fixed noise source so the sounds come out the same on every build.
struct Noise {
    // The seed must not be zero, because shifts and xors would then yield zero for ever. From a
    // nonzero seed the state never reaches zero.
    uint32_t state = 22222;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state / 4294967295.0) * 2 - 1;
    }
};

void click(std::vector<float>& s) {
    Noise noise;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Three layers with different decay times: the 1750 Hz tone falls to 37% in 12 ms, the
        // lower 520 Hz body rings for longer, and the noise fades fastest, leaving only a sharp
        // start.
        s[i] = static_cast<float>(std::sin(kTwoPi * 1750 * t) * std::exp(-t / 0.012) +
                                  0.5 * std::sin(kTwoPi * 520 * t) * std::exp(-t / 0.03) +
                                  0.3 * noise.next() * std::exp(-t / 0.004));
    }
}

// A "wan": a harmonic-rich voice whose pitch falls, with a little breath in it.
void bark(std::vector<float>& s, double startHz, double endHz, double length) {
    Noise noise;
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Samples past the length are silent. The cut also keeps u at or below 1, since raising a
        // negative 1 - u to the power 1.6 would give NaN.
        if (t > length) {
            s[i] = 0;
            continue;
        }
        const double u = t / length;
        // The pitch glides by equal ratios, not equal steps: from 560 to 300 Hz the midpoint is
        // about 410 Hz, not 430.
        const double hz = startHz * std::pow(endHz / startHz, u);
        // Phase is summed sample by sample because the pitch moves. Computing it as hz * t would
        // apply the current pitch to all the time already elapsed and bend the glide.
        phase += kTwoPi * hz / kSampleRate;
        double voice = 0;
        for (int k = 1; k <= 10; ++k) {
            // Harmonics near 1100 Hz are boosted wherever the pitch is, which gives the sound its
            // vowel. At 560 Hz the second harmonic lies at 1120 Hz and weighs about 1.17, while
            // the tenth gets little more than its 0.035 base.
            const double formant = std::exp(-std::pow((k * hz - 1100) / 700, 2));
            voice += (0.35 / k + formant) * std::sin(k * phase);
        }
        const double env = std::min(1.0, t / 0.012) * std::pow(1 - u, 1.6);
        s[i] = static_cast<float>(env * (voice * 0.5 + 0.12 * noise.next()));
    }
}

void blip(std::vector<float>& s) {
    double phase = 0;
    // Taken from the buffer, so the pitch curve and the fade span exactly the samples present. The
    // pitch climbs from 480 towards 1380 Hz, slowly at first: 705 Hz halfway.
    const double length = s.size() / static_cast<double>(kSampleRate);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double u = t / length;
        phase += kTwoPi * (480 + 900 * u * u) / kSampleRate;
        const double env = std::min(1.0, t / 0.01) * (1 - u);
        s[i] = static_cast<float>(env * (std::sin(phase) + 0.25 * std::sin(2 * phase)));
    }
}

// Adds one struck note to what the buffer already holds, so overlapping notes ring together. It
// runs to the end of the buffer, and a start beyond that end adds nothing.
void bell(std::vector<float>& s, double start, double hz, double amp) {
    // Each row is a frequency ratio, a strength and a decay time in seconds. The ratios aren't
    // whole numbers, which makes the tone metallic, and the higher partials die sooner.
    static const double partials[][3] = {{1.0, 1.0, 0.9}, {2.76, 0.45, 0.35}, {5.4, 0.2, 0.15}};
    const size_t from = static_cast<size_t>(start * kSampleRate);
    for (size_t i = from; i < s.size(); ++i) {
        const double t = static_cast<double>(i - from) / kSampleRate;
        double v = 0;
        for (const auto& p : partials) {
            v += p[1] * std::sin(kTwoPi * hz * p[0] * t) * std::exp(-t / p[2]);
        }
        s[i] += static_cast<float>(amp * v * std::min(1.0, t / 0.003));
    }
}

void chime(std::vector<float>& s) {
    bell(s, 0.0, midiHz(84), 0.6);
    bell(s, 0.12, midiHz(88), 0.6);
    bell(s, 0.24, midiHz(91), 0.7);
    bell(s, 0.36, midiHz(96), 0.5);
}

struct Note {
    // Start and length, both counted in beats from the beginning of the tune.
    double beat, beats;
    int midi;
};

// Eight bars at 120 beats a minute: 16 seconds that end where they begin, so the loop is
// seamless. C, Am, F, G, C, Am, Dm-G, C.
void tune(std::vector<float>& s, double seconds) {
    // The tune is always 32 beats, so another duration changes the tempo, not the number of bars.
    // With 16 seconds a beat is 0.5 s.
    const double beat = seconds / 32.0;
    static const Note melody[] = {
        {0, 1, 76},      {1, 1, 79},  {2, 1, 84},  {3, 1, 79},  {4, 1.5, 81}, {5.5, 0.5, 79},
        {6, 2, 76},      {8, 1, 77},  {9, 1, 81},  {10, 1, 84}, {11, 1, 81},  {12, 1.5, 79},
        {13.5, 0.5, 77}, {14, 2, 74}, {16, 1, 76}, {17, 1, 79}, {18, 1, 84},  {19, 1, 88},
        {20, 1, 86},     {21, 1, 84}, {22, 2, 81}, {24, 1, 77}, {25, 1, 81},  {26, 1, 79},
        {27, 1, 83},     {28, 3, 84},
    };
    static const int bass[] = {48, 45, 41, 43, 48, 45, 50, 48};
    // Root notes for the second half of each bar. They differ from the first half only in the
    // seventh bar, where 50 moves to 43 for the Dm-G change.
    static const int bassSecond[] = {48, 45, 41, 43, 48, 45, 43, 48};
    auto addNote = [&](double start, double length, double hz, double amp, bool triangle,
                       double decay) {
        const size_t from = static_cast<size_t>(start * kSampleRate);
        const size_t count = static_cast<size_t>(length * kSampleRate);
        for (size_t j = 0; j < count && from + j < s.size(); ++j) {
            const double t = static_cast<double>(j) / kSampleRate;
            const double vibrato = 1 + 0.004 * std::sin(kTwoPi * 5.5 * t);
            // The position within one cycle, from 0 up to 1. The triangle reads it directly: 0
            // gives -1, 0.25 gives 0, 0.5 gives 1.
            const double ph = std::fmod(hz * vibrato * t, 1.0);
            const double wave =
                triangle ? (ph < 0.5 ? 4 * ph - 1 : 3 - 4 * ph) : std::sin(kTwoPi * ph);
            // Fades the last 40 ms to avoid a click where the note stops. It stays positive
            // because j < count keeps t below length.
            const double release = std::min(1.0, (length - t) / 0.04);
            const double env = std::min(1.0, t / 0.008) * (0.55 + 0.45 * std::exp(-t / decay));
            s[from + j] += static_cast<float>(amp * wave * env * release);
        }
    };
    for (const auto& n : melody) {
        // Notes sound for 95% of their written length so that repeats stay distinct. The last one
        // ends at beat 30.85 and the last bass note at 31.8, so nothing is cut off at the loop
        // point.
        addNote(n.beat * beat, n.beats * beat * 0.95, midiHz(n.midi), 0.32, true, 0.25);
    }
    for (int bar = 0; bar < 8; ++bar) {
        addNote((bar * 4) * beat, beat * 1.8, midiHz(bass[bar]), 0.38, false, 0.3);
        addNote((bar * 4 + 2) * beat, beat * 1.8, midiHz(bassSecond[bar]), 0.38, false, 0.3);
    }
    // One generator serves all 32 off-beat ticks, so each tick gets a different stretch of noise.
    Noise noise;
    for (int b = 0; b < 32; ++b) {
        const size_t from = static_cast<size_t>((b + 0.5) * beat * kSampleRate);
        for (size_t j = 0; j < 0.05 * kSampleRate && from + j < s.size(); ++j) {
            s[from + j] +=
                static_cast<float>(0.06 * noise.next() * std::exp(-(j / 22050.0) / 0.012));
        }
    }
}

void normalise(std::vector<float>& s, double peak) {
    float most = 0;
    for (float v : s) {
        most = std::max(most, std::fabs(v));
    }
    // A silent buffer has no peak to divide by and stays as it is.
    if (most > 0) {
        for (float& v : s) {
            v = static_cast<float>(v * peak / most);
        }
    }
}

}  // namespace

bool synthesise(const std::string& voice, double seconds, std::vector<float>& samples) {
    // The zeros matter: bell and tune add to the buffer instead of overwriting it. An unknown
    // voice also leaves the caller with this silent buffer.
    samples.assign(static_cast<size_t>(seconds * kSampleRate), 0.0f);
    if (voice == "click") {
        click(samples);
    } else if (voice == "bark") {
        // The bark lasts at most 0.36 s, and a longer request is padded with silence.
        bark(samples, 560, 300, std::min(seconds, 0.36));
    } else if (voice == "yip") {
        bark(samples, 900, 620, std::min(seconds, 0.28));
    } else if (voice == "blip") {
        blip(samples);
    } else if (voice == "chime") {
        chime(samples);
    } else if (voice == "tune") {
        tune(samples, seconds);
    } else {
        return false;
    }
    normalise(samples, 0.85);
    return true;
}

bool writeMp3(const std::vector<float>& samples, const std::string& path, std::string& error) {
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
    if (!lame) {
        error = "LAME did not start";
        return false;
    }
    lame_set_num_channels(lame.get(), 1);
    lame_set_in_samplerate(lame.get(), kSampleRate);
    lame_set_out_samplerate(lame.get(), kSampleRate);
    lame_set_mode(lame.get(), MONO);
    lame_set_brate(lame.get(), 64);
    lame_set_quality(lame.get(), 5);
    // Without this LAME puts a placeholder tag frame first, which has to be rewritten once
    // encoding is finished.
    lame_set_bWriteVbrTag(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) {
        error = "LAME rejected the encoding parameters";
        return false;
    }
    std::vector<short> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // Clamping comes first because a value outside [-1, 1] could exceed the range of short. A
        // peak of 0.85 becomes 27851.
        pcm[i] = static_cast<short>(std::clamp(samples[i], -1.0f, 1.0f) * 32767);
    }
    // Worst-case room for encoding and flushing together: 22050 samples reserve 27562 + 7200 =
    // 34762 bytes.
    std::vector<unsigned char> mp3(pcm.size() * 5 / 4 + 7200);
    const int written =
        lame_encode_buffer(lame.get(), pcm.data(), pcm.data(), static_cast<int>(pcm.size()),
                           mp3.data(), static_cast<int>(mp3.size()));
    if (written < 0) {
        error = "LAME failed to encode (" + std::to_string(written) + ")";
        return false;
    }
    // LAME holds back samples until a frame is full, so the flush must follow, appending after the
    // bytes already written.
    const int flushed =
        lame_encode_flush(lame.get(), mp3.data() + written, static_cast<int>(mp3.size()) - written);
    if (flushed < 0) {
        error = "LAME failed to finish (" + std::to_string(flushed) + ")";
        return false;
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        error = "cannot write " + path;
        return false;
    }
    const size_t total = static_cast<size_t>(written + flushed);
    const bool ok = std::fwrite(mp3.data(), 1, total, out) == total;
    // fclose comes first in the test so that it runs even after a short write. It can also be
    // where buffered data fails to reach the disk.
    if (std::fclose(out) != 0 || !ok) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// The target folder must already exist, since fopen doesn't create one. The entry's name is used
// unchanged as the file name.
bool writeSound(const art::ArtEntry& entry, const std::string& outDir, std::string& error) {
    std::vector<float> samples;
    const std::string voice = entry.param("voice");
    if (!synthesise(voice, entry.seconds, samples)) {
        error = "unknown voice '" + voice + "'";
        return false;
    }
    return writeMp3(samples, outDir + "/" + entry.name, error);
}

}  // namespace artgen
