#pragma once

namespace engine {
class Frame;
}

namespace ads {

// Draws the open banner views over a drawn frame, as the device shows the network's native view
// above the app's own surface: a plain banner of the network's size where the app placed it.
// The app's screen capture (engine::Capture) never contains them, as on a device; the window
// and the runner's screenshots call this after rendering. Views with malformed ids load no ad
// and stay blank, so they are not drawn.
void paintBannerViews(engine::Frame& frame);

}  // namespace ads
