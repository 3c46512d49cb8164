/*
 * Follows a full-screen spot ad from registration to dismissal. A well-formed registration lets a
 * later show request put the card on screen, and the painter and click handler act on that same
 * shared state. Each test starts with its own engine, so registrations and request counts begin
 * empty.
 */
#include "ads/ad_networks.h"

#include <gtest/gtest.h>

#include "ads/spot_painter.h"
#include "engine/renderer.h"
#include "engine/testing.h"

using ads::AdKind;
using ads::AdNetworks;

namespace {
// Ad networks of an engine of the test's own.
struct Fresh {
    // Declared before ads because members are initialised in order: the new engine exists before
    // shared() is called.
    engine::testing::FreshEngine engine;
    AdNetworks& ads = AdNetworks::shared();
};
}  // namespace

TEST(AdsFullScreenSpot, RegisteredSpotShowsOneCardUntilDismissed) {
    Fresh f;
    f.ads.registerImobileSpot("38217", "214508", "593762");
    EXPECT_FALSE(f.ads.spotOnScreen());

    f.ads.showImobileSpot("593762");
    EXPECT_TRUE(f.ads.spotOnScreen());
    EXPECT_EQ(f.ads.spotOnScreenId(), "593762");
    f.ads.showImobileSpot("593762");
    EXPECT_TRUE(f.ads.spotOnScreen()) << "one card at a time";
    EXPECT_EQ(f.ads.count(AdKind::Spot), 2) << "every request is recorded";

    f.ads.dismissSpot();
    EXPECT_FALSE(f.ads.spotOnScreen());
    f.ads.showImobileSpot("593762");
    EXPECT_TRUE(f.ads.spotOnScreen());
}

TEST(AdsFullScreenSpot, UnregisteredOrMalformedSpotIsRecordedButNotShown) {
    Fresh f;
    f.ads.showImobileSpot("593762");
    EXPECT_FALSE(f.ads.spotOnScreen());
    EXPECT_EQ(f.ads.count(AdKind::Spot), 1);

    // The first id has four digits here and five in the accepted call. The rejected registration
    // is still recorded, but enables no card.
    f.ads.registerImobileSpot("3821", "214508", "593762");
    EXPECT_FALSE(f.ads.last(AdKind::Registration)->wellFormed);
    f.ads.showImobileSpot("593762");
    EXPECT_FALSE(f.ads.spotOnScreen());

    f.ads.registerImobileSpot("38217", "214508", "593762");
    f.ads.reset();
    f.ads.showImobileSpot("593762");
    EXPECT_FALSE(f.ads.spotOnScreen()) << "reset forgets the registration";
}

TEST(AdsFullScreenSpot, CardIsPaintedWhileUpAndAClickDismissesIt) {
    Fresh f;
    engine::Frame frame(720, 1280);
    ads::paintSpotCard(frame);
    EXPECT_EQ(frame.pixel(360, 640).r, 0) << "nothing while no spot is up";
    EXPECT_FALSE(ads::clickSpotCard({10, 10}));

    f.ads.registerImobileSpot("38217", "214508", "593762");
    f.ads.showImobileSpot("593762");
    ads::paintSpotCard(frame);
    const engine::Color4B card = frame.pixel(360, 400);
    EXPECT_GT(card.r, 200) << "the card is light";
    // A click near the corner, well away from the centre, still closes the card; with no card up
    // the same click returned false.
    EXPECT_TRUE(ads::clickSpotCard({10, 10}));
    EXPECT_FALSE(f.ads.spotOnScreen());
}
