// One 720 x 1280 frame of a busy scene: 60 pictures (scaled, mirrored, faded, rotated) and 20
// Japanese labels over a colour layer. A window draws one of these per display frame, so the goal
// is well under 16 ms. The window redraws only what changed: BM_RenderFrameMoving (every picture
// moves) is the worst case, against BM_PlainCairoReference, the same frames drawn the plain way;
// BM_RenderFrameOneMoving and BM_RenderFrameUnchanged are the common ones.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/loading_scene.h"
#include "app/store_keys.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/fonts.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/store.h"
#include "engine/testing.h"
#include "session/app_session.h"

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
            sprites_.push_back(s);
            origins_.push_back(s->position());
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
    const std::vector<engine::Sprite*>& sprites() const { return sprites_; }
    const fs::path& dir() const { return dir_; }
    // Frame `n` of the moving scene: a picture one design unit further right each frame, back
    // where it began every 20 frames, so it never drifts off the screen.
    engine::Vec2 movedTo(size_t sprite, int n) const {
        return origins_[sprite] + engine::Vec2{static_cast<float>(n % 20), 0};
    }
    void move(size_t sprite, int n) { sprites_[sprite]->setPosition(movedTo(sprite, n)); }

  private:
    engine::testing::Harness harness_;
    fs::path dir_;
    std::vector<engine::Label*> labels_;
    std::vector<engine::Sprite*> sprites_;
    std::vector<engine::Vec2> origins_;
};

// The 96 x 96 picture drawn plainly: not scaled, mirrored, faded or turned.
constexpr size_t kPlainSmallSprite = 5;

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

// Every picture moves each frame: nothing can be skipped, the window's frame is drawn whole.
void BM_RenderFrameMoving(benchmark::State& state) {
    BusyScene scene;
    auto& renderer = engine::Renderer::shared();
    renderer.refresh();
    int n = 0;
    size_t undrawn = 0;
    for (auto _ : state) {
        ++n;
        for (size_t i = 0; i < scene.sprites().size(); ++i) scene.move(i, n);
        const engine::Frame& frame = renderer.refresh();
        undrawn += renderer.damage().empty();
        benchmark::DoNotOptimize(frame.data());
    }
    if (undrawn != 0)
        state.SkipWithError("a frame in which every picture moved drew nothing");
    renderer.reset();
}
BENCHMARK(BM_RenderFrameMoving)->Unit(benchmark::kMillisecond);

// One 96 x 96 picture moves: only its old and new place are drawn again.
void BM_RenderFrameOneMoving(benchmark::State& state) {
    BusyScene scene;
    auto& renderer = engine::Renderer::shared();
    renderer.refresh();
    int n = 0;
    size_t undrawn = 0;
    for (auto _ : state) {
        scene.move(kPlainSmallSprite, ++n);
        const engine::Frame& frame = renderer.refresh();
        undrawn += renderer.damage().empty();
        benchmark::DoNotOptimize(frame.data());
    }
    if (undrawn != 0)
        state.SkipWithError("a frame in which a picture moved drew nothing");
    renderer.reset();
}
BENCHMARK(BM_RenderFrameOneMoving)->Unit(benchmark::kMillisecond);

// Nothing changed: nothing may be drawn.
void BM_RenderFrameUnchanged(benchmark::State& state) {
    BusyScene scene;
    auto& renderer = engine::Renderer::shared();
    renderer.refresh();
    size_t drawnBoxes = 0;
    for (auto _ : state) {
        const engine::Frame& frame = renderer.refresh();
        drawnBoxes += renderer.damage().size();
        benchmark::DoNotOptimize(frame.data());
    }
    if (drawnBoxes != 0)
        state.SkipWithError("an unchanged scene was drawn again");
    state.counters["drawn_boxes"] = static_cast<double>(drawnBoxes);
    renderer.reset();
}
BENCHMARK(BM_RenderFrameUnchanged)->Unit(benchmark::kMicrosecond);

