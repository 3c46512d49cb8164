/*
 * Paints the banner views into the frame first, then, when asked, the spot card.
 */
#include "session/native_views.h"

#include "ads/banner_painter.h"
#include "ads/spot_painter.h"

namespace desktop {

void paintNativeViews(engine::Frame& frame, bool withSpotCard) {
    ads::paintBannerViews(frame);
    if (withSpotCard)
        ads::paintSpotCard(frame);
}

}  // namespace desktop
