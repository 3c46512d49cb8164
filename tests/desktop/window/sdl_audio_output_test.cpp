/*
 * Decodes a generated MP3 at two output rates and compares its length with the duration that
 * readMp3Info finds in the same bytes, then checks that unusable input yields no samples.
 */
#include "window/sdl_audio_output.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/files.h"
#include "engine/mp3_info.h"
#include "engine/testing.h"

namespace {

TEST(DesktopAudioDecode, DecodesTheGeneratedSoundsToStereoAtTheDeviceRate) {
    engine::testing::FreshEngine engine;  // the default search paths
    const std::string path = engine::Files::shared().fullPath("sound/button77.mp3");
    ASSERT_FALSE(path.empty()) << "the art generator writes the sounds at build time";
    for (int rate : {44100, 48000}) {
        const auto samples = desktop::SdlAudioOutput::decode(path, rate);
        ASSERT_TRUE(samples) << rate;
        ASSERT_EQ(samples->size() % 2, 0u);
        // As long as the file says, give or take the decoder's padding.
        const auto bytes = engine::Files::shared().readBytes(path);
        ASSERT_TRUE(bytes.has_value());
        const auto info = engine::readMp3Info(*bytes);
        ASSERT_TRUE(info.has_value());
        // Left and right samples alternate, so half the count is the frames: 88200 samples at
        // 44100 make one second. Output left at 44100 when 48000 was asked for would measure about
        // 8% short.
        const double seconds = static_cast<double>(samples->size() / 2) / rate;
        EXPECT_NEAR(seconds, info->duration, 0.06) << rate;
        // Not silence.
        EXPECT_TRUE(std::any_of(samples->begin(), samples->end(),
                                [](int16_t s) { return s > 1000 || s < -1000; }));
    }
}

TEST(DesktopAudioDecode, AFileThatIsNotMp3GivesNothing) {
    engine::testing::FreshEngine engine;  // the default search paths
    EXPECT_FALSE(desktop::SdlAudioOutput::decode("/nonexistent.mp3", 44100));
    // This file exists, so decoding has to fail on its content, unlike the missing path above.
    const std::string text = engine::Files::shared().fullPath("fonts/fonts.conf");
    ASSERT_FALSE(text.empty());
    EXPECT_FALSE(desktop::SdlAudioOutput::decode(text, 44100));
}

}  // namespace
