#pragma once

#include <string>

#include "app/scene_frame.h"
#include "bridges/resource_delegate.h"
#include "engine/scene.h"

namespace info {

// The advertising strip above the menu bar of My Page, which adds one to its scene at z 10.
// With ads switched on by the remote configuration it asks the host for the display density and
// then opens the network's banner view; otherwise it shows the app's own promotional picture in
// the same place.
class AdLayer : public engine::Layer, public bridges::ResourceDelegate {
  public:
    static AdLayer* create();
    std::string className() const override { return "AdLayer"; }
    bool init();

    void onSuccessDensity(float density) override;
    void onFailDensity() override;
    // Places the banner on the screen's pixels for this density and opens it.
    void adView(float density);

    static constexpr const char* kPromotionPicture = "button_banner_dvd.jpg";

  private:
    template <typename T, typename... A>
    friend T* app::createLayer(A&&... args);
    AdLayer() = default;
};

// Where the banner goes, in the ad network's units (screen pixels; see ads::BannerView), for a
// screen of `width` x `height` pixels at `density`, above a menu bar `menuHeight` high. A rule
// of its own so its cases can be checked without a scene.
struct BannerPosition {
    float x = 0;
    float y = 0;
};
BannerPosition bannerPosition(float density, int width, int height, float menuHeight);

}  // namespace info
