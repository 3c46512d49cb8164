/*
 * The strip above the menu bar is filled with either a network banner or the app's own picture, as
 * the stored configuration says. The banner takes two steps: init asks the host for the density,
 * and the success or failure callback then calls adView, which computes the place and opens the
 * banner. The picture is placed at once and needs no density.
 */
#include "info/ad_layer.h"

#include "ads/ad_networks.h"
#include "app/settings.h"
#include "app/store_keys.h"
#include "bridges/resource_manager.h"
#include "engine/director.h"
#include "engine/image_info.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/store.h"

namespace info {
namespace {
namespace keys = app::keys;
constexpr const char* kMenuPicture = "bg_menu.png";
// The banner is 320 density-independent points wide; the screen's layout is for 1280 rows.
constexpr float kBannerPoints = 320;
constexpr int kLayoutHeight = 1280;

float menuHeight() {
    // The menu bar's own picture; a missing one is drawn as the placeholder, so it is that high.
    return engine::ImageInfo::shared()
        .sizeOf(kMenuPicture)
        .value_or(engine::kPlaceholderSize)
        .height;
}
}  // namespace

BannerPosition bannerPosition(float density, int width, int height, float menuHeight) {
    // At density 3 a screen 1080 wide leaves 1080 - 960 = 120, so x becomes 60 and the banner is
    // centred. At density 2 a width of 600 would give -40, which is clamped to 0.
    float margin = static_cast<float>(width) - density * kBannerPoints;
    if (margin < 0)
        margin = 0;
    float densityY = 1.0f;
    if (height >= kLayoutHeight)
        densityY = static_cast<float>(height) / kLayoutHeight;
    // Below density 1.5 the gap is 50 whatever the height. Otherwise a height of 1920 gives 100 /
    // 1.5, about 66.7, and heights up to 1280 give the full 100.
    const float offset = density < 1.5f ? 50.0f : 100.0f / densityY;
    return {margin * 0.5f, menuHeight + offset};
}

AdLayer* AdLayer::create() {
    return app::createLayer<AdLayer>();
}

bool AdLayer::init() {
    if (engine::Store::shared().getInt(keys::kConfAdOnoff, keys::defaults::kConfAdOnoff) == 0) {
        // The delegate is set before the request so that the answer finds its receiver.
        bridges::ResourceManager::setDelegate(this);
        bridges::ResourceManager::getDensity();
        return true;
    }
    // A plain picture: it takes no taps.
    auto* picture = engine::Sprite::create(kPromotionPicture);
    picture->setAnchorPoint({0.5f, 0});
    picture->setPosition(engine::Director::shared().visibleSize().width * 0.5f, menuHeight());
    addChild(picture);
    return true;
}

void AdLayer::onSuccessDensity(float density) {
    adView(density);
}

void AdLayer::onFailDensity() {
    // Without an answer the banner is placed as for density 1: 320 pixels wide, with the gap of
    // 50.
    adView(1.0f);
}

void AdLayer::adView(float density) {
    const auto& store = engine::Store::shared();
    // If no width is stored, the banner's own width stands in, which makes the margin 0. The
    // height's default likewise leaves the gap unscaled.
    const int width = store.getInt(keys::kDispWidth, static_cast<int>(kBannerPoints * density));
    const int height = store.getInt(keys::kDispHeight, kLayoutHeight);
    const BannerPosition at = bannerPosition(density, width, height, menuHeight());
    engine::log("AdLayer:adView density %g at %g %g", static_cast<double>(density),
                static_cast<double>(at.x), static_cast<double>(at.y));
    const auto& settings = app::Settings::shared();
    ads::AdNetworks::shared().openNendBanner(settings.nendBannerApiKey(),
                                             settings.nendBannerSpotId(), at.x, at.y);
}

}  // namespace info