// The app's title as the window shows it, ready to cross-fade into My Page: a session on a data
// directory of its own with a roster set, so that My Page opens on the room and the walking dog.
class TitleToMyPage {
  public:
    TitleToMyPage() {
        auto& clock = engine::Clock::shared();
        clock.setTimeZone("Asia/Tokyo");
        clock.useVirtualTime(clock.fromLocal(2026, 2, 5, 8, 30, 0).value_or(0));
        desktop::AppSession::Options options;
        options.dataDir = dataDir_.path();
        session_ = std::make_unique<desktop::AppSession>(options);
        if (session_->prepare() || dataDir_.path().empty()) {
            session_.reset();
            return;
        }
        auto& store = engine::Store::shared();
        store.setInt(app::keys::kRosterStartHour, 9);
        store.setInt(app::keys::kRosterStartMinute, 0);
        store.setInt(app::keys::kRosterEndHour, 18);
        store.setInt(app::keys::kRosterEndMinute, 0);
        session_->launch();
        session_->advance(0.5);
    }
    ~TitleToMyPage() { engine::Renderer::shared().reset(); }
    bool ready() const { return session_ && layerIs("LoadingScene"); }
    static bool layerIs(const std::string& name) {
        const engine::Scene* scene = engine::Director::shared().runningScene();
        return scene && scene->mainLayer() && scene->mainLayer()->className() == name;
    }
    // The title again, settled and drawn as the window had it, then the tap that starts the
    // app's own cross-fade on the next frame.
    void showTitleAndTap() {
        if (!layerIs("LoadingScene")) {
            engine::Director::shared().replaceScene(app::LoadingScene::createScene());
            session_->advance(0.5);
        }
        engine::Renderer::shared().refresh();
        engine::Director::shared().tap({100, 900});
    }
    void frame() { session_->frame(desktop::AppSession::kFrame); }
    void advance(double seconds) { session_->advance(seconds); }

  private:
    engine::testing::FreshEngine engine_;
    engine::testing::TempDirectory dataDir_{"pomuta-render-bench"};
    std::unique_ptr<desktop::AppSession> session_;
};

