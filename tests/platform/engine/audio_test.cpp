/*
 * Drives the audio engine with generated MP3 files and simulated ticks, so clip lengths, looping,
 * pausing and finish callbacks are checked without real sound or waiting. The fixture writes the
 * files to a temporary folder and adds it to the search path before each test body runs. Tests
 * then call play, move time on through update, and read back clip state, callback counts or the
 * log. A recording output captures the calls the engine sends on to a real player.
 */
#include "engine/audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/testing.h"
#include "mp3_fixture.h"

namespace {
namespace fs = std::filesystem;
using engine::AudioEngine;
using engine::AudioState;

constexpr const char* kBark = "sound/bark.mp3";         // 1.0 s
constexpr const char* kSecondBark = "sound/bark2.mp3";  // 0.5 s
// The name ends in .mp3, but SetUp fills the file with plain text.
constexpr const char* kNotAudio = "sound/readme.mp3";

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before a test plays it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> tone(double seconds) {
    mp3_fixture::Encoding e;
    // The length is set through the sample count, which is what lets the tests compare durations
    // to within 1e-9 s.
    e.samples = static_cast<int64_t>(seconds * e.sampleRate);
    return mp3_fixture::encode(e);
}

// Every output call, in order, as text.
struct RecordingOutput : engine::AudioOutput {
    // Tests compare this whole list, so an extra, missing or reordered call fails them.
    std::vector<std::string> calls;
    void play(int id, const std::string& path, bool loop, float volume) override {
        calls.push_back(engine::stringFormat("play %d %s %d %.2f", id, path.c_str(), loop, volume));
    }
    void setLoop(int id, bool loop) override {
        calls.push_back(engine::stringFormat("loop %d %d", id, loop));
    }
    void pause(int id) override { calls.push_back(engine::stringFormat("pause %d", id)); }
    void resume(int id) override { calls.push_back(engine::stringFormat("resume %d", id)); }
    void stop(int id) override { calls.push_back(engine::stringFormat("stop %d", id)); }
};

class AudioTest : public testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running side by side from writing to, or deleting,
        // each other's files.
        dir_ = fs::path(testing::TempDir()) / ("pomuta_audio_" + std::to_string(getpid()));
        writeFile(dir_ / kBark, tone(1.0));
        writeFile(dir_ / kSecondBark, tone(0.5));
        const std::string text = "not a sound";
        writeFile(dir_ / kNotAudio, std::vector<uint8_t>(text.begin(), text.end()));
        engine::Files::shared().addSearchPath(dir_.string());
    }
    void TearDown() override {
        // The error_code overload reports a failed removal here instead of throwing, so leftover
        // files do not fail a test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static AudioEngine& audio() { return AudioEngine::shared(); }
    // Ticks of 1/60 s, as the director gives them.
    static void advance(double seconds) {
        // Adding 0.5 rounds to the nearest tick: 59.0 / 60 s gives 59 ticks even if the product
        // lands just under 59.
        const int ticks = static_cast<int>(seconds * 60 + 0.5);
        for (int i = 0; i < ticks; ++i) audio().update(1.0 / 60);
    }
    // Use only while the clip exists: value() throws once it has ended or been stopped.
    static double position(int id) { return audio().clip(id).value().position; }

    fs::path dir_;
    engine::testing::FreshEngine engine_;
};

TEST_F(AudioTest, PlayKeepsTheClipsStateWithItsLengthFromTheFile) {
    const int a = audio().play(kBark, false, 1.5f);
    const int b = audio().play(kSecondBark, true, 0.25f);
    ASSERT_GT(a, 0);
    EXPECT_GT(b, a);

    const auto clips = audio().clips();
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].id, a);
    EXPECT_EQ(clips[0].file, kBark);
    EXPECT_FALSE(clips[0].loop);
    EXPECT_FALSE(clips[0].paused);
    // play was asked for 1.5, so volumes above 1 are held to 1.
    EXPECT_FLOAT_EQ(clips[0].volume, 1.0f);
    EXPECT_DOUBLE_EQ(clips[0].position, 0);
    EXPECT_NEAR(clips[0].duration, 1.0, 1e-9);
    EXPECT_EQ(clips[1].file, kSecondBark);
    EXPECT_TRUE(clips[1].loop);
    EXPECT_FLOAT_EQ(clips[1].volume, 0.25f);
    EXPECT_NEAR(clips[1].duration, 0.5, 1e-9);
    EXPECT_EQ(audio().stateOf(kBark), AudioState::Playing);
    EXPECT_EQ(audio().stateOf("sound/other.mp3"), AudioState::None);
}

TEST_F(AudioTest, MissingFileGivesInvalidIdAndOneLogLine) {
    EXPECT_EQ(audio().play("sound/missing.mp3"), AudioEngine::kInvalidId);
    EXPECT_EQ(audio().play(""), AudioEngine::kInvalidId);
    // Two failed plays, one with an unknown name and one with an empty name, leave one line each.
    ASSERT_EQ(engine::Log::shared().lines().size(), 2u);
    EXPECT_TRUE(engine::Log::shared().contains("sound/missing.mp3"));
    EXPECT_TRUE(audio().clips().empty());
}

