#include "window/window.h"

#include "window/refusal_window.h"

#include <SDL.h>
#include <cairo.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "ads/ad_networks.h"
#include "bridges/web_view.h"
#include "session/native_views.h"

#include "bridges/picker_delegate.h"
#include "bridges/picker_manager.h"
#include "engine/director.h"
#include "engine/finders.h"
#include "engine/main_queue.h"
#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/table_view.h"
#include "engine/testing.h"
#include "host/host_activity.h"
#include "tests/desktop/runner/runner_fixture.h"

namespace {

// Runs under a display only (CTest's desktop.window_smoke starts one with xvfb-run); without
// one every case is skipped.
class DesktopWindow : public RunnerFixture {
  protected:
    void SetUp() override {
        RunnerFixture::SetUp();
        // Software drawing only: a GL driver that SDL loads and unloads leaves allocations that
        // no leak suppression can name.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (auto problem = desktop::Window::openDisplay())
            GTEST_SKIP() << *problem;
        displayOpen_ = true;
    }
    void TearDown() override {
        window_.reset();
        RunnerFixture::TearDown();
        if (displayOpen_)
            SDL_Quit();
    }

    // `launch`: false when a script has already launched the app on the session.
    desktop::Window& openWindow(bool launch = true) {
        if (launch)
            session().launch();
        window_ = std::make_unique<desktop::Window>(session(), false);
        std::string error;
        EXPECT_TRUE(window_->open(error)) << error;
        return *window_;
    }

    void pushMouse(uint32_t type, engine::Vec2 framePixel) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = window_->windowId();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        const engine::Vec2 at = window_->windowPoint(framePixel);
        e.button.x = static_cast<int>(at.x);
        e.button.y = static_cast<int>(at.y);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    void pushKey(uint32_t type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = window_->windowId();
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    // One notch of a wheel (positive away from the user) with the pointer at a frame pixel.
    void pushWheel(engine::Vec2 framePixel, float notches) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = window_->windowId();
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        e.wheel.y = static_cast<int>(notches);
        e.wheel.preciseY = notches;
        const engine::Vec2 at = window_->windowPoint(framePixel);
        e.wheel.mouseX = static_cast<int>(at.x);
        e.wheel.mouseY = static_cast<int>(at.y);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    // Runs frames of `dt` through `seconds`.
    void steps(double seconds, float dt = 0.05f) {
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i)
            ASSERT_TRUE(window_->step(dt));
    }

    std::string sceneName() const {
        auto* scene = engine::Director::shared().runningScene();
        return scene && scene->mainLayer() ? scene->mainLayer()->className() : "";
    }

