#include "window/window.h"

#include "window/refusal_window.h"

#include <SDL.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "bridges/web_view.h"

#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/testing.h"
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

    desktop::Window& openWindow() {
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

}  // namespace