// The window through the cross-fade from the title into My Page: every frame of the second,
// refresh() as the window calls it, one fade after another (the pictures decoded by the first).
// Per frame, against BM_BlendTwoFramesReference.
void BM_RenderTransitionFade(benchmark::State& state) {
    TitleToMyPage app;
    if (!app.ready()) {
        state.SkipWithError("the app did not start at its title");
        return;
    }
    auto& renderer = engine::Renderer::shared();
    const auto& director = engine::Director::shared();
    // A first fade, untimed, decodes the pictures of both scenes; each of its frames, the one
    // that ends it too, must draw.
    int framesOfFade = 0;
    app.showTitleAndTap();
    for (bool fading = true; fading; ++framesOfFade) {
        app.frame();
        fading = director.isInTransition();
        renderer.refresh();
        if (renderer.damage().empty()) {
            state.SkipWithError("a frame of the fade drew nothing");
            return;
        }
    }
    if (!TitleToMyPage::layerIs("MyPageScene")) {
        state.SkipWithError("the title did not cross-fade into My Page");
        return;
    }
    state.counters["frames_per_fade"] = framesOfFade;
    bool needFade = true;
    for (auto _ : state) {
        if (needFade) {
            state.PauseTiming();
            app.showTitleAndTap();
            app.frame();
            state.ResumeTiming();
            if (!director.isInTransition()) {
                state.SkipWithError("the title did not cross-fade into My Page");
                break;
            }
            needFade = false;
        }
        // The frame that ends the fade is one of it too.
        const bool last = !director.isInTransition();
        renderer.refresh();
        if (renderer.damage().empty()) {
            state.SkipWithError("a frame of the fade drew nothing");
            break;
        }
        if (last) {
            needFade = true;
            continue;
        }
        state.PauseTiming();
        app.frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RenderTransitionFade)->Unit(benchmark::kMillisecond);

// The yardstick of a fade frame: two cached 720 x 1280 frames (the title and My Page as they are
// drawn whole) blended with plain cairo, the incoming one over the outgoing one at the fade's
// opacity, stepping as the fade does.
void BM_BlendTwoFramesReference(benchmark::State& state) {
    TitleToMyPage app;
    if (!app.ready()) {
        state.SkipWithError("the app did not start at its title");
        return;
    }
    auto& renderer = engine::Renderer::shared();
    const engine::Frame title = renderer.renderFrame();
    app.showTitleAndTap();
    app.advance(1.5);
    if (!TitleToMyPage::layerIs("MyPageScene")) {
        state.SkipWithError("the title did not cross-fade into My Page");
        return;
    }
    const engine::Frame myPage = renderer.renderFrame();
    const int width = title.width(), height = title.height();
    // The incoming frame with alpha, as a group holds it.
    cairo_surface_t* incoming = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(incoming);
    cairo_set_source_surface(cr, myPage.surface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    int n = 0;
    for (auto _ : state) {
        const double opacity = (n++ % 60 + 1) / 60.0;
        cr = cairo_create(target);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, title.surface(), 0, 0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_surface(cr, incoming, 0, 0);
        cairo_paint_with_alpha(cr, opacity);
        cairo_destroy(cr);
        cairo_surface_flush(target);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
    }
    cairo_surface_destroy(target);
    cairo_surface_destroy(incoming);
}
BENCHMARK(BM_BlendTwoFramesReference)->Unit(benchmark::kMillisecond);

// The yardstick: the moving scene drawn the plain way, the whole frame each time: one cairo
// paint per picture (decoded once), a fresh pango layout per label per frame.
void BM_PlainCairoReference(benchmark::State& state) {
    BusyScene scene;
    const auto& director = engine::Director::shared();
    const double scale = director.contentScale();
    const int width = 720, height = 1280;
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    std::vector<cairo_surface_t*> pictures;
    for (int i = 0; i < 4; ++i)
        pictures.push_back(cairo_image_surface_create_from_png(
            (scene.dir() / ("pic" + std::to_string(i) + ".png")).c_str()));
    // Design space (y up) to frame pixels (y down), then a node's own transform.
    auto enter = [&](cairo_t* cr, const engine::Transform& t) {
        cairo_matrix_t m;
        cairo_matrix_init(&m, scale * t.a, -scale * t.b, scale * t.c, -scale * t.d, scale * t.tx,
                          height - scale * t.ty);
        cairo_set_matrix(cr, &m);
    };
    int n = 0;
    for (auto _ : state) {
        ++n;
        cairo_t* cr = cairo_create(target);
        cairo_set_source_rgb(cr, 250 / 255.0, 240 / 255.0, 220 / 255.0);
        cairo_paint(cr);
        for (size_t i = 0; i < scene.sprites().size(); ++i) {
            scene.move(i, n);
            const engine::Sprite& s = *scene.sprites()[i];
            cairo_surface_t* pic = pictures[i % 4];
            const int ph = cairo_image_surface_get_height(pic);
            cairo_save(cr);
            enter(cr, s.nodeToParentTransform());
            // Picture rows run down, node space up.
            cairo_translate(cr, 0, ph);
            cairo_scale(cr, 1, -1);
            cairo_set_source_surface(cr, pic, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
            cairo_paint_with_alpha(cr, s.opacity() / 255.0);
            cairo_restore(cr);
        }
        for (const engine::Label* l : scene.labels()) {
            PangoLayout* layout = engine::Fonts::shared().createLayout(
                l->string(), l->fontName(), l->fontSize(), l->dimensions().width, l->hAlign());
            cairo_save(cr);
            enter(cr, l->nodeToParentTransform());
            cairo_translate(cr, 0, l->contentSize().height);
            cairo_scale(cr, 1, -1);
            cairo_move_to(cr, 0, 0);
            cairo_set_source_rgb(cr, 40 / 255.0, 30 / 255.0, 20 / 255.0);
            pango_cairo_show_layout(cr, layout);
            cairo_restore(cr);
            g_object_unref(layout);
        }
        cairo_destroy(cr);
        cairo_surface_flush(target);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
    }
    for (cairo_surface_t* pic : pictures) cairo_surface_destroy(pic);
    cairo_surface_destroy(target);
}
BENCHMARK(BM_PlainCairoReference)->Unit(benchmark::kMillisecond);

}  // namespace
