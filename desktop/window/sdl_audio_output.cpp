/*
 * Plays sound files by mixing them in software into one SDL audio device. play() decodes a file
 * through mpg123 into 16-bit stereo at the device's rate, keeps the samples by path and starts a
 * voice that shares them. SDL calls mix() on its own audio thread, so the voices are changed only
 * under the device lock, which SDL also holds during the callback. Without a device, device_ stays
 * 0 and the playback calls return at once.
 */
#include "window/sdl_audio_output.h"

#include <SDL.h>
#include <dlfcn.h>
#include <mpg123.h>

#include <algorithm>
#include <cstring>

#include "engine/log.h"

namespace desktop {
namespace {
bool mpg123Ready() {
    // The static runs mpg123_init once and keeps its answer, so a failure is not tried again.
    static const bool ready = mpg123_init() == MPG123_OK;
    return ready;
}

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA's library reports every step of a failed device search on standard error (a dozen lines
// on a machine without a sound card). SDL loads it at run time; loaded here first, it is the same
// library SDL then gets, already told to keep quiet, and our one line says what happened.
void quietAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    // The handle is never closed, which keeps the library loaded along with the handler set in it.
    static void* const alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
    if (!alsa)
        return;
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler")))
        set(&ignoreAlsaMessage);
}

// Linear resampling is plenty for button sounds and music of a phone app.
std::vector<int16_t> resample(const std::vector<int16_t>& in, long from, int to) {
    if (from == to || in.empty())
        return in;
    const size_t frames = in.size() / 2;
    const size_t outFrames = static_cast<size_t>(static_cast<double>(frames) * to / from);
    std::vector<int16_t> out(outFrames * 2);
    for (size_t i = 0; i < outFrames; ++i) {
        const double pos = static_cast<double>(i) * from / to;
        // Both neighbours are held to the last frame: in that example output frame 199 falls at
        // 99.5, where a and b are both 99 and the last sample is repeated.
        const size_t a = std::min(static_cast<size_t>(pos), frames - 1);
        const size_t b = std::min(a + 1, frames - 1);
        const double t = pos - static_cast<double>(a);
        for (size_t ch = 0; ch < 2; ++ch)
            out[i * 2 + ch] = static_cast<int16_t>(in[a * 2 + ch] * (1 - t) + in[b * 2 + ch] * t);
    }
    return out;
}
}  // namespace

SdlAudioOutput::SdlAudioOutput() {
    // Has to come before SDL starts its audio, since that is when the device search prints its
    // messages.
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::log("audio: no sound device (%s); playing silently", SDL_GetError());
        return;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Only the frequency may differ from what was asked; SDL converts format and channels itself,
    // so mix() can count on 16-bit stereo.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        engine::log("audio: no sound device (%s); playing silently", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // Decoding resamples to this rate, so it is the device's actual one, not the 44100 asked for.
    rate_ = have.freq;
    // SDL opens a device paused; the callback starts running from here.
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudioOutput::~SdlAudioOutput() {
    // With no device the constructor has already given the subsystem back, or never got it, so
    // there is nothing to release.
    if (device_ == 0)
        return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<const std::vector<int16_t>> SdlAudioOutput::decode(const std::string& path,
                                                                   int rate) {
    if (!mpg123Ready())
        return nullptr;
    int error = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &error);
    if (!mh)
        return nullptr;
    std::vector<int16_t> pcm;
    long fileRate = 0;
    int channels = 0, encoding = 0;
    // mpg123_getformat reads as far as the first frame to learn the rate and channel count, which
    // the fixed output format below needs.
    bool ok = mpg123_open(mh, path.c_str()) == MPG123_OK &&
              mpg123_getformat(mh, &fileRate, &channels, &encoding) == MPG123_OK;
    if (ok) {
        // Signed 16-bit at the file's own rate and channel count; stereo and the device's rate
        // are made below.
        mpg123_format_none(mh);
        ok = mpg123_format(mh, fileRate, channels, MPG123_ENC_SIGNED_16) == MPG123_OK;
    }
    std::vector<unsigned char> buffer(mpg123_outblock(mh));
    while (ok) {
        size_t done = 0;
        const int r = mpg123_read(mh, buffer.data(), buffer.size(), &done);
        const auto* samples = reinterpret_cast<const int16_t*>(buffer.data());
        // done counts bytes, two to a sample. Mono samples are written twice, so 5, 7 becomes 5,
        // 5, 7, 7 and the rest of the code sees only stereo.
        for (size_t i = 0; i < done / 2; ++i) {
            pcm.push_back(samples[i]);
            if (channels == 1)
                pcm.push_back(samples[i]);
        }
        // Checked after the copy, so samples delivered along with the end of the file are kept.
        if (r == MPG123_DONE)
            break;
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT)
            ok = false;
    }
    mpg123_close(mh);
    mpg123_delete(mh);
    // An error part way through drops the whole sound instead of playing its beginning.
    if (!ok || pcm.empty())
        return nullptr;
    return std::make_shared<const std::vector<int16_t>>(resample(pcm, fileRate, rate));
}

