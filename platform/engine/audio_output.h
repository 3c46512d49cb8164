#pragma once

#include <string>

namespace engine {

// Where sound becomes audible (the desktop window's device). The audio engine stays the one
// source of truth for what plays and when a clip ends; an output only mirrors its calls. Every
// call comes from the main thread.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // `path` is the file's full path; `id` names the clip in the calls that follow.
    virtual void play(int id, const std::string& path, bool loop, float volume) = 0;
    virtual void setLoop(int id, bool loop) = 0;
    virtual void pause(int id) = 0;
    virtual void resume(int id) = 0;
    // The clip is gone: stopped, or ended in the engine's time.
    virtual void stop(int id) = 0;
};

}  // namespace engine