    std::unique_ptr<desktop::Window> window_;
    bool displayOpen_ = false;
};

TEST_F(DesktopWindow, ShowsTheTitleTakesATapAndQuitsOnTheBackKey) {
    desktop::Window& window = openWindow();
    ASSERT_TRUE(window.step(1.0f / 60));
    EXPECT_EQ(sceneName(), "LoadingScene");
    EXPECT_LE(window.scale(), 1.0f);

    // What the window shows is the title's frame.
    const engine::Frame title = engine::Renderer::shared().renderFrame();
    for (engine::Vec2 p : {engine::Vec2{360, 400}, engine::Vec2{200, 1200}}) {
        const auto shown = window.shownPixel(p);
        ASSERT_TRUE(shown.has_value());
        const engine::Color4B drawn = title.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
        EXPECT_NEAR(shown->r, drawn.r, 24) << p.x << "," << p.y;
        EXPECT_NEAR(shown->g, drawn.g, 24) << p.x << "," << p.y;
        EXPECT_NEAR(shown->b, drawn.b, 24) << p.x << "," << p.y;
    }

    // A press and release on the title is a tap: My Page after the cross-fade.
    pushMouse(SDL_MOUSEBUTTONDOWN, {360, 700});
    pushMouse(SDL_MOUSEBUTTONUP, {360, 700});
    for (int i = 0; i < 90; ++i) ASSERT_TRUE(window.step(1.0f / 60));
    EXPECT_EQ(sceneName(), "MyPageScene");

    // Escape is the back key, which ends the app from My Page: the window's loop stops.
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    bool running = true;
    for (int i = 0; i < 3 && running; ++i) running = window.step(1.0f / 60);
    EXPECT_FALSE(running);
    EXPECT_TRUE(session().ended());
}

TEST_F(DesktopWindow, AMessageBoxTakesTheBackKeyBeforeTheApp) {
    desktop::Window& window = openWindow();
    window.overlays().showMessage({"お知らせ", "テスト"});
    ASSERT_TRUE(window.step(1.0f / 60));
    pushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
    pushKey(SDL_KEYUP, SDLK_BACKSPACE);
    ASSERT_TRUE(window.step(1.0f / 60));
    EXPECT_FALSE(window.overlays().active());
    EXPECT_FALSE(session().ended());
    // Closing the window ends the run.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(window.step(1.0f / 60));
}

// A refusal to start shows its message box in a window of its own until it is dismissed.
TEST_F(DesktopWindow, ARefusalShowsItsMessageUntilOkOrEnter) {
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Enter" : "OK button");
        desktop::RefusalWindow box(
            {"起動できません", "ほかのポムタがこのデータフォルダを使っています。"});
        std::string error;
        ASSERT_TRUE(box.open(error)) << error;
        ASSERT_TRUE(box.step());
        ASSERT_TRUE(box.step());
        SDL_Event e{};
        if (byKey) {
            e.type = SDL_KEYDOWN;
            e.key.windowID = box.windowId();
            e.key.keysym.sym = SDLK_RETURN;
        } else {
            e.type = SDL_MOUSEBUTTONUP;
            e.button.windowID = box.windowId();
            e.button.button = SDL_BUTTON_LEFT;
            const engine::Vec2 at = box.okButton();
            e.button.x = static_cast<int>(at.x);
            e.button.y = static_cast<int>(at.y);
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        EXPECT_FALSE(box.step());
    }
}

TEST_F(DesktopWindow, TheTitleIsInBothOfXsTitleProperties) {
    desktop::Window& window = openWindow();
    ASSERT_TRUE(window.step(1.0f / 60));
    EXPECT_EQ(window.titleProperty("WM_NAME"), "ポムタ");
    EXPECT_EQ(window.titleProperty("_NET_WM_NAME"), "ポムタ");
}

TEST_F(DesktopWindow, PresentsAFrameOnlyWhenSomethingShownChanged) {
    desktop::Window& window = openWindow();
    ASSERT_TRUE(window.step(1.0f / 60));
    const uint64_t first = window.presentedFrames();
    EXPECT_GE(first, 1u);
    // An overlay over the frame is a change; closing it is another.
    window.overlays().showLink("https://pomuta.example/help");
    ASSERT_TRUE(window.step(1.0f / 60));
    EXPECT_GT(window.presentedFrames(), first);
    ASSERT_TRUE(window.overlays().active());
    const auto dimmed = window.shownPixel({5, 5});
    window.overlays().cancelKey();
    ASSERT_TRUE(window.step(1.0f / 60));
    const auto clear = window.shownPixel({5, 5});
    ASSERT_TRUE(dimmed && clear);
    EXPECT_LT(dimmed->r + dimmed->g + dimmed->b, clear->r + clear->g + clear->b);
}

TEST_F(DesktopWindow, ACrossFadeShowsTheScaledBlendWithTheBannerOnTop) {
    desktop::Window& window = openWindow();
    ASSERT_TRUE(window.step(1.0f / 60));
    pushMouse(SDL_MOUSEBUTTONDOWN, {360, 700});
    pushMouse(SDL_MOUSEBUTTONUP, {360, 700});
    SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(window.windowId()));
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->format->BytesPerPixel, 4);
    auto& director = engine::Director::shared();
    int compared = 0, withBanner = 0;
    for (int i = 0; i < 90 && (compared == 0 || director.isInTransition()); ++i) {
        const uint64_t blendedBefore = window.fadeFramesBlendedHere();
        ASSERT_TRUE(window.step(1.0f / 60));
        const float progress = director.isInTransition() ? director.transitionProgress() : 1;
        if (!(progress > 0 && progress < 1) || i % 3 != 0)
            continue;
        EXPECT_EQ(window.fadeFramesBlendedHere(), blendedBefore + 1) << "at " << progress;
        // What the window showed before it blended at its own size: the whole frame with the
        // banner views on it, scaled to the window.
        engine::Frame expected = engine::Renderer::shared().renderFrame();
        desktop::paintNativeViews(expected, true);
        cairo_surface_t* scaled =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, surface->w, surface->h);
        cairo_t* cr = cairo_create(scaled);
        cairo_scale(cr, static_cast<double>(surface->w) / expected.width(),
                    static_cast<double>(surface->h) / expected.height());
        cairo_set_source_surface(cr, expected.surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(scaled);
        // Blending the scaled scenes rounds otherwise than scaling the blend (a level for each
        // scaling and one for the blend), and pixman's bilinear steps start from each box it
        // scales: three levels at most, banner or not.
        int worst = 0;
        for (int y = 0; y < surface->h; ++y) {
            const auto* shown =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                  static_cast<size_t>(y) * surface->pitch);
            const auto* want = reinterpret_cast<const uint32_t*>(
                cairo_image_surface_get_data(scaled) +
                static_cast<size_t>(y) * cairo_image_surface_get_stride(scaled));
            for (int x = 0; x < surface->w; ++x)
                for (int shift = 0; shift < 24; shift += 8)
                    worst = std::max(worst, std::abs(static_cast<int>((shown[x] >> shift) & 0xff) -
                                                     static_cast<int>((want[x] >> shift) & 0xff)));
        }
        withBanner += !ads::AdNetworks::shared().bannerViews().empty();
        cairo_surface_destroy(scaled);
        EXPECT_LE(worst, 3) << "at " << progress;
        ++compared;
    }
    EXPECT_GE(compared, 8);
    EXPECT_GE(withBanner, 1) << "My Page shows a banner over the fade";
    EXPECT_EQ(sceneName(), "MyPageScene");
}

