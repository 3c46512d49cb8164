#pragma once

#include <memory>
#include <string>

#include "engine/node.h"
#include "spine/skeleton_data.h"

namespace spine {

// A skeleton played on one track: the node's position is the skeleton's origin, its content size
// the skeleton's size at the given scale. Frames advance in virtual time while the node runs; a
// looping animation wraps, a one-shot stops on its last frame. A skeleton whose files are missing
// or unreadable draws the marked placeholder at the size of a missing picture.
class SkeletonAnimation : public engine::Node {
  public:
    static SkeletonAnimation* create(const std::string& jsonFile, const std::string& atlasFile,
                                     float scale = 1.0f);
    std::string className() const override { return "SkeletonAnimation"; }

    // Plays `name` from its start. An unknown name is logged and leaves no animation set, so the
    // skeleton rests in its setup pose. Only track 0 exists.
    bool setAnimation(int track, const std::string& name, bool loop);

    const std::string& skeletonFile() const { return jsonFile_; }
    const std::string& atlasFile() const { return atlasFile_; }
    float skeletonScale() const { return scale_; }
    bool isLoaded() const { return data_ != nullptr; }
    bool hasAnimation(const std::string& name) const;
    // Empty while no animation is set.
    const std::string& animationName() const { return animation_; }
    bool isLooping() const { return loop_; }
    // Index into the current animation's frames; 0 with none set.
    int currentFrame() const;
    // A one-shot that has played its last frame through; a looping animation never finishes.
    bool isFinished() const;
    float trackTime() const { return static_cast<float>(time_); }
    // The atlas region that draw() shows now; empty when nothing is drawn.
    std::string currentRegion() const;
    // The page picture the regions are cut from.
    std::string pagePicture() const;

    void update(float dt) override;
    void draw(engine::Canvas& canvas) const override;

  private:
    SkeletonAnimation() = default;

    std::string jsonFile_;
    std::string atlasFile_;
    float scale_ = 1;
    std::shared_ptr<const SkeletonData> data_;
    std::string animation_;
    const AnimationData* current_ = nullptr;
    bool loop_ = false;
    double time_ = 0;
};

}  // namespace spine