TEST_F(AudioTest, FileThatIsNotMp3PlaysWithLengthZeroAndEndsOnTheNextUpdate) {
    int finished = 0;
    const int id = audio().play(kNotAudio);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(engine::Log::shared().contains("sound/readme.mp3\" is not an MP3 file"));
    EXPECT_DOUBLE_EQ(audio().clip(id)->duration, 0);
    // Setting the callback after play is early enough even for a zero-length clip, because clips
    // end in update and not in play.
    audio().setFinishCallback(id, [&](int, const std::string&) { ++finished; });
    audio().update(1.0 / 60);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(audio().stateOf(kNotAudio), AudioState::None);
}

TEST_F(AudioTest, FinishCallbackFiresOnceWhenTheClipReachesItsEnd) {
    std::vector<std::pair<int, std::string>> calls;
    const int id = audio().play(kBark);
    audio().setFinishCallback(id, [&](int i, const std::string& f) { calls.emplace_back(i, f); });

    // 59 of the clip's 60 ticks. The next one must end it, even though sixty additions of 1/60 may
    // not sum to exactly 1.0.
    advance(59.0 / 60);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(audio().stateOf(kBark), AudioState::Playing);
    EXPECT_NEAR(position(id), 59.0 / 60, 1e-9);
    advance(1.0 / 60);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(id, std::string(kBark)));
    EXPECT_EQ(audio().stateOf(kBark), AudioState::None);
    EXPECT_FALSE(audio().clip(id));
    advance(2.0);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(AudioTest, LoopingClipWrapsAndNeverFinishesUntilTheLoopIsTurnedOff) {
    int finished = 0;
    const int id = audio().play(kSecondBark);
    audio().setLoop(id, true);
    audio().setFinishCallback(id, [&](int, const std::string&) { ++finished; });
    // Four full passes of 0.5 s take 2.0 s, which leaves the clip 0.25 s into its fifth.
    advance(2.25);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(audio().stateOf(kSecondBark), AudioState::Playing);
    EXPECT_NEAR(position(id), 0.25, 1e-6);

    // Off again: the clip ends at the end of the pass it is in.
    audio().setLoop(id, false);
    // From 0.25 s this reaches 0.45 s, short of the end; the three ticks after it reach 0.5 s and
    // finish the clip.
    advance(0.2);
    EXPECT_EQ(finished, 0);
    advance(0.05);
    EXPECT_EQ(finished, 1);
}

TEST_F(AudioTest, StoppedClipsEndWithoutTheirCallback) {
    int finished = 0;
    const auto count = [&](int, const std::string&) { ++finished; };
    const int a = audio().play(kBark);
    const int b = audio().play(kSecondBark);
    const int c = audio().play(kSecondBark);
    for (int id : {a, b, c}) audio().setFinishCallback(id, count);
    advance(0.25);
    audio().stop(b);
    // State is asked for by file, and c still plays the same file after b has stopped.
    EXPECT_EQ(audio().stateOf(kSecondBark), AudioState::Playing);
    audio().stop(c);
    EXPECT_EQ(audio().stateOf(kSecondBark), AudioState::None);
    audio().stopAll();
    EXPECT_TRUE(audio().clips().empty());
    advance(2.0);
    EXPECT_EQ(finished, 0);
}

TEST_F(AudioTest, PauseHoldsThePositionAndResumeContinuesFromIt) {
    int finished = 0;
    const int id = audio().play(kBark);
    audio().setFinishCallback(id, [&](int, const std::string&) { ++finished; });
    advance(0.4);
    audio().pause(id);
    EXPECT_EQ(audio().stateOf(kBark), AudioState::Paused);
    // Far longer than the clip, so a pause that let time through would end it and fire the
    // callback.
    advance(5.0);
    EXPECT_NEAR(position(id), 0.4, 1e-9);
    EXPECT_EQ(finished, 0);

    audio().resume(id);
    EXPECT_EQ(audio().stateOf(kBark), AudioState::Playing);
    advance(0.5);
    EXPECT_NEAR(position(id), 0.9, 1e-9);
    advance(0.1);
    EXPECT_EQ(finished, 1);
}

// A file's state combines its clips: Playing if at least one plays, Paused if clips exist but all
// are paused, None if there are none.
TEST_F(AudioTest, StateOfAFileIsPlayingWhileAnyOfItsClipsPlays) {
    const int first = audio().play(kBark);
    const int second = audio().play(kBark);
    audio().pause(first);
    EXPECT_EQ(audio().stateOf(kBark), AudioState::Playing);
    audio().pauseAll();
    EXPECT_EQ(audio().stateOf(kBark), AudioState::Paused);
    audio().resumeAll();
    EXPECT_EQ(audio().stateOf(kBark), AudioState::Playing);
    audio().stop(second);
    audio().pause(first);
    EXPECT_EQ(audio().stateOf(kBark), AudioState::Paused);
}