void SdlAudioOutput::play(int id, const std::string& path, bool loop, float volume) {
    if (device_ == 0)
        return;
    // The lookup adds an empty entry for a new path, and decoding fills it in place. It happens
    // before the lock is taken, so a slow file doesn't hold up the mixing.
    auto& samples = decoded_[path];
    if (!samples)
        samples = decode(path, rate_);
    if (!samples) {
        engine::log("audio: cannot decode %s", path.c_str());
        // Removes the empty entry, so a later play() tries the file again.
        decoded_.erase(path);
        return;
    }
    SDL_LockAudioDevice(device_);
    // Replaces any voice with the same id, so playing it again starts from the first frame,
    // unpaused.
    voices_[id] = Voice{samples, 0, loop, false, volume};
    SDL_UnlockAudioDevice(device_);
}

// A voice that has run out stays in the map until it is stopped or replaced, so turning its loop
// on makes it start over.
void SdlAudioOutput::setLoop(int id, bool loop) {
    if (device_ == 0)
        return;
    SDL_LockAudioDevice(device_);
    if (auto it = voices_.find(id); it != voices_.end())
        it->second.loop = loop;
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioOutput::pause(int id) {
    if (device_ == 0)
        return;
    SDL_LockAudioDevice(device_);
    if (auto it = voices_.find(id); it != voices_.end())
        it->second.paused = true;
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioOutput::resume(int id) {
    if (device_ == 0)
        return;
    SDL_LockAudioDevice(device_);
    if (auto it = voices_.find(id); it != voices_.end())
        it->second.paused = false;
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioOutput::stop(int id) {
    if (device_ == 0)
        return;
    SDL_LockAudioDevice(device_);
    voices_.erase(id);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioOutput::callback(void* self, uint8_t* stream, int bytes) {
    // A stereo frame of 16-bit samples takes 4 bytes, so 4096 bytes are 1024 frames.
    static_cast<SdlAudioOutput*>(self)->mix(reinterpret_cast<int16_t*>(stream),
                                            static_cast<size_t>(bytes) / 4);
}

void SdlAudioOutput::mix(int16_t* out, size_t frames) {
    // Grows once to the device's buffer size; the callback allocates nothing after that.
    std::vector<int32_t>& sum = mixBuffer_;
    // Sums are 32 bits wide so that loud voices can add up past the 16-bit range before the clamp.
    // Zeroing them gives silence when no voice plays.
    sum.assign(frames * 2, 0);
    for (auto& [id, v] : voices_) {
        if (v.paused)
            continue;
        const auto& s = *v.samples;
        const size_t total = s.size() / 2;
        for (size_t i = 0; i < frames; ++i) {
            // Tested before each frame, so a loop shorter than the buffer can wrap several times
            // within one call.
            if (v.frame >= total) {
                if (!v.loop)
                    break;
                v.frame = 0;
            }
            sum[i * 2] += static_cast<int32_t>(s[v.frame * 2] * v.volume);
            sum[i * 2 + 1] += static_cast<int32_t>(s[v.frame * 2 + 1] * v.volume);
            ++v.frame;
        }
    }
    // Limits loud sums instead of letting them wrap: 30000 + 10000 comes out as 32767, not as a
    // negative value.
    for (size_t i = 0; i < frames * 2; ++i)
        out[i] = static_cast<int16_t>(std::clamp<int32_t>(sum[i], INT16_MIN, INT16_MAX));
}

}  // namespace desktop