// Debian's stock sensible-browser with no browser behind it exits 1 at once: the link's address
// is shown over the frame instead, while the frames go on.
TEST_F(DesktopWindow, ALinkNoLauncherOpensShowsItsAddress) {
    engine::testing::TempDirectory bin{"pomuta-window-bin"};
    const std::string launcher = bin.path() + "/sensible-browser";
    std::ofstream(launcher) << "#!/bin/sh\necho \"Couldn't find a suitable web browser!\" >&2\n"
                               "exit 1\n";
    ASSERT_EQ(::chmod(launcher.c_str(), 0755), 0);
    // PATH holds only the failing launcher for this case, whatever stops it.
    struct PathGuard {
        std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
        ~PathGuard() { ::setenv("PATH", saved.c_str(), 1); }
    } pathGuard;
    ::setenv("PATH", bin.path().c_str(), 1);

    desktop::Window& window = openWindow();
    ASSERT_TRUE(window.step(1.0f / 60));
    testing::internal::CaptureStdout();
    bridges::WebView::openLinkView("https://pomuta.example/howtoplay/");
    testing::internal::GetCapturedStdout();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!window.overlays().active() && std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(window.step(1.0f / 60));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(window.overlays().current(), desktop::HostOverlays::Kind::Link);
}

// The records table, a month of rows, under the pointer: the wheel moves it as a drag of the
// same distance would and the window shows the move; over the frame beside it, or while the
// picker is up, it moves nothing.
TEST_F(DesktopWindow, TheWheelScrollsTheTableUnderThePointer) {
    const auto result = run(R"(now 2026-01-20 21:00
set Key_Init_APP_Flag bool false
launch
tap-image bg_loading.jpg
advance 1.2s
tap-image button_menu/button_menu_04_off.png
advance 1s
expect-scene RosterScene
tap-image button_close_off.png
advance 1s
)");
    ASSERT_EQ(result.code, 0) << result.out;
    desktop::Window& window = openWindow(false);
    ASSERT_TRUE(window.step(1.0f / 60));
    const auto tables = engine::visibleTableViews(engine::Director::shared().runningScene());
    ASSERT_EQ(tables.size(), 1u);
    engine::TableView* table = tables.front();
    ASSERT_GT(table->contentHeight(), table->viewSize().height) << "nothing to scroll";
    const float top = table->contentOffset();
    ASSERT_EQ(top, table->minOffset());

    // The middle of the table, in design units and in frame pixels.
    const engine::Size view = table->viewSize();
    const engine::Vec2 middle = table->convertToWorldSpace({view.width / 2, view.height / 2});
    const float cs = engine::Director::shared().contentScale();
    const engine::Size frame = engine::Director::shared().frameSize();
    const engine::Vec2 pixel{middle.x * cs, frame.height - middle.y * cs};
    // What a drag up of one notch's distance moves the table by.
    const float notch = table->convertToNodeSpace({middle.x, middle.y + 40}).y -
                        table->convertToNodeSpace(middle).y;

    const uint64_t shown = window.presentedFrames();
    pushWheel(pixel, -2);  // toward the user: further down the list
    ASSERT_TRUE(window.step(1.0f / 60));
    EXPECT_NEAR(table->contentOffset(), top + 2 * notch, 0.01f);
    EXPECT_GT(window.presentedFrames(), shown) << "the move is shown";
    pushWheel(pixel, 0.5f);  // half a notch back, as a smooth wheel reports
    ASSERT_TRUE(window.step(1.0f / 60));
    EXPECT_NEAR(table->contentOffset(), top + 1.5f * notch, 0.01f);
    pushWheel(pixel, 10);  // past the top: held there
    ASSERT_TRUE(window.step(1.0f / 60));
    EXPECT_EQ(table->contentOffset(), top);

    // Beside the table, nothing moves.
    pushWheel({pixel.x, 20}, -2);
    ASSERT_TRUE(window.step(1.0f / 60));
    EXPECT_EQ(table->contentOffset(), top);
    // A host pop-up takes the wheel as it takes presses.
    window.overlays().showMessage({"お知らせ", "テスト"});
    ASSERT_TRUE(window.step(1.0f / 60));
    pushWheel(pixel, -2);
    ASSERT_TRUE(window.step(1.0f / 60));
    EXPECT_EQ(table->contentOffset(), top);
}

