/*
 * Takes screenshots of a rendered scene and checks both the files and the way results are
 * reported. captureScreen takes a bare name inside the writable directory and reports through a
 * callback in a later frame, on failure too. writeScreenshot takes any path and returns its result
 * at once. Each captureScreen test therefore checks for silence first, runs a frame, and only then
 * reads report_.
 */
#include "engine/capture.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <fstream>
#include <optional>

#include "engine/main_queue.h"
#include "render_fixture.h"

namespace render_test {
namespace {

struct Report {
    // Counted rather than flagged, so that a callback that runs twice is caught as well as one
    // that never runs.
    int calls = 0;
    bool succeeded = false;
    std::string path;
};

class CaptureTest : public RenderFixture {
  protected:
    void capture(const std::string& name) {
        engine::Capture::shared().captureScreen(name, [this](bool ok, const std::string& path) {
            ++report_.calls;
            report_.succeeded = ok;
            report_.path = path;
        });
    }
    Report report_;
};

TEST_F(CaptureTest, WritesThePngAndReportsOnALaterTick) {
    auto* layer = engine::LayerColor::create({0, 200, 0, 255}, 320, 1280);
    scene_->addChild(layer);

    capture("shot.png");
    EXPECT_EQ(report_.calls, 0) << "reported inside the call";
    harness_.frame();
    ASSERT_EQ(report_.calls, 1);
    EXPECT_TRUE(report_.succeeded);
    const std::string expected = engine::Files::shared().writablePath() + "shot.png";
    EXPECT_EQ(report_.path, expected);

    int w = 0, h = 0, n = 0;
    // Asking for 4 channels fixes the stride at four bytes a pixel, whatever channel count the
    // file holds and n receives.
    unsigned char* pixels = stbi_load(expected.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 640);
    // The layer covers the left half: green there, black on the right.
    const unsigned char* left = pixels + (static_cast<size_t>(h / 2) * w + 10) * 4;
    // Both samples lie on the middle row, 10 pixels in from either edge: x = 10 and x = 310 of
    // 320. Index 1 is the green byte.
    const unsigned char* right = pixels + (static_cast<size_t>(h / 2) * w + w - 10) * 4;
    EXPECT_EQ(left[1], 200);
    EXPECT_EQ(right[1], 0);
    stbi_image_free(pixels);

    // A further frame must not deliver the same report again.
    harness_.frame();
    EXPECT_EQ(report_.calls, 1);
}

TEST_F(CaptureTest, UnwritableDirectoryReportsFailureLater) {
    // A folder inside a plain file cannot be made, whoever runs the test.
    std::ofstream(dir_ / "plain") << "x";
    engine::Files::shared().setWritablePath((dir_ / "plain" / "data").string());

    capture("shot.png");
    EXPECT_EQ(report_.calls, 0);
    harness_.frame();
    ASSERT_EQ(report_.calls, 1);
    EXPECT_FALSE(report_.succeeded);
    EXPECT_TRUE(harness_.logged("capture: cannot write"));
}

TEST_F(CaptureTest, NamesThatLeaveTheWritableDirectoryAreRefused) {
    for (const std::string name : {"../shot.png", "sub/shot.png", "/tmp/shot.png", "..", ""}) {
        SCOPED_TRACE(name);
        // Cleared for each name, so that the count of 1 below belongs to this name alone.
        report_ = {};
        capture(name);
        EXPECT_EQ(report_.calls, 0);
        harness_.frame();
        ASSERT_EQ(report_.calls, 1);
        EXPECT_FALSE(report_.succeeded);
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "shot.png"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "data" / "sub"));
}

TEST_F(CaptureTest, ScreenshotWritesToAnyPathMakingItsFolders) {
    const auto path = dir_ / "runs" / "one" / "screen.png";
    ASSERT_TRUE(engine::writeScreenshot(path.string()));
    int w = 0, h = 0, n = 0;
    // stbi_info reads only the image header, so there are no pixels to free.
    EXPECT_TRUE(stbi_info(path.c_str(), &w, &h, &n));
    EXPECT_EQ(w, 320);

    std::ofstream(dir_ / "plain") << "x";
    EXPECT_FALSE(engine::writeScreenshot((dir_ / "plain" / "screen.png").string()));
    EXPECT_TRUE(harness_.logged("screenshot: cannot write"));
}

}  // namespace
}  // namespace render_test
