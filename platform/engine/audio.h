#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio_output.h"

namespace engine {

enum class AudioState { None, Playing, Paused };

// One clip as the engine keeps it; a clip exists from play until it is stopped or ends.
struct AudioClip {
    int id = 0;
    std::string file;  // as passed to play
    bool paused = false;
    bool loop = false;
    float volume = 1;
    double position = 0;  // seconds into the file
    double duration = 0;  // seconds; 0 for a file that is not MP3
};

// The engine's sound effects and music. Clips run in the director's time: `update` moves them,
// so a test or a script knows at every tick what plays and where. Main thread only.
class AudioEngine {
  public:
    static constexpr int kInvalidId = -1;
    // Called inside `update` when a clip that does not loop reaches its end.
    using FinishCallback = std::function<void(int id, const std::string& file)>;

    static AudioEngine& shared();

    // Starts `file` (looked up in the search paths) from its beginning. Returns a positive id
    // never given out before in this process, or kInvalidId when the file cannot be found or
    // read. Volume is clamped to 0..1.
    int play(const std::string& file, bool loop = false, float volume = 1.0f);
    // These do nothing for an id that names no clip.
    void setLoop(int id, bool loop);
    void setFinishCallback(int id, FinishCallback callback);
    void pause(int id);
    void resume(int id);
    // Ends the clip without its finish callback.
    void stop(int id);
    void stopAll();
    void pauseAll();
    void resumeAll();

    // Advances playing clips by `dt` seconds: looping ones wrap, the others end and then run
    // their finish callbacks in the order they were started. Clips started by a callback begin
    // at the next update.
    void update(double dt);
    // Seconds of update time until a playing clip that does not loop ends (0: on the next
    // update); nullopt when none will end by itself.
    std::optional<double> timeUntilNextEnd() const;

    std::optional<AudioClip> clip(int id) const;
    // In the order they were started.
    std::vector<AudioClip> clips() const;
    // Playing when any clip of `file` plays, else Paused when one is paused, else None.
    AudioState stateOf(const std::string& file) const;

    // Not owned; it must outlive its attachment (pass nullptr to detach). Clips already running
    // are not replayed on a new output.
    void setOutput(AudioOutput* output) { output_ = output; }
    AudioOutput* output() const { return output_; }

    // A fresh start for a relaunch: drops every clip without callbacks (telling the output
    // they stopped), detaches the output and forgets cached clip lengths. Ids keep counting.
    void reset();

  private:
    struct Entry {
        AudioClip clip;
        FinishCallback onFinish;
    };
    struct CachedLength {
        uintmax_t size = 0;
        int64_t modified = 0;
        double duration = 0;
    };

    friend class Context;
    AudioEngine() = default;
    std::optional<double> lengthOf(const std::string& file, const std::string& path);
    Entry* find(int id);

    std::map<int, Entry> clips_;  // ids grow, so this is also the order of starting
    std::map<std::string, CachedLength> lengths_;
    AudioOutput* output_ = nullptr;
    int nextId_ = 1;
    // Bumped by reset, so finish callbacks queued before it are not run after it.
    uint64_t generation_ = 0;
};

}  // namespace engine
