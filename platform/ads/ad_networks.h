#pragma once

#include <string>
#include <vector>

#include "engine/geometry.h"

namespace ads {

// Stand-ins for the two ad networks' modules. Nothing is fetched or shown: each request is
// checked for the id formats the networks issue and recorded, so tests and the runner can see
// what the app asked for.
enum class AdKind { Interstitial, Banner, Registration, Spot };

struct AdRequest {
    AdKind kind;
    std::vector<std::string> ids;  // as passed, in order
    float x = 0;                   // banner position, in the network's units
    float y = 0;
    bool wellFormed = true;  // the ids have the formats the network issues
};

// The banner view Nend puts over the app's screen. Its position is in the network's units: screen
// pixels from the lower-left corner, y up, naming the banner's top-left corner, so a view at y
// hangs down from that height. The network sizes it at 320 x 50 density-independent points.
struct BannerView {
    static constexpr engine::Size kPoints{320, 50};

    std::string apiKey;
    std::string spotId;
    float x = 0;
    float y = 0;
    float density = 1;  // the display density the network sized the view with
    bool wellFormed = true;

    engine::Size pixelSize() const { return kPoints * density; }
    // In frame pixels from the top-left, as a picture is addressed.
    engine::Rect frameRect(float frameHeight) const;
};

class AdNetworks {
  public:
    // The desktop host's default density too, so the two agree unless a run sets them apart.
    static constexpr float kDefaultDensity = 2.0f;

    static AdNetworks& shared();

    // Nend: an interstitial preloaded with (API key, spot id).
    void createNendInterstitial(const std::string& apiKey, const std::string& spotId);
    // Nend: creates a banner view at a position. The view stays on the screen, above every
    // scene, for the rest of the process: the app never hides or releases it.
    void openNendBanner(const std::string& apiKey, const std::string& spotId, float x, float y);
    // i-mobile: the full-screen spot registered with (publisher, media, spot) ids, then shown by
    // its spot id. A spot that was never registered is recorded but not shown.
    void registerImobileSpot(const std::string& publisherId, const std::string& mediaId,
                             const std::string& spotId);
    void showImobileSpot(const std::string& spotId);

    // The full-screen card of a shown spot stays up until dismissed; a second show while one is
    // up is recorded and changes nothing on screen. The window paints the card and dismisses it
    // on a click (spot_painter.h).
    bool spotOnScreen() const { return spotOnScreen_; }
    const std::string& spotOnScreenId() const { return spotOnScreenId_; }
    void dismissSpot() { spotOnScreen_ = false; }

    // The display density the networks' modules read from the device (the host reports the same
    // one); it sizes banner views made from now on.
    void setDisplayDensity(float density);
    float displayDensity() const { return density_; }

    // Every banner view opened since the last reset, oldest first (drawn in that order).
    const std::vector<BannerView>& bannerViews() const { return banners_; }

    const std::vector<AdRequest>& requests() const { return requests_; }
    int count(AdKind kind) const;
    const AdRequest* last(AdKind kind) const;
    // Requests, banner views, the registration and the card forgotten, the display density back
    // to its default.
    void reset();

    // "interstitial", "banner", "registration", "spot".
    static bool kindFromName(const std::string& name, AdKind& out);

  private:
    void record(AdRequest r);
    std::vector<AdRequest> requests_;
    std::vector<std::string> registeredSpots_;
    bool spotOnScreen_ = false;
    std::string spotOnScreenId_;
    std::vector<BannerView> banners_;
    float density_ = kDefaultDensity;
};

}  // namespace ads
