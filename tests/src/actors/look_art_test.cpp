// The five looks are one dog dressed five ways: in every frame of every programme a bought look
// changes at least a quarter of the dog as drawn (its clothes or its colouring, not a small
// accessory), and the pictures of looks not owned yet give nothing of them away.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/actors/chara_art.h"

namespace {

using actorart::CharaShot;
using actorart::Look;

struct Surface {
    cairo_surface_t* s;
    explicit Surface(cairo_surface_t* surface) : s(surface) {}
    Surface(const Surface&) = delete;
    ~Surface() { cairo_surface_destroy(s); }
    const uint32_t* row(int y) const {
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                 y * cairo_image_surface_get_stride(s));
    }
    int width() const { return cairo_image_surface_get_width(s); }
    int height() const { return cairo_image_surface_get_height(s); }
};

struct Drawn {
    Surface frame{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, actorart::kCharaFrame,
                                             actorart::kCharaFrame)};
    Surface dog{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, actorart::kCharaFrame,
                                           actorart::kCharaFrame)};
};

void draw(Drawn& d, Look look, const CharaShot& shot, int index) {
    cairo_t* frame = cairo_create(d.frame.s);
    cairo_t* dog = cairo_create(d.dog.s);
    actorart::drawCharaFrame(frame, dog, look, shot, index);
    cairo_destroy(frame);
    cairo_destroy(dog);
    cairo_surface_flush(d.frame.s);
    cairo_surface_flush(d.dog.s);
}

int channelGap(uint32_t a, uint32_t b) {
    int gap = 0;
    for (int shift = 0; shift < 32; shift += 8)
        gap = std::max(gap, std::abs(static_cast<int>((a >> shift) & 0xff) -
                                     static_cast<int>((b >> shift) & 0xff)));
    return gap;
}

// A pixel of the dog that shows in the frame: the dog is solid there and nothing around it
// (snow, a pot, the umbrella boat) was drawn over it.
bool dogShows(const Drawn& d, int x, int y) {
    const uint32_t dog = d.dog.row(y)[x];
    return (dog >> 24) == 0xff && channelGap(dog, d.frame.row(y)[x]) <= 8;
}

std::string shotName(Look look, const CharaShot& shot) {
    return std::string(actorart::lookName(look)) + std::to_string(shot.type) +
           (shot.second ? "_2" : "");
}

TEST(ActorsLookArt, EveryLookRedrawsAQuarterOfTheDogInEveryFrame) {
    for (const CharaShot& shot : actorart::charaShots()) {
        for (int i = 0; i < shot.frames; ++i) {
            Drawn plain;
            draw(plain, Look::Pomuta, shot, i);
            for (Look look : actorart::kLooks) {
                if (look == Look::Pomuta)
                    continue;
                Drawn dressed;
                draw(dressed, look, shot, i);
                long dog = 0, changed = 0;
                for (int y = 0; y < actorart::kCharaFrame; ++y)
                    for (int x = 0; x < actorart::kCharaFrame; ++x) {
                        const bool inPlain = dogShows(plain, x, y);
                        dog += inPlain;
                        if ((inPlain || dogShows(dressed, x, y)) &&
                            channelGap(plain.frame.row(y)[x], dressed.frame.row(y)[x]) > 24)
                            ++changed;
                    }
                // Two skeletons show only the weather: the cloud the dog drifts under and the
                // rainbow after the rare rain.
                const bool weatherOnly = shot.second && (shot.type == 10 || shot.type == 15);
                if (weatherOnly) {
                    EXPECT_EQ(dog, 0) << shotName(look, shot);
                    continue;
                }
                ASSERT_GT(dog, 1000) << shotName(look, shot) << " frame " << i;
                EXPECT_GE(static_cast<double>(changed) / dog, 0.25)
                    << shotName(look, shot) << " frame " << i << ": " << changed << " of " << dog
                    << " dog pixels differ from the plain look";
            }
        }
    }
}

Surface picture(const std::string& name) {
    const std::string path = std::string(POMUTA_GENERATED_DIR) + "/" + name;
    return Surface(cairo_image_surface_create_from_png(path.c_str()));
}

// Whether two pictures agree pixel for pixel over their columns [0, columns).
bool sameColumns(const Surface& a, const Surface& b, int columns) {
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < columns; ++x)
            if (a.row(y)[x] != b.row(y)[x])
                return false;
    return true;
}

TEST(ActorsLookArt, PicturesOfLooksNotOwnedAreAlike) {
    const Surface wardrobe = picture("button_chara/button_chara_gyaru_disabled.png");
    ASSERT_EQ(cairo_surface_status(wardrobe.s), CAIRO_STATUS_SUCCESS);
    for (const char* look : {"rapper", "mother", "god"}) {
        const Surface other =
            picture(std::string("button_chara/button_chara_") + look + "_disabled.png");
        EXPECT_TRUE(sameColumns(wardrobe, other, wardrobe.width())) << look;
    }
    // The shop's secret items differ only in their price, right of the picture.
    for (const char* state : {"secret_off", "secret_on"}) {
        const Surface first =
            picture(std::string("button_shop/button_shop_chara_00_") + state + ".png");
        ASSERT_EQ(cairo_surface_status(first.s), CAIRO_STATUS_SUCCESS);
        const int pictureColumns = first.width() / 4;
        for (const char* index : {"01", "02", "03"}) {
            const Surface other = picture(std::string("button_shop/button_shop_chara_") + index +
                                          "_" + state + ".png");
            EXPECT_TRUE(sameColumns(first, other, pictureColumns)) << index << " " << state;
        }
    }
    // And the bought pictures do tell the looks apart.
    EXPECT_FALSE(sameColumns(picture("button_chara/button_chara_gyaru_off.png"),
                             picture("button_chara/button_chara_god_off.png"), 170));
}

}  // namespace
