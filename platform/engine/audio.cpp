/*
 * Keeps the running sound clips in a map and moves them by the seconds passed to update, mirroring
 * each start, pause and stop to an output when one is attached. play resolves the name, takes the
 * duration through lengthOf and stores an entry under a new id; the other calls look that id up.
 * Ends are decided from position and duration alone, so clips run the same with no output. update
 * removes ended clips first and then runs their callbacks from a separate list, with generation_
 * telling it whether a callback has called reset.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/context.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/mp3_info.h"

namespace engine {
namespace {
// Ticks of 1/60 s do not add up to whole seconds exactly; a clip this close to its end has ended.
constexpr double kEndTolerance = 1e-9;

float clampVolume(float volume) {
    if (!(volume >= 0))
        return 0;  // negative or NaN
    return volume > 1 ? 1 : volume;
}
}  // namespace

AudioEngine& AudioEngine::shared() {
    return Context::current().audio();
}

// Durations are cached by path and count only while size and modification time both match, so a
// replaced file is parsed again. If either can't be read, the cache is neither consulted nor
// filled.
std::optional<double> AudioEngine::lengthOf(const std::string& file, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code sizeError, timeError;
    const uintmax_t size = fs::file_size(path, sizeError);
    const auto modified = fs::last_write_time(path, timeError);
    const bool cacheable = !sizeError && !timeError;
    const int64_t stamp = cacheable ? modified.time_since_epoch().count() : 0;
    if (cacheable) {
        const auto it = lengths_.find(path);
        if (it != lengths_.end() && it->second.size == size && it->second.modified == stamp)
            return it->second.duration;
    }

    // A failed read is not cached, so the next play of the file tries again.
    const auto bytes = Files::shared().readBytes(path);
    if (!bytes) {
        log("audio: cannot read \"%s\" (%s)", file.c_str(), path.c_str());
        return std::nullopt;
    }
    double duration = 0;
    if (const auto info = readMp3Info(*bytes))
        duration = info->duration;
    else
        log("audio: \"%s\" is not an MP3 file; it plays as a clip of length 0", file.c_str());
    // The length 0 of a file that is not MP3 is cached too, so an unchanged file is not parsed or
    // logged again.
    if (cacheable)
        lengths_[path] = {size, stamp, duration};
    return duration;
}

int AudioEngine::play(const std::string& file, bool loop, float volume) {
    const std::string path = Files::shared().fullPath(file);
    if (path.empty()) {
        log("audio: \"%s\" not found", file.c_str());
        return kInvalidId;
    }
    const auto duration = lengthOf(file, path);
    if (!duration)
        return kInvalidId;

    // The id is taken only after the file has been read, so a failed play uses none up.
    const int id = nextId_++;
    Entry entry;
    entry.clip.id = id;
    entry.clip.file = file;
    entry.clip.loop = loop;
    entry.clip.volume = clampVolume(volume);
    entry.clip.duration = *duration;
    if (output_)
        output_->play(id, path, loop, entry.clip.volume);
    clips_.emplace(id, std::move(entry));
    return id;
}

AudioEngine::Entry* AudioEngine::find(int id) {
    const auto it = clips_.find(id);
    return it == clips_.end() ? nullptr : &it->second;
}

void AudioEngine::setLoop(int id, bool loop) {
    Entry* e = find(id);
    if (!e || e->clip.loop == loop)
        return;
    e->clip.loop = loop;
    if (output_)
        output_->setLoop(id, loop);
}

void AudioEngine::setFinishCallback(int id, FinishCallback callback) {
    if (Entry* e = find(id))
        e->onFinish = std::move(callback);
}

void AudioEngine::pause(int id) {
    Entry* e = find(id);
    if (!e || e->clip.paused)
        return;
    e->clip.paused = true;
    if (output_)
        output_->pause(id);
}

void AudioEngine::resume(int id) {
    Entry* e = find(id);
    if (!e || !e->clip.paused)
        return;
    e->clip.paused = false;
    if (output_)
        output_->resume(id);
}

void AudioEngine::stop(int id) {
    // erase returns how many entries it removed, so the output hears nothing about an unknown id
    // or a second stop.
    if (clips_.erase(id) && output_)
        output_->stop(id);
}

void AudioEngine::stopAll() {
    std::map<int, Entry> stopped;
    // The map is emptied before the output is told, so the loop walks a private copy.
    stopped.swap(clips_);
    if (output_)
        for (const auto& [id, entry] : stopped) output_->stop(id);
}

void AudioEngine::pauseAll() {
    for (const auto& [id, entry] : clips_) pause(id);
}

void AudioEngine::resumeAll() {
    for (const auto& [id, entry] : clips_) resume(id);
}

void AudioEngine::update(double dt) {
    if (!(dt > 0))
        dt = 0;  // a clip of length 0 still ends on an update of no time
    struct Finished {
        int id;
        std::string file;
        FinishCallback onFinish;
    };
    std::vector<Finished> finished;
    for (auto it = clips_.begin(); it != clips_.end();) {
        AudioClip& c = it->second.clip;
        if (c.paused) {
            ++it;
            continue;
        }
        c.position += dt;
        // Sixty steps of 1/60 may sum to slightly under 1, so a one-second clip needs the
        // tolerance to end on the sixtieth.
        if (c.position + kEndTolerance < c.duration) {
            ++it;
            continue;
        }
        if (c.loop) {
            // A 2 s loop at 1.9 moved by 0.5 reaches 2.4 and wraps to 0.4. The test for 0 avoids
            // fmod by zero, which gives NaN.
            const double wrapped = c.duration > 0 ? std::fmod(c.position, c.duration) : 0;
            // A position just short of the end passes the tolerance test but fmod leaves it
            // unchanged; it becomes 0 so that the loop does not end twice.
            c.position = wrapped + kEndTolerance >= c.duration ? 0 : wrapped;
            ++it;
            continue;
        }
        // The id is copied because c refers into the entry that erase destroys.
        const int id = c.id;
        finished.push_back({id, std::move(c.file), std::move(it->second.onFinish)});
        it = clips_.erase(it);
        if (output_)
            output_->stop(id);
    }

    // Callbacks run only once the clips are settled, so one that plays or stops clips is safe.
    const uint64_t generation = generation_;
    // The generation is compared before each callback, since the previous one may have called
    // reset.
    for (auto& f : finished) {
        if (generation_ != generation)
            break;
        if (f.onFinish)
            f.onFinish(f.id, f.file);
    }
}

std::optional<double> AudioEngine::timeUntilNextEnd() const {
    std::optional<double> soonest;
    for (const auto& [id, entry] : clips_) {
        const AudioClip& c = entry.clip;
        if (c.paused || c.loop)
            continue;
        // Uses the tolerance of update, so a clip already within it of the end reports 0.
        const double left = std::max(0.0, c.duration - c.position - kEndTolerance);
        if (!soonest || left < *soonest)
            soonest = left;
    }
    return soonest;
}

std::optional<AudioClip> AudioEngine::clip(int id) const {
    const auto it = clips_.find(id);
    if (it == clips_.end())
        return std::nullopt;
    return it->second.clip;
}

std::vector<AudioClip> AudioEngine::clips() const {
    std::vector<AudioClip> out;
    out.reserve(clips_.size());
    for (const auto& [id, entry] : clips_) out.push_back(entry.clip);
    return out;
}

AudioState AudioEngine::stateOf(const std::string& file) const {
    AudioState state = AudioState::None;
    for (const auto& [id, entry] : clips_) {
        // Names are compared as passed to play, so two spellings of one path count as different
        // files.
        if (entry.clip.file != file)
            continue;
        if (!entry.clip.paused)
            return AudioState::Playing;
        state = AudioState::Paused;
    }
    return state;
}

void AudioEngine::reset() {
    // Must come before the output is detached, or the output would never hear that its clips
    // stopped.
    stopAll();
    output_ = nullptr;
    lengths_.clear();
    ++generation_;
}

}  // namespace engine
