/*
 * Paints the backdrop for a weather, picks weather and mood for a programme number, and draws the
 * dog with the marks of that mood. drawScenery works from back to front inside a clipped
 * rectangle: sky, clouds, ground, trees, then scattered rain, snow and the like, while indoor
 * scenes go to drawRoom. The SceneMood made by sceneForProgramme is what drawSceneDog reads to
 * choose the tilt, the extras and their strength. Sizes are mostly fractions of the area or of the
 * dog's height, so the same drawing serves small and large pictures.
 */
#include "tools/artgen/scenery.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

// A fixed pseudo-random sequence, so the same manifest always draws the same pictures.
struct Scatter {
    unsigned state;
    explicit Scatter(unsigned seed) : state(seed * 2654435761u + 12345u) {}
    // Uses the upper bits of the state and gives 0 up to, but not including, 1. Each call moves
    // the sequence on, so adding, dropping or reordering a call shifts whatever is placed after
    // it.
    double next() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / static_cast<double>(1u << 24);
    }
};

void verticalGradient(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, x, y, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context took its own reference in cairo_set_source, so this gives up just the local one.
    cairo_pattern_destroy(p);
}

// baseY is the foot of the trunk and s the unit for the rest; the crown reaches about 1.11 s above
// the foot. Leaning shifts the crown and its snow by a quarter of s while the trunk stays upright.
// The crown is painted second to cover the trunk's top.
void drawTree(cairo_t* cr, double cx, double baseY, double s, Rgb leaves, bool snowy, double lean) {
    roundRectPath(cr, cx - 0.07 * s, baseY - 0.5 * s, 0.14 * s, 0.5 * s, 0.04 * s);
    fillAndStroke(cr, palette::brown, palette::darkBrown, std::max(1.5, s * 0.02));
    const double tx = cx + lean * s * 0.25;
    circlePath(cr, tx, baseY - 0.75 * s, 0.36 * s);
    circlePath(cr, tx - 0.22 * s, baseY - 0.55 * s, 0.24 * s);
    circlePath(cr, tx + 0.24 * s, baseY - 0.56 * s, 0.24 * s);
    setColor(cr, leaves);
    cairo_fill(cr);
    if (snowy) {
        ellipsePath(cr, tx, baseY - 1.05 * s, 0.26 * s, 0.1 * s);
        ellipsePath(cr, tx - 0.25 * s, baseY - 0.74 * s, 0.16 * s, 0.07 * s);
        ellipsePath(cr, tx + 0.27 * s, baseY - 0.75 * s, 0.16 * s, 0.07 * s);
        setColor(cr, palette::white);
        cairo_fill(cr);
    }
}

void drawRoom(cairo_t* cr, double x, double y, double w, double h, const SceneryOptions& o) {
    const double ground = y + h * o.horizon;
    verticalGradient(cr, x, y, w, ground - y, palette::cream, palette::cream2);
    for (double sx = x + w * 0.05; sx < x + w; sx += w * 0.1) {
        cairo_rectangle(cr, sx, y, w * 0.035, ground - y);
    }
    setColor(cr, palette::white, 0.35);
    cairo_fill(cr);
    const double s = std::min(w, h) * o.detail;
    // The window shows a night sky in the late scenes.
    // Kept low on the wall: the header covers the top of the picture on every screen.
    const double wx = x + w * 0.12, wy = ground - s * 0.56, ww = s * 0.42, wh = s * 0.36;
    // Hung from the floor line and not from the top: the window's lower edge stays 0.2 s above the
    // floor wherever the horizon lies.
    roundRectPath(cr, wx, wy, ww, wh, s * 0.03);
    fillAndStroke(cr, o.evening ? hex(0x2C3E66) : hex(0xA9DDF5), palette::brown, s * 0.025);
    cairo_move_to(cr, wx + ww / 2, wy);
    cairo_line_to(cr, wx + ww / 2, wy + wh);
    cairo_move_to(cr, wx, wy + wh / 2);
    cairo_line_to(cr, wx + ww, wy + wh / 2);
    setColor(cr, palette::brown);
    cairo_set_line_width(cr, s * 0.02);
    cairo_stroke(cr);
    if (o.evening) {
        circlePath(cr, wx + ww * 0.75, wy + wh * 0.28, s * 0.04);
        setColor(cr, palette::yellow);
        cairo_fill(cr);
    }
    roundRectPath(cr, x + w * 0.62, ground - s * 0.5, s * 0.24, s * 0.18, s * 0.02);
    fillAndStroke(cr, palette::orange, palette::brown, s * 0.02);
    drawIcon(cr, "paw", x + w * 0.62 + s * 0.12, ground - s * 0.41, s * 0.12, palette::white);
    verticalGradient(cr, x, ground, w, y + h - ground, hex(0xD9A066), hex(0xC68A52));
    // The board lines are gathered into one path and stroked once, every 6% of the height from 4%
    // below the floor line.
    for (double py = ground + h * 0.04; py < y + h; py += h * 0.06) {
        cairo_move_to(cr, x, py);
        cairo_line_to(cr, x + w, py);
    }
    setColor(cr, hex(0xB07840), 0.6);
    cairo_set_line_width(cr, std::max(1.0, h * 0.003));
    cairo_stroke(cr);
    ellipsePath(cr, x + w * 0.5, ground + (y + h - ground) * 0.3, w * 0.36,
                (y + h - ground) * 0.12);
    setColor(cr, hex(0xE87B5A), 0.85);
    cairo_fill(cr);
}

}  // namespace

