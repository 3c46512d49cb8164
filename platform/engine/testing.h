#pragma once

#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/finders.h"
#include "engine/geometry.h"
#include "engine/node.h"

namespace engine {
class Label;
class MenuItem;
class Sprite;
}  // namespace engine

namespace engine::testing {

// A new, empty directory of its own under the system's temporary folder, named from `prefix`;
// empty when none could be made.
std::string makeTempDirectory(const std::string& prefix);

// A temporary directory that is removed, with everything in it, when this goes away.
class TempDirectory {
  public:
    explicit TempDirectory(const std::string& prefix) : path_(makeTempDirectory(prefix)) {}
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// A fresh engine of its own for as long as this lives: a new context (current until it goes,
// then the previous one is back), with a quiet log and a writable folder of its own, so that
// nothing a test writes without choosing a folder lands in the user's real data folder. For a
// test that needs no view.
class FreshEngine {
  public:
    FreshEngine();
    FreshEngine(const FreshEngine&) = delete;
    FreshEngine& operator=(const FreshEngine&) = delete;
    Context& context() { return context_; }

  private:
    // Outlives the context, whose end may still flush into it.
    TempDirectory dataDir_{"pomuta-engine"};
    Context context_;
};

// A fresh engine for one test (a context of its own, destroyed with the harness): virtual clock
// at a local time, design resolution set, 1/60 s frames, taps and finders over the running
// scene.
class Harness {
  public:
    // `localTime` is "YYYY-MM-DD HH:MM[:SS]" in `zone`.
    explicit Harness(const std::string& localTime = "2026-03-05 08:30",
                     const std::string& zone = "Asia/Tokyo", Size framePixels = {720, 1280});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    static constexpr float kFrame = 1.0f / 60;
    // Runs frames until `seconds` of virtual time have passed (a partial last frame if needed).
    void advance(double seconds);
    void frame() { advance(kFrame); }

    // A touch that begins and ends at a design point, then one frame.
    void tap(Vec2 point);
    // Taps the centre of a node's bounding box in world space; false when it has no area.
    bool tapNode(const Node* node);
    void back();

    Node* scene() const;
    Node* mainLayer() const;
    // Finders over the running scene; only nodes visible with all their ancestors count.
    Label* findLabel(const std::string& text) const;
    std::vector<Label*> labels() const;
    Sprite* findSprite(const std::string& file) const;
    // The front-most visible item showing this normal picture in a visible, enabled menu.
    MenuItem* findMenuItem(const std::string& normalFile) const;
    // Child by tag, then its child by tag..., from the main layer.
    Node* nodeByTags(const std::vector<int>& tags) const;

    const std::vector<std::string>& logLines() const;
    bool logged(const std::string& fragment) const;

    Context& context() { return engine_.context(); }

  private:
    FreshEngine engine_;
};

// The finders live in the engine now; tests keep calling them from here.
using engine::nodesInDrawOrder;

}  // namespace engine::testing
