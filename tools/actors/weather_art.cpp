#include "weather_art.h"

#include <sstream>

#include "art_writer.h"
#include "dog.h"
#include "props.h"

namespace actorart {

namespace {

// Backdrops are taller than any phone's visible area and centred on it, so their middle band is
// what a 16:9 screen shows; `screenRow` maps a height fraction of that screen to a picture row.
constexpr int kBackWidth = 640, kBackHeight = 1400;
constexpr double kScreenHeight = 1138;
double screenRow(double fraction) {
    return kBackHeight / 2.0 + (0.5 - fraction) * kScreenHeight;
}
// Where the ground begins: a little above the band the dog walks in (0.35 to 0.45 of the height).
const double kHorizon = screenRow(0.52);

void gradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, 0, y0, kBackWidth, y1 - y0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void hills(cairo_t* cr, Rgb far, Rgb near) {
    cairo_move_to(cr, 0, kHorizon - 40);
    cairo_curve_to(cr, 140, kHorizon - 130, 260, kHorizon - 60, 360, kHorizon - 90);
    cairo_curve_to(cr, 460, kHorizon - 130, 560, kHorizon - 80, 640, kHorizon - 110);
    cairo_line_to(cr, 640, kHorizon + 10);
    cairo_line_to(cr, 0, kHorizon + 10);
    cairo_close_path(cr);
    fillOutline(cr, far, 4);
    cairo_move_to(cr, 0, kHorizon - 10);
    cairo_curve_to(cr, 200, kHorizon - 60, 420, kHorizon + 10, 640, kHorizon - 40);
    cairo_line_to(cr, 640, kHorizon + 20);
    cairo_line_to(cr, 0, kHorizon + 20);
    cairo_close_path(cr);
    fillOutline(cr, near, 4);
}

void ground(cairo_t* cr, Rgb top, Rgb bottom) {
    gradient(cr, kHorizon, kBackHeight, top, bottom);
    cairo_move_to(cr, 0, kHorizon);
    cairo_line_to(cr, kBackWidth, kHorizon);
    strokeLine(cr, kOutline, 4, 0.6);
}

void house(cairo_t* cr, double x, double y, double s, Rgb roof, bool snowy) {
    cairo_rectangle(cr, x - 50 * s, y - 70 * s, 100 * s, 70 * s);
    fillOutline(cr, {0.98, 0.93, 0.82}, 4);
    cairo_move_to(cr, x - 64 * s, y - 66 * s);
    cairo_line_to(cr, x, y - 120 * s);
    cairo_line_to(cr, x + 64 * s, y - 66 * s);
    cairo_close_path(cr);
    fillOutline(cr, snowy ? Rgb{0.97, 0.98, 1.0} : roof, 4);
    cairo_rectangle(cr, x - 34 * s, y - 52 * s, 26 * s, 24 * s);
    fillOutline(cr, {1.0, 0.88, 0.45}, 3);
    cairo_rectangle(cr, x + 10 * s, y - 44 * s, 24 * s, 44 * s);
    fillOutline(cr, {0.6, 0.4, 0.25}, 3);
}

void tree(cairo_t* cr, double x, double y, double s, Rgb leaves, double bend, bool snowy) {
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x, y - 40 * s, x + bend * 0.5, y - 60 * s, x + bend, y - 80 * s);
    strokeLine(cr, kOutline, 16 * s);
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x, y - 40 * s, x + bend * 0.5, y - 60 * s, x + bend, y - 80 * s);
    strokeLine(cr, {0.55, 0.36, 0.2}, 10 * s);
    ellipsePath(cr, x + bend * 1.2, y - 110 * s, 44 * s + std::fabs(bend) * 0.2, 40 * s);
    fillOutline(cr, leaves, 4);
    if (snowy) {
        ellipsePath(cr, x + bend * 1.2, y - 132 * s, 36 * s, 16 * s);
        setColor(cr, kWhite);
        cairo_fill(cr);
    }
}

