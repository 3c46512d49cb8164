/*
 * Checks how banner requests are kept, measured and painted through the one shared AdNetworks
 * object. Opening a banner adds a view that keeps the display density of that moment, and
 * paintBannerViews later draws the open views into a frame. As the object outlives each case, the
 * fixture resets it before and after.
 */
#include "ads/ad_networks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ads/banner_painter.h"
#include "engine/renderer.h"
#include "engine/testing.h"

namespace {
constexpr const char* kKey = "e3b7a1d95c2f48e06b9d3a7c1f5e2b8d4a6c0f91";
constexpr const char* kSpot = "482907";

class AdsBannerView : public ::testing::Test {
  protected:
    void SetUp() override { ads().reset(); }
    void TearDown() override { ads().reset(); }
    static ads::AdNetworks& ads() { return ads::AdNetworks::shared(); }
    static bool black(engine::Color4B c) { return c.r == 0 && c.g == 0 && c.b == 0; }
    engine::testing::Harness h;
};
}  // namespace

TEST_F(AdsBannerView, OpenedBannersStayWithTheDensityTheyWereSizedWith) {
    ads().openNendBanner(kKey, kSpot, 40, 230);
    ads().setDisplayDensity(3.0f);
    ads().openNendBanner(kKey, "12345", 60, 196.7f);
    ASSERT_EQ(ads().bannerViews().size(), 2u);
    const ads::BannerView& first = ads().bannerViews()[0];
    EXPECT_EQ(first.pixelSize(), (engine::Size{640, 100})) << "the default density is 2";
    // The y of 230 is the banner's top edge measured from the bottom of the frame: 1280 - 230 =
    // 1050 from the top.
    EXPECT_EQ(first.frameRect(1280), (engine::Rect{40, 1050, 640, 100}));
    EXPECT_TRUE(first.wellFormed);
    const ads::BannerView& second = ads().bannerViews()[1];
    // The base size is 320 by 50, so density 3 gives 960 by 150, while the first view keeps its
    // 640 by 100.
    EXPECT_EQ(second.pixelSize(), (engine::Size{960, 150}));
    EXPECT_FALSE(second.wellFormed) << "a five-digit spot id";
    EXPECT_EQ(ads().count(ads::AdKind::Banner), 2);
    EXPECT_FLOAT_EQ(ads().last(ads::AdKind::Banner)->y, 196.7f);
    EXPECT_TRUE(h.logged("ads: banner request with malformed ids"));
    EXPECT_FALSE(h.logged(kKey)) << "ids are never logged";

    // Each of these is turned down and leaves the density at 3.
    for (float bad : {0.0f, -1.0f, NAN, 50.0f}) ads().setDisplayDensity(bad);
    EXPECT_FLOAT_EQ(ads().displayDensity(), 3.0f);
    ads().reset();
    EXPECT_TRUE(ads().bannerViews().empty());
    EXPECT_FLOAT_EQ(ads().displayDensity(), ads::AdNetworks::kDefaultDensity);
}

TEST_F(AdsBannerView, PaintsWellFormedBannersWhereTheyLand) {
    ads().openNendBanner(kKey, kSpot, 40, 230);  // rows 1050 to 1149 from the top
    ads().openNendBanner("not-a-key", kSpot, 40, 600);
    engine::Frame frame(720, 1280);
    ads::paintBannerViews(frame);
    EXPECT_FALSE(black(frame.pixel(360, 1060)));
    EXPECT_FALSE(black(frame.pixel(41, 1051))) << "its corner";
    EXPECT_FALSE(black(frame.pixel(678, 1148))) << "its far corner";
    // Each point lies about 5 pixels beyond one edge of the area covering columns 40 to 679.
    for (auto [x, y] : {std::pair{360, 1045}, {360, 1155}, {35, 1100}, {685, 1100}})
        EXPECT_TRUE(black(frame.pixel(x, y))) << x << "," << y << " lies outside";
    // The second view would cover rows 680 to 779, so this point lies inside it.
    EXPECT_TRUE(black(frame.pixel(360, 720))) << "a view with malformed ids loads no ad";

    engine::Frame empty;
    ads::paintBannerViews(empty);
}
