#pragma once

// A fresh engine with a scene to draw into and a temporary folder of small pictures, for the
// renderer and capture tests.

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/testing.h"

namespace render_test {

using engine::Color4B;
using engine::Rect;
using engine::Vec2;

// One coloured rectangle of a fixture picture, in pixels from the top left.
struct Patch {
    Rect rect;
    Color4B color;
};

inline int colourDistance(Color4B a, Color4B b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kYellow{255, 255, 0, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

class RenderFixture : public ::testing::Test {
  protected:
    // 320 x 640 pixels: half a pixel per design unit, so the scale is exercised.
    RenderFixture() : harness_("2026-03-05 08:30", "Asia/Tokyo", {320, 640}) {
        static std::atomic<int> serial{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("render_test_" + std::to_string(getpid()) + "_" + std::to_string(serial++));
        std::filesystem::create_directories(dir_);
        engine::Files::shared().addSearchPath(dir_.string());
        engine::Files::shared().setWritablePath((dir_ / "data").string());
        scene_ = engine::Scene::create();
        engine::Director::shared().runWithScene(scene_);
    }
    ~RenderFixture() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // A picture in the temporary folder: transparent except for the patches.
    std::string picture(const std::string& name, int w, int h, const std::vector<Patch>& patches) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(s);
        for (const auto& p : patches) {
            cairo_set_source_rgba(cr, p.color.r / 255.0, p.color.g / 255.0, p.color.b / 255.0,
                                  p.color.a / 255.0);
            cairo_rectangle(cr, p.rect.minX(), p.rect.minY(), p.rect.size.width,
                            p.rect.size.height);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        EXPECT_EQ(cairo_surface_write_to_png(s, (dir_ / name).c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(s);
        return name;
    }

    // 40 x 40: red top left, green top right, blue bottom left, yellow bottom right.
    std::string quad() {
        return picture("quad.png", 40, 40,
                       {{{0, 0, 20, 20}, kRed},
                        {{20, 0, 20, 20}, kGreen},
                        {{0, 20, 20, 20}, kBlue},
                        {{20, 20, 20, 20}, kYellow}});
    }

    engine::Frame render() { return engine::Renderer::shared().renderFrame(); }

    // The frame's pixel under a design point.
    static Color4B at(const engine::Frame& f, Vec2 design) {
        const float s = engine::Director::shared().contentScale();
        return f.pixel(static_cast<int>(design.x * s), static_cast<int>(f.height() - design.y * s));
    }

    // Pixels in a design rectangle that differ from `background`.
    static int ink(const engine::Frame& f, Rect design, Color4B background = kBlack) {
        const float s = engine::Director::shared().contentScale();
        int count = 0;
        for (int y = static_cast<int>(f.height() - design.maxY() * s);
             y < static_cast<int>(f.height() - design.minY() * s); ++y)
            for (int x = static_cast<int>(design.minX() * s);
                 x < static_cast<int>(design.maxX() * s); ++x)
                if (colourDistance(f.pixel(x, y), background) > 60)
                    ++count;
        return count;
    }

    engine::testing::Harness harness_;
    std::filesystem::path dir_;
    engine::Scene* scene_ = nullptr;
};

}  // namespace render_test
