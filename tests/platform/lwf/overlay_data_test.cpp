/*
 * Checks how the text of an overlay file becomes layer data, and that numbers which do not fit
 * refuse the whole file. A refusal gives an empty result and a message in the error string.
 */
#include "lwf/overlay_data.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Puts one layer into an otherwise valid file, so a refusal can only come from that layer.
std::optional<lwf::OverlayData> parseLayer(const std::string& layer, std::string& error) {
    return lwf::parseOverlay(
        R"({"stage": {"width": 640, "height": 1400}, "layers": [)" + layer + "]}", "fx/o.lwf",
        error);
}
}  // namespace

TEST(LwfOverlayData, ReadsALayer) {
    std::string error;
    const auto data = parseLayer(
        R"({"kind": "snow", "count": 9, "speed": 50, "seed": 4294967295, "picture": "f.png"})",
        error);
    ASSERT_TRUE(data) << error;
    ASSERT_EQ(data->layers.size(), 1u);
    // 4294967295 is 2^32 - 1, the largest seed that fits in 32 bits.
    EXPECT_EQ(data->layers[0].seed, 4294967295u);
    EXPECT_EQ(data->layers[0].count, 9);
    EXPECT_EQ(data->layers[0].picture, "fx/f.png");
}

// Hand-made overlay files: a number out of the range of what it sets refuses the file instead of
// reaching an undefined conversion.
TEST(LwfOverlayData, NumbersOutOfRangeRefuseTheFile) {
    // Each layer breaks one number: the first seed is one past the largest, the others are too
    // big, negative or fractional.
    for (const char* layer :
         {R"({"kind": "rain", "seed": 4294967296})", R"({"kind": "rain", "seed": 1e20})",
          R"({"kind": "rain", "seed": -1})", R"({"kind": "rain", "seed": 1.5})",
          R"({"kind": "rain", "speed": 1e300})", R"({"kind": "rain", "drift": -1e300})",
          R"({"kind": "rain", "size": [1e300, 3]})", R"({"kind": "rain", "count": 1e300})"}) {
        std::string error;
        EXPECT_FALSE(parseLayer(layer, error)) << layer;
        EXPECT_FALSE(error.empty()) << layer;
    }
    std::string error;
    // 1e400 is beyond even a double, while 1e300 below can be read but is too large for a stage.
    EXPECT_FALSE(lwf::parseOverlay(R"({"stage": {"width": 1e400}})", "o.lwf", error));
    EXPECT_FALSE(lwf::parseOverlay(R"({"stage": {"width": 1e300, "height": 1}, "layers": []})",
                                   "o.lwf", error));
}
