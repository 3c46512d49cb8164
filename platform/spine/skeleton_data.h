#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/geometry.h"

namespace spine {

// One named animation: the atlas regions it shows in turn, at a fixed rate.
struct AnimationData {
    std::vector<std::string> frames;
    float fps = 8;
    float duration() const { return fps > 0 ? static_cast<float>(frames.size()) / fps : 0; }
};

// A skeleton file and its atlas, resolved: the size the skeleton covers, where its origin sits in
// it, its animations and the picture regions they draw.
//
// Skeleton (.json):
//   {"skeleton": {"width": 220, "height": 220, "origin": [110, 0]},
//    "setup": "pomuta1_0",
//    "animations": {"pomuta1": {"fps": 6, "frames": ["pomuta1_0", "pomuta1_1"]}}}
// Atlas (.atlas, JSON too): the page picture beside the atlas and the regions in it, in picture
// pixels from the top left:
//   {"page": "pomuta1.png", "regions": {"pomuta1_0": [0, 0, 220, 220], ...}}
// Sizes are in design units at scale 1; regions may be of another resolution and are scaled to
// the skeleton's size when drawn.
struct SkeletonData {
    engine::Size size;
    engine::Vec2 origin;
    std::string setupRegion;
    std::string page;  // the picture's name for the file utilities
    std::unordered_map<std::string, AnimationData> animations;
    std::unordered_map<std::string, engine::Rect> regions;

    const AnimationData* animation(const std::string& name) const;
    const engine::Rect* region(const std::string& name) const;
};

// Parses a skeleton and its atlas; nothing, with the reason in `error`, when either is malformed
// or names a region the atlas lacks. `atlasName` only places the page beside the atlas.
std::optional<SkeletonData> parseSkeleton(const std::string& jsonText, const std::string& atlasText,
                                          const std::string& atlasName, std::string& error);

// Loaded skeletons by file pair, so that actors rebuilt every few seconds do not reparse their
// files. A pair that cannot be loaded is logged once and remembered as missing.
class SkeletonCache {
  public:
    static SkeletonCache& shared();
    std::shared_ptr<const SkeletonData> load(const std::string& jsonFile,
                                             const std::string& atlasFile);

  private:
    std::unordered_map<std::string, std::shared_ptr<const SkeletonData>> loaded_;
};

}  // namespace spine
