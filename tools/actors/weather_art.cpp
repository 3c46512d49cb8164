/*
 * Draws the looping weather layers, the overlays in front of them, the loading animation and the
 * bone award, and writes them below a root folder. Animations go through writeSkeleton with a
 * callback that draws frame i of n; a callback works out its picture from i and n alone and keeps
 * no state between frames. Each write adds 0 or 1 to a failure count, so one failed write does not
 * stop those after it.
 */
#include "weather_art.h"

#include <sstream>

#include "art_writer.h"
#include "dog.h"
#include "props.h"

namespace actorart {

namespace {

// Weather skeletons cover the visible area of a 16:9 screen, drawn at half resolution.
constexpr double kSkelW = 640, kSkelH = 1138;
const double kSkelHorizon = kSkelH * (1 - 0.52);

// One layer of falling particles. It uses up three seeds, seed to seed + 2, and count is per tile,
// not per screen: 14 with a tile of 284.5 puts four tiles of 14 on the 1138 units shown.
struct Field {
    unsigned seed;
    int count;
    double tile;  // the pattern repeats every `tile` units down, so a loop is seamless
};

// Particles of a falling field at frame i of n: each moves one tile per loop.
template <typename Draw>
void fallingField(const Field& f, int i, int n, double dx, Draw&& draw) {
    // The fmod below keeps a particle inside its own tile, so the extra tile above the frame
    // supplies shapes that start over the edge and reach into it.
    for (double top = -f.tile; top < kSkelH + f.tile; top += f.tile)
        for (int k = 0; k < f.count; ++k) {
            // Multiplying by i before dividing keeps this in floating point; i / n alone would be
            // an integer division and give 0.
            const double x = hash01(f.seed, k) * kSkelW + dx * i / n;
            // With a tile of 284.5 and four frames a particle drops 71.125 units a frame. One that
            // passes the tile's bottom comes back at its top, just where the copy from the tile
            // above would arrive.
            const double y =
                top + std::fmod(hash01(f.seed + 1, k) * f.tile + f.tile * i / n, f.tile);
            // A negative dx can push x below 0, and fmod keeps the sign of its first argument, so
            // one width is added first. This works while dx stays above -kSkelW.
            draw(std::fmod(x + kSkelW, kSkelW), y, hash01(f.seed + 2, k));
        }
}

int writeWeatherSkeleton(const std::string& root, const std::string& kind, const std::string& name,
                         int frames, double fps,
                         const std::function<void(cairo_t*, int, int)>& draw) {
    SkeletonSpec sheet;
    sheet.folder = "bg_anim/" + kind + "/" + name;
    sheet.name = name;
    // The sheet is 320 x 569 pixels, half of the 640 x 1138 units the callbacks draw in. This
    // half, unitsPerPixel and the cairo_scale below must change together; the origin is given in
    // units, not pixels.
    sheet.frameWidth = static_cast<int>(kSkelW / 2);
    sheet.frameHeight = static_cast<int>(kSkelH / 2);
    sheet.unitsPerPixel = 2;
    sheet.originX = kSkelW / 2;
    sheet.originY = kSkelH / 2;
    sheet.frames = frames;
    sheet.fps = fps;
    return writeSkeleton(root, sheet,
                         [&](cairo_t* cr, int i, int n) {
                             cairo_scale(cr, 0.5, 0.5);
                             draw(cr, i, n);
                         })
               ? 0
               : 1;
}

// Draws 18 rings whose places do not depend on i, each at its own point of a grow-and-fade cycle.
// At phase 0.5 a ring has radii 17 and 5 and an alpha of 0.45; near phase 1 it has almost faded
// out, which hides the jump back to a small ring.
void splashes(cairo_t* cr, int i, int n, unsigned seed, Rgb color) {
    for (int k = 0; k < 18; ++k) {
        const double x = hash01(seed, k) * kSkelW;
        const double y = kSkelHorizon + 30 + hash01(seed + 1, k) * (kSkelH - kSkelHorizon - 40);
        const double phase = std::fmod(hash01(seed + 2, k) + static_cast<double>(i) / n, 1.0);
        openEllipsePath(cr, x, y, 6 + 22 * phase, 2 + 6 * phase);
        setColor(cr, color, 0.9 * (1 - phase));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
}

int writeWeatherSkeletons(const std::string& root) {
    int failures = 0;
    const Rgb rain{0.78, 0.86, 1.0};
    failures +=
        writeWeatherSkeleton(root, "rain", "rain_bg_splash", 4, 8,
                             [&](cairo_t* cr, int i, int n) { splashes(cr, i, n, 51, rain); });
    failures +=
        writeWeatherSkeleton(root, "rain", "rain_bg1", 4, 8, [&](cairo_t* cr, int i, int n) {
            fallingField({52, 14, 284.5}, i, n, 0, [&](double x, double y, double) {
                rainStreak(cr, x, y, 26, -2, 2, rain, 0.55);
            });
        });
    failures +=
        writeWeatherSkeleton(root, "rain", "rain_bg2", 4, 8, [&](cairo_t* cr, int i, int n) {
            fallingField({53, 8, 284.5}, i, n, 0, [&](double x, double y, double) {
                rainStreak(cr, x, y, 44, -4, 4, rain, 0.8);
            });
        });
    failures +=
        writeWeatherSkeleton(root, "snow", "snow_bg1", 8, 6, [&](cairo_t* cr, int i, int n) {
            fallingField({54, 16, 189.7}, i, n, 0, [&](double x, double y, double r) {
                // The sway makes one full sine turn per loop and so ends where it began. r sets
                // both the flake's size and its starting point in the sway, so flakes do not swing
                // in step.
                snowFlake(cr, x + 6 * std::sin(2 * kPi * (r + double(i) / n)), y, 3 + 2 * r, 0.8);
            });
        });
    failures +=
        writeWeatherSkeleton(root, "snow", "snow_bg2", 8, 6, [&](cairo_t* cr, int i, int n) {
            fallingField({55, 6, 284.5}, i, n, 0, [&](double x, double y, double r) {
                snowFlake(cr, x + 10 * std::sin(2 * kPi * (r + double(i) / n)), y, 7 + 4 * r);
            });
        });
    failures += writeWeatherSkeleton(root, "typhoon", "typhoon_bg_splash", 4, 8,
                                     [&](cairo_t* cr, int i, int n) {
                                         splashes(cr, i, n, 56, {0.8, 0.88, 0.9});
                                     });
    failures += writeWeatherSkeleton(
        root, "typhoon", "typhoon_thunder", 8, 4, [&](cairo_t* cr, int i, int) {
            // Mostly dark; a bolt and a flash on one frame of eight, an afterglow on the next.
            if (i != 5 && i != 6)
                return;
            // The flash is painted first so that the bolt lies on top of it.
            cairo_rectangle(cr, 0, 0, kSkelW, kSkelH);
            setColor(cr, kWhite, i == 5 ? 0.35 : 0.12);
            cairo_fill(cr);
            if (i == 5) {
                cairo_move_to(cr, 420, 0);
                cairo_line_to(cr, 380, 140);
                cairo_line_to(cr, 430, 150);
                cairo_line_to(cr, 360, 330);
                cairo_line_to(cr, 400, 200);
                cairo_line_to(cr, 350, 190);
                cairo_line_to(cr, 390, 0);
                cairo_close_path(cr);
                fillOutline(cr, {1.0, 0.95, 0.45}, 5, {0.95, 0.75, 0.2});
            }
        });
    failures +=
        writeWeatherSkeleton(root, "typhoon", "typhoon_bg1", 4, 10, [&](cairo_t* cr, int i, int n) {
            // A drop moves 160 units left while it falls 284.5, a ratio of about 0.56. The slant
            // of -24 on a length of 40 gives 0.6, so the streaks lean close to the way they
            // travel.
            fallingField({57, 16, 284.5}, i, n, -160, [&](double x, double y, double) {
                rainStreak(cr, x, y, 40, -24, 3, {0.8, 0.88, 0.92}, 0.65);
            });
        });
    failures +=
        writeWeatherSkeleton(root, "typhoon", "typhoon_bg2", 4, 10, [&](cairo_t* cr, int i, int n) {
            for (int k = 0; k < 8; ++k) {
                const double y = 80 + hash01(58, k) * (kSkelH - 160);
                const double x =
                    std::fmod(hash01(59, k) * kSkelW + kSkelW * i / n, kSkelW + 200) - 100;
                windLine(cr, x, y, 120, k % 3 ? 0 : 14, 0.7);
                // x is never below -100, so x + 300 stays positive and fmod wraps it into the
                // frame. One whole turn per loop brings the leaf's angle back to its start.
                leaf(cr, std::fmod(x + 300, kSkelW), y + 30, 12,
                     2 * kPi * (hash01(60, k) + double(i) / n));
            }
        });
    failures +=
        writeWeatherSkeleton(root, "hail", "hail_bg1", 4, 8, [&](cairo_t* cr, int i, int n) {
            fallingField({61, 12, 284.5}, i, n, 0,
                         [&](double x, double y, double r) { hailStone(cr, x, y, 3 + 2 * r); });
        });
    failures +=
        writeWeatherSkeleton(root, "hail", "hail_bg2", 4, 8, [&](cairo_t* cr, int i, int n) {
            // Stones that bounce where they land.
            for (int k = 0; k < 14; ++k) {
                const double x = hash01(62, k) * kSkelW;
                const double y0 = kSkelHorizon + 30 + hash01(63, k) * (kSkelH - kSkelHorizon - 60);
                const double phase = std::fmod(hash01(64, k) + double(i) / n, 1.0);
                // A half sine puts the stone on the ground at phase 0 and 1; at 0.5 it is 40 units
                // up and 10 to the right.
                const double hop = 40 * std::sin(kPi * phase);
                hailStone(cr, x + 20 * phase, y0 - hop, 7);
            }
        });
    return failures;
}

// Overlays: a stage as tall as the backdrops (640 x 1400), with particle pictures beside each
// file.
std::string overlayJson(const std::string& layers) {
    // The layers are pasted in unchanged, so the caller supplies finished JSON objects with commas
    // between them and none after the last.
    return "{\"stage\": {\"width\": 640, \"height\": 1400},\n \"layers\": [\n" + layers + "\n]}\n";
}

// Each picture goes into the folder of its overlay, as the layers name pictures without a path.
// Where a layer has a picture, its size repeats the picture's width and height, such as 8 x 44 for
// drop.png, so change them together; the other layers give a color instead.
int writeOverlays(const std::string& root) {
    int failures = 0;
    auto picture = [&](const std::string& name, int w, int h,
                       const std::function<void(cairo_t*)>& d) {
        failures += writePicture(root, name, w, h, d) ? 0 : 1;
    };
    auto file = [&](const std::string& name, const std::string& text) {
        failures += writeText(root, name, text) ? 0 : 1;
    };
    auto drop = [](double slant) {
        return [slant](cairo_t* cr) {
            // For a streak leaning left the start moves right by the same amount: a slant of -24
            // starts at 28 in the picture 32 wide, a slant of 0 at 4 in the one 8 wide.
            rainStreak(cr, 4 + (slant < 0 ? -slant : 0), 3, 38, slant, 3.5, {0.86, 0.92, 1.0},
                       0.85);
        };
    };
    picture("bg_anim/rain/front_rain/drop.png", 8, 44, drop(0));
    file("bg_anim/rain/front_rain/front_rain.lwf",
         overlayJson("  {\"kind\": \"rain\", \"count\": 70, \"speed\": 1300, \"drift\": -30, "
                     "\"size\": [8, 44], \"seed\": 11, \"picture\": \"drop.png\"},\n"
                     "  {\"kind\": \"rain\", \"count\": 50, \"speed\": 900, \"drift\": -20, "
                     "\"size\": [2, 22], \"color\": [220, 232, 255, 140], \"seed\": 12}"));
    picture("bg_anim/snow/front_snow/flake.png", 20, 20,
            [](cairo_t* cr) { snowFlake(cr, 10, 10, 8.5); });
    file("bg_anim/snow/front_snow/front_snow.lwf",
         overlayJson("  {\"kind\": \"snow\", \"count\": 40, \"speed\": 110, \"sway\": 30, "
                     "\"size\": [20, 20], \"seed\": 21, \"picture\": \"flake.png\"},\n"
                     "  {\"kind\": \"snow\", \"count\": 60, \"speed\": 70, \"sway\": 18, "
                     "\"size\": [5, 5], \"color\": [255, 255, 255, 200], \"seed\": 22}"));
    picture("bg_anim/typhoon/front_typhoon/drop_slant.png", 32, 44, drop(-24));
    picture("bg_anim/typhoon/front_typhoon/leaf.png", 28, 20,
            [](cairo_t* cr) { leaf(cr, 14, 10, 11, 0.4); });
    file("bg_anim/typhoon/front_typhoon/front_typhoon.lwf",
         overlayJson("  {\"kind\": \"rain\", \"count\": 80, \"speed\": 1500, \"drift\": -850, "
                     "\"size\": [32, 44], \"seed\": 31, \"picture\": \"drop_slant.png\"},\n"
                     "  {\"kind\": \"streak\", \"count\": 14, \"speed\": 1400, \"drift\": 40, "
                     "\"size\": [140, 3], \"color\": [235, 245, 255, 150], \"seed\": 32},\n"
                     "  {\"kind\": \"streak\", \"count\": 5, \"speed\": 900, \"drift\": 120, "
                     "\"size\": [28, 20], \"seed\": 33, \"picture\": \"leaf.png\"}"));
    picture("bg_anim/hail/front_hail/hail.png", 22, 22,
            [](cairo_t* cr) { hailStone(cr, 11, 11, 9); });
    file("bg_anim/hail/front_hail/front_hail.lwf",
         overlayJson("  {\"kind\": \"hail\", \"count\": 36, \"speed\": 950, \"drift\": -40, "
                     "\"size\": [22, 22], \"seed\": 41, \"picture\": \"hail.png\"},\n"
                     "  {\"kind\": \"hail\", \"count\": 40, \"speed\": 700, \"drift\": -30, "
                     "\"size\": [6, 6], \"color\": [225, 238, 255, 220], \"seed\": 42}"));
    return failures;
}

}  // namespace

int writeWeatherArt(const std::string& root) {
    // Both calls run whatever the other returns, and C++ leaves their order open, so neither may
    // rely on files the other writes.
    return writeWeatherSkeletons(root) + writeOverlays(root);
}

int writeExtraArt(const std::string& root) {
    int failures = 0;
    // The title's loading animation: the dog trotting along a row of paw prints.
    SkeletonSpec loading;
    loading.folder = "loading";
    loading.name = "loading";
    loading.frameWidth = 360;
    loading.frameHeight = 260;
    loading.originX = 180;
    loading.originY = 130;
    loading.frames = 8;
    loading.fps = 8;
    failures += writeSkeleton(root, loading,
                              [](cairo_t* cr, int i, int n) {
                                  const double t = static_cast<double>(i) / n;
                                  for (int k = 0; k < 4; ++k) {
                                      // During a loop the prints slide left by 40, which is also
                                      // their spacing. The fourth one fades as it nears the dog,
                                      // from an alpha of 0.25 in the first frame to about 0.03 in
                                      // the last.
                                      const double x = 330 - k * 40 - 40 * t;
                                      const double alpha = k < 3 ? 0.25 + 0.2 * k : 0.25 * (1 - t);
                                      openEllipsePath(cr, x, 214 + (k % 2) * 10, 8, 6);
                                      setColor(cr, kFurDark, alpha);
                                      cairo_fill(cr);
                                  }
                                  DogPose p;
                                  p.x = 150;
                                  p.y = 196;
                                  p.size = 0.85;
                                  p.legs = Legs::Walk;
                                  p.legPhase = t * 2;
                                  // Over the eight frames sin(4 * kPi * t) runs 0, 1, 0, -1 twice.
                                  // The tail follows the sign, while fabs turns it into a bob of
                                  // 0, 5, 0, 5, two rises per wag.
                                  p.bob = std::fabs(std::sin(4 * kPi * t)) * 5;
                                  p.tailWag = std::sin(4 * kPi * t);
                                  p.eyes = Eyes::Happy;
                                  drawDog(cr, Look::Pomuta, p);
                                  const char* dots[] = {"", ".", "..", "..."};
                                  std::string caption =
                                      std::string("よみこみ中") + dots[(i / 2) % 4];
                                  text(cr, 96, 250, 26, caption.c_str(), {0.98, 0.6, 0.2}, kWhite);
                              })
                    ? 0
                    : 1;

    // The bone award: a bone that bounces and turns among sparkles.
    SkeletonSpec bonePoint;
    bonePoint.folder = "bone_point";
    bonePoint.name = "bone_point";
    bonePoint.frameWidth = 260;
    bonePoint.frameHeight = 200;
    bonePoint.originX = 130;
    // The award is centred on a dialog whose message sits just below the middle (the clock-out
    // result), so the bone hops above the middle and leaves the text readable.
    bonePoint.originY = 0;
    bonePoint.frames = 6;
    bonePoint.fps = 10;
    failures +=
        writeSkeleton(root, bonePoint,
                      [](cairo_t* cr, int i, int n) {
                          const double t = static_cast<double>(i) / n;
                          // Two hops per loop: of the six frames, 0 and 3 have the bone down and
                          // the others have it 18 * 0.866 = 15.6 units up.
                          const double hop = std::fabs(std::sin(2 * kPi * t)) * 18;
                          bone(cr, 130, 110 - hop, 130, -0.25 + 0.25 * std::sin(2 * kPi * t));
                          for (int k = 0; k < 4; ++k) {
                              // The sparkles sit a quarter turn apart and circle once per loop.
                              // The 0.3 offset keeps their sizes, between 8 and 14, from pulsing
                              // in step.
                              const double a = 2 * kPi * (t + k / 4.0);
                              sparkle(cr, 130 + 100 * std::cos(a), 100 + 45 * std::sin(a),
                                      8 + 6 * std::fabs(std::sin(2 * kPi * (t + k * 0.3))));
                          }
                      })
            ? 0
            : 1;
    return failures;
}

}  // namespace actorart