TEST_F(AudioTest, FinishCallbackMayStartTheNextSound) {
    int secondId = 0;
    const int first = audio().play(kBark);
    audio().setFinishCallback(first, [&](int id, const std::string&) {
        // The clip is already ending here; stopping it again must do no harm and must not touch
        // the clip started next.
        audio().stop(id);
        secondId = audio().play(kSecondBark);
    });
    // The bark ends on the last of these 60 ticks, so the new clip has had no update when its
    // position is checked.
    advance(1.0);
    ASSERT_GT(secondId, first);
    ASSERT_EQ(audio().clips().size(), 1u);
    EXPECT_EQ(audio().stateOf(kBark), AudioState::None);
    EXPECT_EQ(audio().stateOf(kSecondBark), AudioState::Playing);
    // It starts at the next update, not inside the one that ended the first bark.
    EXPECT_DOUBLE_EQ(position(secondId), 0);
    advance(0.5);
    EXPECT_EQ(audio().stateOf(kSecondBark), AudioState::None);
}

TEST_F(AudioTest, ClipsEndingInOneUpdateRunTheirCallbacksInOrderEvenIfOneStopsTheOther) {
    std::vector<int> order;
    const int a = audio().play(kSecondBark);
    const int b = audio().play(kSecondBark);
    // Set for b before a, to show that callbacks run in the order the clips were started, not the
    // order the callbacks were set.
    audio().setFinishCallback(b, [&](int id, const std::string&) { order.push_back(id); });
    audio().setFinishCallback(a, [&](int id, const std::string&) {
        order.push_back(id);
        // b reached its end in this same update, so its callback is still due. That differs from a
        // clip stopped before its end, which gets none.
        audio().stopAll();
        audio().play(kBark);
    });
    // One step as long as both clips, so they end together. The bark started in the callback must
    // outlive this update.
    audio().update(0.5);
    EXPECT_EQ(order, (std::vector<int>{a, b}));
    EXPECT_EQ(audio().stateOf(kBark), AudioState::Playing);
}

TEST_F(AudioTest, UnknownIdsAreIgnored) {
    const int id = audio().play(kBark);
    // None of these ids belongs to a clip. The checks below confirm that the one real clip was
    // left unchanged.
    for (int unknown : {AudioEngine::kInvalidId, 0, id + 100}) {
        audio().setLoop(unknown, true);
        audio().pause(unknown);
        audio().resume(unknown);
        audio().stop(unknown);
        audio().setFinishCallback(unknown, [](int, const std::string&) {});
    }
    const auto clips = audio().clips();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_FALSE(clips[0].loop);
    EXPECT_FALSE(clips[0].paused);
}

TEST_F(AudioTest, ResetDropsClipsSilentlyAndIdsAreNotReused) {
    int finished = 0;
    const int before = audio().play(kBark);
    audio().setFinishCallback(before, [&](int, const std::string&) { ++finished; });
    audio().reset();
    EXPECT_TRUE(audio().clips().empty());
    advance(2.0);
    EXPECT_EQ(finished, 0);
    // Numbering carries on across reset, so an id kept from before cannot match a newer clip.
    EXPECT_GT(audio().play(kBark), before);
}

TEST_F(AudioTest, OutputMirrorsWhatTheEngineDoes) {
    RecordingOutput output;
    // The engine keeps this pointer to a local object; the reset at the end of the test detaches
    // it before the object goes away.
    audio().setOutput(&output);
    const int id = audio().play(kSecondBark, false, 0.5f);
    audio().setLoop(id, true);
    audio().pause(id);
    // The second pause changes nothing, so the expected list holds a single pause line.
    audio().pause(id);
    audio().resume(id);
    audio().setLoop(id, false);
    // Plays the clip to its end. The output is told to stop then too, just as for an explicit
    // stop.
    advance(0.5);
    const int other = audio().play(kBark);
    audio().stop(other);
    // The output receives the full path found through the search path, not the short name given to
    // play.
    const std::string path = (dir_ / kSecondBark).string();
    const std::vector<std::string> expected = {
        engine::stringFormat("play %d %s 0 0.50", id, path.c_str()),
        engine::stringFormat("loop %d 1", id),
        engine::stringFormat("pause %d", id),
        engine::stringFormat("resume %d", id),
        engine::stringFormat("loop %d 0", id),
        engine::stringFormat("stop %d", id),
        engine::stringFormat("play %d %s 0 1.00", other, (dir_ / kBark).string().c_str()),
        engine::stringFormat("stop %d", other),
    };
    EXPECT_EQ(output.calls, expected);

    const int last = audio().play(kBark);
    // Reset sends a stop for the clip still playing before it lets go of the output; the other
    // order would leave that sound running.
    audio().reset();
    EXPECT_EQ(output.calls.back(), engine::stringFormat("stop %d", last));
    EXPECT_EQ(audio().output(), nullptr);
}

TEST_F(AudioTest, LengthIsReadAgainWhenTheFileChanges) {
    EXPECT_NEAR(audio().clip(audio().play(kBark))->duration, 1.0, 1e-9);
    // Same name, new contents: a length remembered by name alone would still give 1.0 for the next
    // play.
    writeFile(dir_ / kBark, tone(0.25));
    EXPECT_NEAR(audio().clip(audio().play(kBark))->duration, 0.25, 1e-9);
}

}  // namespace