struct PickerAnswers : bridges::PickerDelegate {
    int hour = -1, minute = -1, cancels = 0;
    void onSuccessPicker(int h, int m) override { hour = h, minute = m; }
    void onCancelPicker() override { ++cancels; }
};

// The picker in the window: a held key and a held mouse button repeat on the picker's timing,
// typed digits set the time, Enter answers it and Escape cancels.
TEST_F(DesktopWindow, ThePickerTakesHeldArrowsTypedDigitsEnterAndEscape) {
    desktop::Window& window = openWindow();
    ASSERT_TRUE(window.step(1.0f / 60));
    PickerAnswers answers;
    bridges::PickerManager::setDelegate(&answers);
    bridges::PickerManager::getTimePicker(2, 8, 30);
    ASSERT_TRUE(window.step(1.0f / 60));
    auto& overlays = window.overlays();
    ASSERT_EQ(overlays.current(), desktop::HostOverlays::Kind::Picker);

    // The up key held for a second, through the system's own repeats, which count for nothing.
    pushKey(SDL_KEYDOWN, SDLK_UP);
    ASSERT_TRUE(window.step(1.0f / 60));
    EXPECT_EQ(overlays.pickerHour(), 9);
    for (int i = 0; i < 5; ++i) {
        SDL_Event repeat{};
        repeat.type = SDL_KEYDOWN;
        repeat.key.windowID = window.windowId();
        repeat.key.repeat = 1;
        repeat.key.keysym.sym = SDLK_UP;
        ASSERT_EQ(SDL_PushEvent(&repeat), 1);
    }
    steps(1);
    pushKey(SDL_KEYUP, SDLK_UP);
    steps(0.5);
    const int afterKey = overlays.pickerHour();
    EXPECT_GE(afterKey, (8 + desktop::picker::stepsHeldFor(0.95)) % 24);
    EXPECT_LE(afterKey, (8 + desktop::picker::stepsHeldFor(1.1)) % 24);

    // The minutes' up arrow held with the mouse for 0.6 s.
    engine::Vec2 minuteUp;
    for (const auto& b : overlays.buttons())
        if (b.id == desktop::HostOverlays::ButtonId::MinuteUp)
            minuteUp = b.rect.center();
    pushMouse(SDL_MOUSEBUTTONDOWN, minuteUp);
    steps(0.6);
    pushMouse(SDL_MOUSEBUTTONUP, minuteUp);
    steps(0.5);
    EXPECT_GE(overlays.pickerMinute(), 30 + desktop::picker::stepsHeldFor(0.55));
    EXPECT_LE(overlays.pickerMinute(), 30 + desktop::picker::stepsHeldFor(0.7));

    // "2145" typed, from the main row and the keypad, then Enter.
    for (const SDL_Keycode k : {SDLK_2, SDLK_KP_1, SDLK_4, SDLK_KP_5}) {
        pushKey(SDL_KEYDOWN, k);
        pushKey(SDL_KEYUP, k);
    }
    ASSERT_TRUE(window.step(1.0f / 60));
    EXPECT_EQ(overlays.pickerHour(), 21);
    EXPECT_EQ(overlays.pickerMinute(), 45);
    pushKey(SDL_KEYDOWN, SDLK_RETURN);
    pushKey(SDL_KEYUP, SDLK_RETURN);
    ASSERT_TRUE(window.step(1.0f / 60));
    ASSERT_TRUE(window.step(1.0f / 60));
    EXPECT_EQ(answers.hour, 21);
    EXPECT_EQ(answers.minute, 45);
    EXPECT_FALSE(overlays.active());

    // Escape cancels, with digits typed or not; Backspace first takes a digit back.
    bridges::PickerManager::getTimePicker(2, 8, 30);
    ASSERT_TRUE(window.step(1.0f / 60));
    ASSERT_EQ(overlays.current(), desktop::HostOverlays::Kind::Picker);
    pushKey(SDL_KEYDOWN, SDLK_7);
    pushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
    pushKey(SDL_KEYUP, SDLK_BACKSPACE);
    ASSERT_TRUE(window.step(1.0f / 60));
    EXPECT_EQ(overlays.current(), desktop::HostOverlays::Kind::Picker);
    EXPECT_EQ(overlays.pickerDigits(), "");
    pushKey(SDL_KEYDOWN, SDLK_1);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    ASSERT_TRUE(window.step(1.0f / 60));
    ASSERT_TRUE(window.step(1.0f / 60));
    EXPECT_EQ(answers.cancels, 1);
    EXPECT_EQ(answers.hour, 21) << "no second answer";
    EXPECT_FALSE(overlays.active());
    EXPECT_FALSE(session().ended()) << "the picker took Escape, not the app";
    bridges::PickerManager::setDelegate(nullptr);
}