void backRoom(cairo_t* cr) {
    gradient(cr, 0, kHorizon, {0.99, 0.95, 0.86}, {0.97, 0.9, 0.78});
    for (int x = 0; x < kBackWidth; x += 48) {
        cairo_rectangle(cr, x, 0, 20, kHorizon);
        setColor(cr, {0.96, 0.88, 0.74}, 0.6);
        cairo_fill(cr);
    }
    // A window with curtains, a picture of a bone and a plant.
    const double wy = kHorizon - 420;
    roundRectPath(cr, 180, wy, 280, 220, 10);
    fillOutline(cr, {0.62, 0.84, 0.98}, 6);
    cloud(cr, 280, wy + 80, 0.6, kWhite);
    cairo_move_to(cr, 320, wy);
    cairo_line_to(cr, 320, wy + 220);
    cairo_move_to(cr, 180, wy + 110);
    cairo_line_to(cr, 460, wy + 110);
    strokeLine(cr, kOutline, 6);
    for (int side = 0; side < 2; ++side) {
        const double x = side ? 440 : 150;
        cairo_move_to(cr, x, wy - 20);
        cairo_curve_to(cr, x + 40, wy + 60, x - 10, wy + 160, x + 20, wy + 250);
        cairo_line_to(cr, x + 50, wy + 250);
        cairo_line_to(cr, x + 50, wy - 20);
        cairo_close_path(cr);
        fillOutline(cr, {0.98, 0.6, 0.45}, 4);
    }
    roundRectPath(cr, 40, wy + 20, 90, 70, 6);
    fillOutline(cr, {0.98, 0.97, 0.92}, 5);
    bone(cr, 85, wy + 55, 60, -0.3);
    // Skirting board and a wooden floor with a round rug.
    ground(cr, {0.82, 0.6, 0.38}, {0.7, 0.48, 0.28});
    for (int i = 1; i < 12; ++i) {
        const double y = kHorizon + i * i * 6.0;
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, kBackWidth, y);
        strokeLine(cr, {0.6, 0.4, 0.22}, 2.5, 0.6);
    }
    cairo_rectangle(cr, 0, kHorizon - 22, kBackWidth, 22);
    fillOutline(cr, {0.95, 0.95, 0.95}, 4);
    ellipsePath(cr, 320, screenRow(0.38), 260, 70);
    fillOutline(cr, {0.98, 0.82, 0.5}, 5);
    ellipsePath(cr, 320, screenRow(0.38), 200, 50);
    setColor(cr, {0.98, 0.72, 0.4});
    cairo_fill(cr);
    // A plant in the corner.
    roundRectPath(cr, 530, kHorizon - 80, 60, 70, 8);
    fillOutline(cr, {0.9, 0.45, 0.3}, 4);
    for (int k = 0; k < 3; ++k) {
        ellipsePath(cr, 540 + k * 20, kHorizon - 120 - (k % 2) * 20, 18, 34);
        fillOutline(cr, {0.4, 0.72, 0.35}, 3);
    }
}

void backFine(cairo_t* cr) {
    gradient(cr, 0, kHorizon, {0.45, 0.75, 0.98}, {0.8, 0.93, 1.0});
    const double sy = screenRow(0.86);
    for (int k = 0; k < 12; ++k) {
        const double a = k * kPi / 6;
        cairo_move_to(cr, 500 + 70 * std::cos(a), sy + 70 * std::sin(a));
        cairo_line_to(cr, 500 + 96 * std::cos(a), sy + 96 * std::sin(a));
    }
    strokeLine(cr, {1.0, 0.8, 0.2}, 8);
    cairo_arc(cr, 500, sy, 56, 0, 2 * kPi);
    fillOutline(cr, {1.0, 0.86, 0.3}, 5, {0.9, 0.6, 0.1});
    cloud(cr, 150, screenRow(0.8), 1.0, kWhite);
    cloud(cr, 330, screenRow(0.7), 0.7, kWhite);
    hills(cr, {0.55, 0.8, 0.45}, {0.45, 0.75, 0.38});
    house(cr, 520, kHorizon, 0.9, {0.9, 0.35, 0.3}, false);
    tree(cr, 90, kHorizon, 0.9, {0.35, 0.7, 0.3}, 0, false);
    ground(cr, {0.55, 0.82, 0.42}, {0.42, 0.7, 0.32});
    for (int k = 0; k < 40; ++k) {
        const double x = hash01(31, k) * kBackWidth, y = kHorizon + 20 + hash01(32, k) * 700;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + 4, y - 10);
        cairo_move_to(cr, x + 6, y);
        cairo_line_to(cr, x + 10, y - 12);
        strokeLine(cr, {0.3, 0.6, 0.25}, 3);
    }
    for (int k = 0; k < 8; ++k) {
        const double x = hash01(33, k) * kBackWidth, y = kHorizon + 60 + hash01(34, k) * 600;
        for (int petal = 0; petal < 5; ++petal) {
            const double a = petal * 2 * kPi / 5;
            cairo_arc(cr, x + 7 * std::cos(a), y + 7 * std::sin(a), 5, 0, 2 * kPi);
            setColor(cr, k % 2 ? Rgb{1, 1, 1} : Rgb{1.0, 0.7, 0.8});
            cairo_fill(cr);
        }
        cairo_arc(cr, x, y, 4, 0, 2 * kPi);
        setColor(cr, {1.0, 0.85, 0.3});
        cairo_fill(cr);
    }
}

