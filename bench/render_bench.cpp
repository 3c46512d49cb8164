// One 720 x 1280 frame of a busy scene: 60 pictures (scaled, mirrored, faded, rotated) and 20
// Japanese labels over a colour layer. A window draws one of these per display frame, so the goal
// is well under 16 ms.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/label.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/testing.h"

namespace {

namespace fs = std::filesystem;

// A picture with some structure, so it is not a flat fill the compositor can shortcut.
void writePicture(const fs::path& path, int w, int h, double hue) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_arc(cr, w / 2.0, h / 2.0, std::min(w, h) / 2.0 - 2, 0, 6.2832);
    cairo_set_source_rgb(cr, hue, 0.6, 1 - hue);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 4);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

class BusyScene {
  public:
    BusyScene() : harness_("2026-03-05 08:30", "Asia/Tokyo", {720, 1280}) {
        dir_ = fs::temp_directory_path() / ("render_bench_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        engine::Files::shared().addSearchPath(dir_.string());
        const int sizes[4][2] = {{160, 160}, {96, 96}, {240, 120}, {64, 64}};
        for (int i = 0; i < 4; ++i)
            writePicture(dir_ / ("pic" + std::to_string(i) + ".png"), sizes[i][0], sizes[i][1],
                         i / 3.0);

        auto* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create({250, 240, 220, 255}));
        for (int i = 0; i < 60; ++i) {
            auto* s = engine::Sprite::create("pic" + std::to_string(i % 4) + ".png");
            s->setPosition(40.0f + (i % 6) * 110, 60.0f + (i / 6) * 105);
            if (i % 5 == 1)
                s->setScale(1.5f);
            if (i % 7 == 2)
                s->setScaleX(-1);
            if (i % 4 == 3)
                s->setOpacity(160);
            if (i % 9 == 4)
                s->setRotation(30);
            scene->addChild(s, i % 3);
        }
        const char* texts[] = {"今日もお仕事おつかれさま", "出勤 08:30", "退勤 17:45",
                               "わんこと一緒に毎日の勤務時間を記録しましょう"};
        for (int i = 0; i < 20; ++i) {
            const bool wrapped = i % 4 == 3;
            auto* l = engine::Label::createWithSystemFont(
                texts[i % 4], i % 2 ? "HiraKakuProN-W3" : "HiraKakuProN-W1", 22.0f + i % 3 * 6,
                wrapped ? engine::Size{300, 0} : engine::Size{});
            l->setColor({40, 30, 20});
            l->setPosition(320, 80.0f + i * 52);
            scene->addChild(l, 5);
            labels_.push_back(l);
        }
        engine::Director::shared().runWithScene(scene);
    }
    ~BusyScene() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const std::vector<engine::Label*>& labels() const { return labels_; }

  private:
    engine::testing::Harness harness_;
    fs::path dir_;
    std::vector<engine::Label*> labels_;
};

void BM_RenderFrame(benchmark::State& state) {
    BusyScene scene;
    engine::Renderer::shared().renderFrame();  // decodes the pictures once
    for (auto _ : state) {
        engine::Frame frame = engine::Renderer::shared().renderFrame();
        benchmark::DoNotOptimize(frame.data());
    }
    engine::Renderer::shared().reset();
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

// Every label shows new text each frame (a running clock everywhere): no layout is reused.
void BM_RenderFrameWithChangingText(benchmark::State& state) {
    BusyScene scene;
    engine::Renderer::shared().renderFrame();
    int tick = 0;
    for (auto _ : state) {
        ++tick;
        for (size_t i = 0; i < scene.labels().size(); ++i)
            scene.labels()[i]->setString("勤務 " + std::to_string(tick) + ":" + std::to_string(i));
        engine::Frame frame = engine::Renderer::shared().renderFrame();
        benchmark::DoNotOptimize(frame.data());
    }
    engine::Renderer::shared().reset();
}
BENCHMARK(BM_RenderFrameWithChangingText)->Unit(benchmark::kMillisecond);

}  // namespace
