#pragma once

namespace app {

// The engine's application delegate: the launch sequence and the lifecycle. Lives as long as
// the process (or, in the runner, until a restart).
class AppDelegate {
  public:
    struct GLContextAttrs {
        int red, green, blue, alpha, depth, stencil;
    };
    // Before the drawing surface is made.
    static GLContextAttrs initGLContextAttrs();
    // Once at launch; runs the title scene.
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    int musicId() const { return musicId_; }

  private:
    int musicId_ = -1;
};

}  // namespace app
