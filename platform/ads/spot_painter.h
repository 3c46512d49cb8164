#pragma once

#include "engine/geometry.h"

namespace engine {
class Frame;
}

namespace ads {

// The full-screen spot's card over a drawn frame, as the network covers the app with its own
// view: the screen dimmed, a card with the spot's name and a close mark. Drawn only while a spot
// is on the screen; the window calls it after rendering, like the banner views.
void paintSpotCard(engine::Frame& frame);

// A click released at a frame pixel (y down) while the card is up dismisses it, wherever it
// lands, as the network's close button and its backdrop both do; true when the card took it.
bool clickSpotCard(engine::Vec2 framePixel);

}  // namespace ads
