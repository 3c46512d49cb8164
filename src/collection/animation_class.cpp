/*
 * Builds the marker's frame list from pictures numbered 01 to 17; one run lasts 17 x 0.1 = 1.7 s.
 */
#include "collection/animation_class.h"

#include "engine/log.h"

namespace collection {

engine::Animation AnimationClass::buttonFrameAnimation() {
    engine::Animation animation;
    for (int i = 1; i <= 17; ++i)
        animation.frames.push_back(
            engine::stringFormat("button_select/button_change_select_%02d.png", i));
    animation.delayPerFrame = 0.1f;
    return animation;
}

}  // namespace collection