// The settings scene, where nothing moves: the window sleeps through it, a frame or two where the
// usual pace runs sixty a second, and an event, a post to the main queue from another thread and
// a timer each wake it at once. The wakes are measured with a sleep that looks for a reason to
// stop only every 5 s, so that only a real wake ends it sooner.
TEST_F(DesktopWindow, AStillWindowSleepsAndWakesAtOnceForAnEventAPostAndATimer) {
    const auto result = run(R"(now 2026-03-05 08:30
launch
tap-image bg_loading.jpg
advance 1.2s
tap-image button_menu/button_menu_02_off.png
advance 1s
expect-scene SettingScene
)");
    ASSERT_EQ(result.code, 0) << result.out;
    desktop::Window& window = openWindow(false);
    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
    };
    constexpr uint64_t kRarely = 5000;

    // A second of nothing moving.
    {
        const auto start = Clock::now();
        window.run([&] { return since(start) >= 1000; });
        EXPECT_GE(since(start), 1000);
        EXPECT_LE(window.frameCount(), 4u) << "frames of a still second";
    }

    struct Wake {
        const char* what;
        std::function<void(desktop::Window&)> cause;  // on a thread of its own, 300 ms in
    };
    bool posted = false;
    const Wake wakes[] = {
        {"an event",
         [](desktop::Window& w) {
             SDL_Event e{};
             e.type = SDL_MOUSEMOTION;
             e.motion.windowID = w.windowId();
             e.motion.x = 10;
             e.motion.y = 10;
             SDL_PushEvent(&e);
         }},
        {"a post",
         [&](desktop::Window&) { engine::MainQueue::shared().post([&] { posted = true; }); }},
    };
    for (const Wake& wake : wakes) {
        SCOPED_TRACE(wake.what);
        const uint64_t before = window.frameCount();
        const auto start = Clock::now();
        std::atomic<int64_t> causedAt{-1};
        std::thread cause([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            causedAt = since(start);
            wake.cause(window);
        });
        // The first frame of a run comes at once; the next one only when something wakes it.
        window.run([&] { return window.frameCount() > before + 1 || since(start) > 3000; },
                   kRarely);
        const int64_t woke = since(start);
        cause.join();
        ASSERT_GE(causedAt.load(), 0);
        EXPECT_GE(woke, causedAt.load()) << "asleep until then";
        EXPECT_LT(woke - causedAt.load(), 150) << "woken at once";
    }
    EXPECT_TRUE(posted);

    // A timer half a second away: the window sleeps until it is due and no longer.
    engine::Node* node = engine::Director::shared().runningScene();
    ASSERT_NE(node, nullptr);
    int64_t firedAt = -1;
    const uint64_t before = window.frameCount();
    const auto start = Clock::now();
    node->scheduleOnce([&](float) { firedAt = since(start); }, "wake test", 0.5f);
    window.run([&] { return firedAt >= 0 || since(start) > 5000; }, kRarely);
    EXPECT_GE(firedAt, 490);
    EXPECT_LT(firedAt, 650);
    EXPECT_LE(window.frameCount() - before, 3u);
}

}  // namespace