void backRain(cairo_t* cr) {
    gradient(cr, 0, kHorizon, {0.45, 0.5, 0.58}, {0.7, 0.74, 0.8});
    cloud(cr, 140, screenRow(0.84), 1.6, {0.55, 0.58, 0.65});
    cloud(cr, 470, screenRow(0.8), 1.4, {0.5, 0.53, 0.6});
    hills(cr, {0.45, 0.58, 0.5}, {0.4, 0.52, 0.45});
    house(cr, 520, kHorizon, 0.9, {0.55, 0.4, 0.4}, false);
    tree(cr, 90, kHorizon, 0.9, {0.3, 0.5, 0.35}, 0, false);
    ground(cr, {0.42, 0.52, 0.45}, {0.32, 0.4, 0.36});
    for (int k = 0; k < 6; ++k)
        puddle(cr, hash01(35, k) * 560 + 40, kHorizon + 80 + hash01(36, k) * 600,
               40 + 30 * hash01(37, k), 10 + 5 * hash01(38, k));
}

void backSnow(cairo_t* cr) {
    gradient(cr, 0, kHorizon, {0.7, 0.76, 0.86}, {0.88, 0.9, 0.95});
    cloud(cr, 180, screenRow(0.84), 1.3, {0.9, 0.92, 0.96});
    hills(cr, {0.92, 0.94, 0.98}, {0.96, 0.97, 1.0});
    house(cr, 520, kHorizon, 0.9, {0.6, 0.4, 0.4}, true);
    tree(cr, 90, kHorizon, 0.9, {0.3, 0.5, 0.4}, 0, true);
    ground(cr, {0.97, 0.98, 1.0}, {0.86, 0.9, 0.97});
    for (int k = 0; k < 10; ++k)
        ellipsePath(cr, hash01(39, k) * kBackWidth, kHorizon + 60 + hash01(40, k) * 700, 60, 10);
    setColor(cr, {0.78, 0.84, 0.94}, 0.5);
    cairo_fill(cr);
}

void backTyphoon(cairo_t* cr) {
    gradient(cr, 0, kHorizon, {0.22, 0.3, 0.32}, {0.45, 0.52, 0.52});
    for (int k = 0; k < 3; ++k) {
        cairo_arc(cr, 320, screenRow(0.85), 80 + 70 * k, kPi * (0.9 + 0.1 * k),
                  kPi * (1.9 + 0.1 * k));
        strokeLine(cr, {0.55, 0.6, 0.62}, 14, 0.6);
    }
    cloud(cr, 120, screenRow(0.78), 1.4, {0.35, 0.4, 0.42});
    cloud(cr, 500, screenRow(0.82), 1.6, {0.32, 0.37, 0.4});
    hills(cr, {0.3, 0.42, 0.36}, {0.27, 0.38, 0.32});
    house(cr, 520, kHorizon, 0.9, {0.45, 0.35, 0.35}, false);
    tree(cr, 90, kHorizon, 0.9, {0.25, 0.45, 0.3}, 50, false);
    ground(cr, {0.3, 0.4, 0.34}, {0.22, 0.3, 0.26});
    for (int k = 0; k < 6; ++k)
        puddle(cr, hash01(41, k) * 560 + 40, kHorizon + 80 + hash01(42, k) * 600, 50, 12);
}

void backHail(cairo_t* cr) {
    gradient(cr, 0, kHorizon, {0.36, 0.34, 0.46}, {0.62, 0.6, 0.7});
    cloud(cr, 160, screenRow(0.83), 1.5, {0.45, 0.43, 0.55});
    cloud(cr, 480, screenRow(0.8), 1.3, {0.42, 0.4, 0.52});
    hills(cr, {0.45, 0.52, 0.5}, {0.4, 0.47, 0.45});
    house(cr, 520, kHorizon, 0.9, {0.5, 0.38, 0.45}, false);
    tree(cr, 90, kHorizon, 0.9, {0.3, 0.45, 0.38}, 0, false);
    ground(cr, {0.48, 0.55, 0.5}, {0.36, 0.42, 0.38});
    for (int k = 0; k < 60; ++k)
        hailStone(cr, hash01(43, k) * kBackWidth, kHorizon + 20 + hash01(44, k) * 700,
                  4 + 4 * hash01(45, k));
}

// Weather skeletons cover the visible area of a 16:9 screen, drawn at half resolution.
constexpr double kSkelW = 640, kSkelH = 1138;
const double kSkelHorizon = kSkelH * (1 - 0.52);

struct Field {
    unsigned seed;
    int count;
    double tile;  // the pattern repeats every `tile` units down, so a loop is seamless
};