void drawScenery(cairo_t* cr, Weather weather, double x, double y, double w, double h,
                 const SceneryOptions& o) {
    // The clip keeps clouds, trees and particles inside the rectangle. It has to be undone on each
    // way out, which is why the indoor branch restores before its early return.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    if (weather == Weather::Room || weather == Weather::Now) {
        drawRoom(cr, x, y, w, h, o);
        cairo_restore(cr);
        return;
    }
    Rgb skyTop, skyBottom, groundTop, groundBottom;
    switch (weather) {
        case Weather::Rain:
            skyTop = hex(0x7F93A6), skyBottom = hex(0xB9C6D1);
            groundTop = hex(0x6E9A5E), groundBottom = hex(0x557F4A);
            break;
        case Weather::Snow:
            skyTop = hex(0xA9BCD0), skyBottom = hex(0xE1E9F0);
            groundTop = hex(0xF7FAFC), groundBottom = hex(0xDCE6EF);
            break;
        case Weather::Typhoon:
            skyTop = hex(0x4E6470), skyBottom = hex(0x8FA3A8);
            groundTop = hex(0x6F8F5A), groundBottom = hex(0x55703F);
            break;
        case Weather::Hail:
            skyTop = hex(0x5D6277), skyBottom = hex(0x9EA3B5);
            groundTop = hex(0x8A9A7A), groundBottom = hex(0x6D7C5E);
            break;
        default:
            skyTop = hex(0x6EC6F0), skyBottom = hex(0xC9ECFA);
            groundTop = hex(0x8CCB5E), groundBottom = hex(0x6DB04A);
            break;
    }
    // Only the sky colours change in the evening; the ground keeps its daytime shades. Cloud tones
    // mixed from skyTop below turn darker with it.
    if (o.evening) {
        skyTop = mix(skyTop, hex(0x1E2848), 0.6);
        skyBottom = mix(skyBottom, hex(0xE99A6B), 0.45);
    }
    const double ground = y + h * o.horizon;
    const double s = std::min(w, h) * o.detail;
    // The sky reaches 2 past the horizon so that no gap can show there; the ground is painted over
    // the surplus later.
    verticalGradient(cr, x, y, w, ground - y + 2, skyTop, skyBottom);
    // The seed depends on weather and time of day alone, so a scene is the same at each run, while
    // its evening version gets a different layout.
    Scatter scatter(static_cast<unsigned>(weather) * 31 + (o.evening ? 7 : 0));
    if (weather == Weather::Fine) {
        if (o.evening) {
            circlePath(cr, x + w * 0.78, y + (ground - y) * 0.3, s * 0.08);
            setColor(cr, hex(0xFFF3B0));
            cairo_fill(cr);
        } else {
            drawWeatherSymbol(cr, Weather::Fine, x + w * 0.78, y + (ground - y) * 0.25, s * 0.35);
        }
    }
    // Clouds: white on fine days, heavy and grey otherwise.
    const int clouds = weather == Weather::Fine ? 2 : 5;
    // Each cloud takes three numbers in a fixed order: x between 10% and 90% of the width, y
    // between 12% and 57% of the sky, and a width factor between 0.35 and 0.55.
    for (int i = 0; i < clouds; ++i) {
        const double cx = x + w * (0.1 + 0.8 * scatter.next());
        const double cy = y + (ground - y) * (0.12 + 0.45 * scatter.next());
        const Rgb tone = weather == Weather::Fine   ? palette::white
                         : weather == Weather::Snow ? hex(0xF2F5F8)
                                                    : mix(skyTop, hex(0x3A4450), 0.35);
        // The puffs are laid out in a unit space and stretched by the scale. The path keeps its
        // stretched shape after the restore, so it can be filled with the normal coordinates back
        // in force.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, s * (0.35 + 0.2 * scatter.next()), s * 0.3);
        circlePath(cr, -0.25, 0.05, 0.22);
        circlePath(cr, 0.05, -0.08, 0.3);
        circlePath(cr, 0.32, 0.06, 0.2);
        roundRectPath(cr, -0.45, 0.0, 0.95, 0.25, 0.12);
        cairo_restore(cr);
        setColor(cr, tone, 0.95);
        cairo_fill(cr);
    }
    verticalGradient(cr, x, ground, w, y + h - ground, groundTop, groundBottom);
    const bool snowy = weather == Weather::Snow;
    const double lean = weather == Weather::Typhoon ? 1.0 : 0.0;
    const Rgb leaves = snowy ? hex(0x5E8F6A) : hex(0x4E9A45);
    drawTree(cr, x + w * 0.12, ground + s * 0.04, s * 0.45, leaves, snowy, lean);
    drawTree(cr, x + w * 0.9, ground + s * 0.02, s * 0.35, leaves, snowy, lean);
    if (weather == Weather::Fine) {
        for (int i = 0; i < 8; ++i) {
            const double fx = x + w * scatter.next(),
                         fy = ground + (y + h - ground) * scatter.next();
            circlePath(cr, fx, fy, s * 0.012);
            setColor(cr, i % 2 ? palette::yellow : palette::white);
            cairo_fill(cr);
        }
    }
    // A light layer of the weather in the still picture; the moving part comes from the
    // animations drawn over it.
    const int particles = static_cast<int>(60 * o.detail * (w * h) / (640.0 * 1400.0)) + 12;
    // The count grows with area and detail from a floor of 12: a 640 by 1400 picture at detail 1
    // gets 72, a 100 by 100 one just 12. Fine weather runs the loop too but draws nothing.
    for (int i = 0; i < particles; ++i) {
        const double px = x + w * scatter.next(), py = y + h * scatter.next();
        switch (weather) {
            case Weather::Rain:
                cairo_move_to(cr, px, py);
                cairo_line_to(cr, px - s * 0.015, py + s * 0.06);
                setColor(cr, hex(0xE8F2FA), 0.7);
                cairo_set_line_width(cr, std::max(1.0, s * 0.006));
                cairo_stroke(cr);
                break;
            case Weather::Snow:
                // A flake takes a third number for its radius, so snow moves through the sequence
                // faster than the other weathers do.
                circlePath(cr, px, py, std::max(1.2, s * (0.006 + 0.008 * scatter.next())));
                setColor(cr, palette::white, 0.9);
                cairo_fill(cr);
                break;
            case Weather::Typhoon:
                cairo_move_to(cr, px, py);
                cairo_line_to(cr, px + s * 0.12, py + s * 0.02);
                setColor(cr, palette::white, 0.35);
                cairo_set_line_width(cr, std::max(1.0, s * 0.006));
                cairo_stroke(cr);
                break;
            case Weather::Hail:
                circlePath(cr, px, py, std::max(1.5, s * 0.01));
                fillAndStroke(cr, palette::white, hex(0x7D8798), std::max(0.8, s * 0.003));
                break;
            default:
                break;
        }
    }
    if (weather == Weather::Rain) {
        for (int i = 0; i < 3; ++i) {
            ellipsePath(cr, x + w * (0.2 + 0.3 * i),
                        ground + (y + h - ground) * (0.3 + 0.2 * (i % 2)), s * 0.12, s * 0.025);
            setColor(cr, hex(0x9CC4DE), 0.8);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

// Up to 3 the scene is one of the quiet ones, with the default weather. After that come three runs
// of five over the same weathers: 4 to 8 plain, 9 to 13 late, 14 to 18 late and rare. Programme 11
// gives w = 3, which is Snow and Buried, late.
SceneMood sceneForProgramme(int programme) {
    SceneMood scene;
    if (programme <= 3) {
        scene.mood = programme == 2 ? Mood::Happy : programme == 3 ? Mood::Lonely : Mood::Calm;
        return scene;
    }
    int w = programme - 3;
    if (programme >= 14) {
        w = programme - 13;
        scene.rare = true;
        scene.late = true;
    } else if (programme >= 9) {
        w = programme - 8;
        scene.late = true;
    }
    static const Weather weathers[] = {Weather::Fine, Weather::Rain, Weather::Snow,
                                       Weather::Typhoon, Weather::Hail};
    static const Mood moods[] = {Mood::Tired, Mood::Soaked, Mood::Buried, Mood::Blown, Mood::Hurt};
    // Both tables are read with the same index, so their orders must match. Clamping keeps the
    // index inside them: a programme above 18 ends up as the rare Hail scene.
    scene.weather = weathers[std::clamp(w, 1, 5) - 1];
    scene.mood = moods[std::clamp(w, 1, 5) - 1];
    return scene;
}

void drawSceneDog(cairo_t* cr, double cx, double baseY, double height, Look look,
                  const SceneMood& scene) {
    const double s = height;
    if (scene.rare) {
        // Stars go round the dog in eighths of a turn, alternately 0.62 and 0.7 of its height
        // away, on a ring flattened to 80%. They come first so that the dog covers any overlap.
        for (int i = 0; i < 8; ++i) {
            const double a = i * kPi / 4 + 0.2;
            const double r = s * (0.62 + 0.08 * (i % 2));
            const double sx = cx + std::cos(a) * r, sy = baseY - s * 0.5 + std::sin(a) * r * 0.8;
            cairo_save(cr);
            cairo_translate(cr, sx, sy);
            cairo_move_to(cr, 0, -s * 0.07);
            for (int k = 1; k < 8; ++k) {
                const double rr = (k % 2) ? s * 0.025 : s * 0.07;
                cairo_line_to(cr, std::sin(k * kPi / 4) * rr, -std::cos(k * kPi / 4) * rr);
            }
            cairo_close_path(cr);
            cairo_restore(cr);
            setColor(cr, palette::gold);
            cairo_fill(cr);
        }
    }
    cairo_save(cr);
    if (scene.mood == Mood::Blown) {
        // Moving to a point 0.4 s above the feet, turning and moving back tilts the dog about that
        // point instead of the canvas corner. The angles are about 14 degrees, or 29 in a late
        // scene.
        cairo_translate(cr, cx, baseY - s * 0.4);
        cairo_rotate(cr, scene.late ? 0.5 : 0.25);
        cairo_translate(cr, -cx, -(baseY - s * 0.4));
        if (scene.late) {
            // This shift is applied inside the turned frame, so right and up are meant along the
            // dog's own tilted axes.
            cairo_translate(cr, s * 0.1, -s * 0.25);
        }
    }
    drawDog(cr, cx, baseY, s, look, scene.mood);
    // Restored before the extras, so the snow mound, wind lines and other marks stay level while
    // the dog alone is tilted.
    cairo_restore(cr);
    switch (scene.mood) {
        case Mood::Buried: {
            // Depth places the curve's control points, and such a curve climbs only three quarters
            // of the way to them. The mound therefore hides about 0.41 of the dog's height in a
            // late scene and 0.22 otherwise. It is drawn after the dog to cover its feet.
            const double depth = scene.late ? 0.55 : 0.3;
            cairo_move_to(cr, cx - s * 0.55, baseY + 2);
            cairo_curve_to(cr, cx - s * 0.5, baseY - s * depth, cx + s * 0.5, baseY - s * depth,
                           cx + s * 0.55, baseY + 2);
            cairo_close_path(cr);
            fillAndStroke(cr, palette::white, hex(0xB8C8D8), std::max(1.5, s * 0.015));
            break;
        }
        case Mood::Soaked:
            // The six late drops are spread evenly from 0.4 s left of the dog's middle to 0.4 s
            // right of it; the earlier scene uses the first three of those places.
            for (int i = 0; i < (scene.late ? 6 : 3); ++i) {
                const double dx = cx + (i - 2.5) * s * 0.16,
                             dy = baseY - s * (0.95 + 0.06 * (i % 2));
                cairo_move_to(cr, dx, dy);
                cairo_curve_to(cr, dx + s * 0.03, dy + s * 0.04, dx + s * 0.03, dy + s * 0.07, dx,
                               dy + s * 0.07);
                cairo_curve_to(cr, dx - s * 0.03, dy + s * 0.07, dx - s * 0.03, dy + s * 0.04, dx,
                               dy);
                setColor(cr, hex(0x3D9BE9));
                cairo_fill(cr);
            }
            break;
        case Mood::Hurt:
            for (int i = 0; i < (scene.late ? 5 : 3); ++i) {
                circlePath(cr, cx + (i - 2) * s * 0.18, baseY - s * (1.05 + 0.08 * (i % 2)),
                           s * 0.04);
                fillAndStroke(cr, palette::white, hex(0x5E6B78), std::max(1.0, s * 0.01));
            }
            break;
        case Mood::Blown:
            for (int i = 0; i < 3; ++i) {
                cairo_move_to(cr, cx - s * 0.75, baseY - s * (0.3 + 0.22 * i));
                cairo_line_to(cr, cx - s * 0.45, baseY - s * (0.3 + 0.22 * i));
            }
            setColor(cr, palette::white, 0.9);
            cairo_set_line_width(cr, std::max(1.5, s * 0.025));
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
            break;
        case Mood::Tired: {
            TextStyle z;
            z.px = s * 0.16;
            z.colour = palette::white;
            z.outline = std::max(1.0, s * 0.012);
            z.outlineColour = palette::darkBrown;
            z.family = "Liberation Sans";
            drawText(cr, scene.late ? "Zzz" : "z", cx + s * 0.45, baseY - s * 1.05, s, s, z);
            break;
        }
        // Moods without a case, such as Calm or Happy, add nothing around the dog; drawDog has
        // already been given the mood.
        default:
            break;
    }
}

}  // namespace artgen
