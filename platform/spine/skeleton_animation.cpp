/*
 * Plays one animation of a cached skeleton as a scene node. create() takes the shared data from
 * SkeletonCache and sizes the node by it, setAnimation() picks an animation and rewinds time_, and
 * update() advances time_. currentFrame() turns that time into a frame index, from which
 * currentRegion() and draw() find the picture region. data_ is null when loading failed and
 * current_ is null until a known animation is set, so the methods test these before using them.
 */
#include "spine/skeleton_animation.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas.h"
#include "engine/image_info.h"
#include "engine/log.h"

namespace spine {

SkeletonAnimation* SkeletonAnimation::create(const std::string& jsonFile,
                                             const std::string& atlasFile, float scale) {
    auto* node = engine::autoreleased(new SkeletonAnimation());
    node->jsonFile_ = jsonFile;
    node->atlasFile_ = atlasFile;
    node->scale_ = scale > 0 ? scale : 1.0f;
    node->data_ = SkeletonCache::shared().load(jsonFile, atlasFile);
    if (node->data_) {
        const engine::Size size = node->data_->size;
        node->setContentSize({size.width * node->scale_, size.height * node->scale_});
        // The anchor is a fraction of the size, so scale_ drops out: origin (110, 0) in a 220 by
        // 220 skeleton gives (0.5, 0) at any scale.
        node->setAnchorPoint(
            {node->data_->origin.x / size.width, node->data_->origin.y / size.height});
    } else {
        node->setContentSize(engine::kPlaceholderSize);
        node->setAnchorPoint({0.5f, 0.5f});
    }
    // Frames follow virtual time from the start; the scheduler only runs it while in a scene.
    node->scheduleUpdate();
    return node;
}

bool SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
    if (track != 0) {
        engine::log("skeleton %s: only track 0 plays, not %d", jsonFile_.c_str(), track);
        return false;
    }
    // Marked before the lookup, because a failed call also changes the picture: it drops the old
    // animation and falls back to the setup region.
    markChanged();
    time_ = 0;
    loop_ = loop;
    animation_.clear();
    current_ = nullptr;
    if (!data_)
        return false;
    // Points into the map inside data_, so it is valid only while this node holds that shared_ptr;
    // a cache reset does not disturb it.
    current_ = data_->animation(name);
    if (!current_) {
        engine::log("skeleton %s has no animation %s", jsonFile_.c_str(), name.c_str());
        return false;
    }
    animation_ = name;
    return true;
}

bool SkeletonAnimation::hasAnimation(const std::string& name) const {
    return data_ && data_->animation(name);
}

int SkeletonAnimation::currentFrame() const {
    if (!current_)
        return 0;
    const int count = static_cast<int>(current_->frames.size());
    // A little slack so that a frame boundary reached by summed frame steps counts as reached.
    const int index = static_cast<int>(std::floor(time_ * current_->fps + 1e-4));
    // With 2 frames at 6 fps, 0.5 s gives index 3: a loop shows 3 % 2 = 1, a one-shot stays on
    // min(3, 1) = 1. count is above zero because the parser refuses an animation without frames.
    return loop_ ? index % count : std::min(index, count - 1);
}

bool SkeletonAnimation::isFinished() const {
    return current_ && !loop_ && time_ + 1e-4 >= current_->duration();
}

std::string SkeletonAnimation::currentRegion() const {
    if (!data_)
        return {};
    if (!current_)
        return data_->setupRegion;
    return current_->frames[static_cast<size_t>(currentFrame())];
}

std::string SkeletonAnimation::pagePicture() const {
    return data_ ? data_->page : std::string();
}

void SkeletonAnimation::update(float dt) {
    if (!current_)
        return;
    // A finished one-shot holds its time so that the value never grows without bound.
    if (!loop_ && isFinished())
        return;
    const int shown = currentFrame();
    time_ += dt;
    if (loop_)
        time_ = std::fmod(time_, static_cast<double>(current_->duration()));
    // Most ticks fall between two frames of the animation and change nothing on the screen.
    if (currentFrame() != shown)
        markChanged();
}

void SkeletonAnimation::draw(engine::Canvas& canvas) const {
    if (!data_) {
        canvas.drawPlaceholder(*this, {0, 0, contentSize().width, contentSize().height});
        return;
    }
    const std::string regionName = currentRegion();
    if (regionName.empty())
        return;
    // Not null for a non-empty name: parseSkeleton() checks every frame against the atlas and
    // replaces or clears a setup region that is not there.
    const engine::Rect* region = data_->region(regionName);
    canvas.drawPicture(*this, data_->page, {0, 0, contentSize().width, contentSize().height},
                       *region);
}

}  // namespace spine
