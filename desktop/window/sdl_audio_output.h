#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio_output.h"

namespace desktop {

// Plays what the audio engine plays on the desktop's sound device: MP3 files decoded with
// libmpg123 (kept decoded, so a button sound starts at once), mixed in SDL's audio callback. The
// engine stays the judge of when a clip ends; this only mirrors its calls. Without a sound
// device it logs one line and stays silent.
class SdlAudioOutput : public engine::AudioOutput {
  public:
    SdlAudioOutput();
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    bool isOpen() const { return device_ != 0; }

    void play(int id, const std::string& path, bool loop, float volume) override;
    void setLoop(int id, bool loop) override;
    void pause(int id) override;
    void resume(int id) override;
    void stop(int id) override;

    // Interleaved stereo samples at `rate`, or null when the file cannot be decoded.
    static std::shared_ptr<const std::vector<int16_t>> decode(const std::string& path, int rate);

  private:
    struct Voice {
        std::shared_ptr<const std::vector<int16_t>> samples;
        size_t frame = 0;  // next stereo frame
        bool loop = false;
        bool paused = false;
        float volume = 1;
    };
    static void callback(void* self, uint8_t* stream, int bytes);
    void mix(int16_t* out, size_t frames);

    uint32_t device_ = 0;
    int rate_ = 44100;
    std::map<std::string, std::shared_ptr<const std::vector<int16_t>>> decoded_;
    // Touched by the callback thread: only under the device lock.
    std::map<int, Voice> voices_;
    std::vector<int32_t> mixBuffer_;
};

}  // namespace desktop
