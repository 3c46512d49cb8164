#pragma once

namespace engine {
class Frame;
}

namespace desktop {

// What a device shows above the app's own surface: the ad networks' banner views and, in the
// window, the full-screen spot's card. Headless screenshots leave the card out, since no one can
// dismiss it there and it would cover every later screenshot.
void paintNativeViews(engine::Frame& frame, bool withSpotCard);

}  // namespace desktop