// Particles of a falling field at frame i of n: each moves one tile per loop.
template <typename Draw>
void fallingField(const Field& f, int i, int n, double dx, Draw&& draw) {
    for (double top = -f.tile; top < kSkelH + f.tile; top += f.tile)
        for (int k = 0; k < f.count; ++k) {
            const double x = hash01(f.seed, k) * kSkelW + dx * i / n;
            const double y =
                top + std::fmod(hash01(f.seed + 1, k) * f.tile + f.tile * i / n, f.tile);
            draw(std::fmod(x + kSkelW, kSkelW), y, hash01(f.seed + 2, k));
        }
}

int writeWeatherSkeleton(const std::string& root, const std::string& kind, const std::string& name,
                         int frames, double fps,
                         const std::function<void(cairo_t*, int, int)>& draw) {
    SkeletonSpec spec;
    spec.folder = "bg_anim/" + kind + "/" + name;
    spec.name = name;
    spec.frameWidth = static_cast<int>(kSkelW / 2);
    spec.frameHeight = static_cast<int>(kSkelH / 2);
    spec.unitsPerPixel = 2;
    spec.originX = kSkelW / 2;
    spec.originY = kSkelH / 2;
    spec.frames = frames;
    spec.fps = fps;
    return writeSkeleton(root, spec,
                         [&](cairo_t* cr, int i, int n) {
                             cairo_scale(cr, 0.5, 0.5);
                             draw(cr, i, n);
                         })
               ? 0
               : 1;
}

void splashes(cairo_t* cr, int i, int n, unsigned seed, Rgb color) {
    for (int k = 0; k < 18; ++k) {
        const double x = hash01(seed, k) * kSkelW;
        const double y = kSkelHorizon + 30 + hash01(seed + 1, k) * (kSkelH - kSkelHorizon - 40);
        const double phase = std::fmod(hash01(seed + 2, k) + static_cast<double>(i) / n, 1.0);
        ellipsePath(cr, x, y, 6 + 22 * phase, 2 + 6 * phase);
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
                const double hop = 40 * std::sin(kPi * phase);
                hailStone(cr, x + 20 * phase, y0 - hop, 7);
            }
        });
    return failures;
}

int writePictures(const std::string& root) {
    int failures = 0;
    const struct {
        const char* name;
        void (*draw)(cairo_t*);
    } backs[] = {
        {"bg_anim/bg_room.jpg", backRoom},
        {"bg_anim/bg_fine.jpg", backFine},
        {"bg_anim/rain/rain_bg.jpg", backRain},
        {"bg_anim/snow/snow_bg.jpg", backSnow},
        {"bg_anim/typhoon/typhoon_bg.jpg", backTyphoon},
        {"bg_anim/hail/hail_bg.jpg", backHail},
    };
    for (const auto& b : backs)
        failures += writePicture(root, b.name, kBackWidth, kBackHeight, b.draw) ? 0 : 1;
    return failures;
}

// Overlays: a stage as tall as the backdrops, and particle pictures beside each file.
std::string overlayJson(const std::string& layers) {
    return "{\"stage\": {\"width\": 640, \"height\": 1400},\n \"layers\": [\n" + layers + "\n]}\n";
}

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
    return writePictures(root) + writeWeatherSkeletons(root) + writeOverlays(root);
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
                                      const double x = 330 - k * 40 - 40 * t;
                                      const double alpha = k < 3 ? 0.25 + 0.2 * k : 0.25 * (1 - t);
                                      ellipsePath(cr, x, 214 + (k % 2) * 10, 8, 6);
                                      setColor(cr, kFurDark, alpha);
                                      cairo_fill(cr);
                                  }
                                  DogPose p;
                                  p.x = 150;
                                  p.y = 196;
                                  p.size = 0.85;
                                  p.legs = Legs::Walk;
                                  p.legPhase = t * 2;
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
    bonePoint.originY = 100;
    bonePoint.frames = 6;
    bonePoint.fps = 10;
    failures +=
        writeSkeleton(root, bonePoint,
                      [](cairo_t* cr, int i, int n) {
                          const double t = static_cast<double>(i) / n;
                          const double hop = std::fabs(std::sin(2 * kPi * t)) * 18;
                          bone(cr, 130, 110 - hop, 130, -0.25 + 0.25 * std::sin(2 * kPi * t));
                          for (int k = 0; k < 4; ++k) {
                              const double a = 2 * kPi * (t + k / 4.0);
                              sparkle(cr, 130 + 100 * std::cos(a), 100 + 60 * std::sin(a),
                                      8 + 6 * std::fabs(std::sin(2 * kPi * (t + k * 0.3))));
                          }
                      })
            ? 0
            : 1;
    return failures;
}

}  // namespace actorart
