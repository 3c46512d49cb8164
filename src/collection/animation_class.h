#pragma once

#include "engine/action.h"

namespace collection {

// Frame animations shared by the collection's boards.
class AnimationClass {
  public:
    AnimationClass() = delete;
    // The wardrobe's selection marker: 17 whole pictures, 0.1 s each, played once per run.
    static engine::Animation buttonFrameAnimation();
};

}  // namespace collection
