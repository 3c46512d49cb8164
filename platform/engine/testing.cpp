/*
 * Runs the engine for tests without real time or a user. The harness sets up a virtual clock and a
 * view in a context of its own, then hands time and input to the shared director, and its finders
 * read the scene the director is running. A tap or back key is followed by one frame, so a test
 * sees what that frame made of it.
 */
#include "engine/testing.h"

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/clock.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/finders.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "engine/sprite.h"

namespace engine::testing {

FreshEngine::FreshEngine() {
    context_.log().setEcho(false);
    context_.files().setWritablePath(dataDir_.path());
}

Harness::Harness(const std::string& localTime, const std::string& zone, Size framePixels) {
    auto& clock = Clock::shared();
    clock.setTimeZone(zone);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    std::sscanf(localTime.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    // The zone is set before this, so the text is read in it. Months count from 0 here, hence mo -
    // 1. Missing seconds stay 0, and a time that cannot be converted starts the clock at 0.
    clock.useVirtualTime(clock.fromLocal(y, mo - 1, d, h, mi, s).value_or(0));
    auto& director = Director::shared();
    director.createView("test");
    director.setFrameSize(framePixels);
    director.setDesignResolution(640, 1280, ResolutionPolicy::FixedWidth);
}

Harness::~Harness() = default;

void Harness::advance(double seconds) {
    double left = seconds;
    // The tolerance keeps rounding dust in left from costing an extra tick. 0.04 s gives two full
    // frames and one of about 0.0067 s; zero or less gives none.
    while (left > 1e-9) {
        const double dt = std::min<double>(kFrame, left);
        Director::shared().tick(static_cast<float>(dt));
        left -= dt;
    }
}

void Harness::tap(Vec2 point) {
    Director::shared().tap(point);
    frame();
}

bool Harness::tapNode(const Node* node) {
    if (!node)
        return false;
    const Rect box = node->worldBoundingBox();
    if (box.empty())
        return false;
    // True says only that a tap was sent there, not that this node took it.
    tap(box.center());
    return true;
}

void Harness::back() {
    Director::shared().key(KeyCode::Back);
    frame();
}

Node* Harness::scene() const {
    return Director::shared().runningScene();
}

Node* Harness::mainLayer() const {
    auto* s = Director::shared().runningScene();
    return s ? s->mainLayer() : nullptr;
}

std::vector<Label*> Harness::labels() const {
    return visibleLabels(scene());
}

Label* Harness::findLabel(const std::string& text) const {
    for (Label* l : labels())
        if (l->string() == text)
            return l;
    return nullptr;
}

Sprite* Harness::findSprite(const std::string& file) const {
    Sprite* found = nullptr;
    // No early return: the last match is the one drawn in front.
    for (Node* n : nodesInDrawOrder(scene()))
        if (auto* s = dynamic_cast<Sprite*>(n);
            s && s->textureFile() == file && s->isVisibleInTree())
            found = s;
    return found;
}

MenuItem* Harness::findMenuItem(const std::string& normalFile) const {
    const auto items = activeMenuItems(scene(), normalFile);
    return items.empty() ? nullptr : items.back();
}

Node* Harness::nodeByTags(const std::vector<int>& tags) const {
    // Qualified, since the member's own name hides the free function.
    return engine::nodeByTags(mainLayer(), tags);
}

const std::vector<std::string>& Harness::logLines() const {
    return Log::shared().lines();
}
bool Harness::logged(const std::string& fragment) const {
    return Log::shared().contains(fragment);
}

std::string makeTempDirectory(const std::string& prefix) {
    std::error_code ec;
    // mkdtemp fills in the six X's that end its template.
    std::string pattern =
        (std::filesystem::temp_directory_path(ec) / (prefix + "-" + std::string(6, 'X'))).string();
    // The real name is written into pattern's own buffer, so pattern is then the result.
    if (ec || !::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

TempDirectory::~TempDirectory() {
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the destructor.
    if (!path_.empty())
        std::filesystem::remove_all(path_, ec);
}

}  // namespace engine::testing
