/*
 * Draws the dog, the weather symbols and the small icons as cairo paths, with measures taken as
 * fractions of one size argument so that the pictures scale. lookFromName and weatherFromName turn
 * text into the enums that steer the drawing. drawDog paints from back to front and hands the head
 * to drawDogFace, which adds eyes, mouth and headwear in turn; drawWeatherSymbol combines cloud,
 * sun and drops and borrows one picture from drawIcon. They share the caller's cairo context,
 * where y grows downwards, and many helpers leave their colour, line width and cap set on it.
 */
#include "tools/artgen/figures.h"

#include <cmath>
#include <map>

namespace artgen {

namespace {

// Consumes the path but leaves the colour, width and round cap set on the context. The caps add
// half the width beyond each end.
void strokeLine(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Rgb c) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// The angle is in radians. Path points are transformed as they are added, so restoring the matrix
// keeps the tilted shape while a later stroke has an even width.
void rotatedEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, double angle) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    ellipsePath(cr, 0, 0, rx, ry);
    cairo_restore(cr);
}

// Three overlapping circles on a rounded bar. The shape runs from 0.42 s left of cx to 0.45 s
// right of it, and from 0.36 s above cy to 0.22 s below.
void cloudPath(cairo_t* cr, double cx, double cy, double s) {
    circlePath(cr, cx - 0.22 * s, cy + 0.02 * s, 0.2 * s);
    circlePath(cr, cx + 0.05 * s, cy - 0.1 * s, 0.26 * s);
    circlePath(cr, cx + 0.28 * s, cy + 0.05 * s, 0.17 * s);
    roundRectPath(cr, cx - 0.42 * s, cy + 0.0 * s, 0.87 * s, 0.22 * s, 0.11 * s);
}

void drawCloud(cairo_t* cr, double cx, double cy, double s, Rgb fill) {
    const double line = std::max(2.0, s * 0.05);
    // The outline goes down first at double width; the fill then hides its inner half and the
    // seams where the parts overlap. For s = 100 the stroke is 10 wide and 5 stay visible.
    // Stroking uses up the path, so it is built twice.
    cloudPath(cr, cx, cy, s);
    setColor(cr, darker(fill, 0.45));
    cairo_set_line_width(cr, line * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cloudPath(cr, cx, cy, s);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    setColor(cr, fill);
    cairo_fill(cr);
}

void drawSun(cairo_t* cr, double cx, double cy, double s) {
    // Eight rays, 45 degrees apart. With s = 100 a ray and its caps run from 26.5 to 49.5 from the
    // centre, and the disc with its outline ends at 26, which leaves a thin gap.
    for (int i = 0; i < 8; ++i) {
        const double a = i * kPi / 4;
        strokeLine(cr, cx + std::cos(a) * s * 0.3, cy + std::sin(a) * s * 0.3,
                   cx + std::cos(a) * s * 0.46, cy + std::sin(a) * s * 0.46, s * 0.07,
                   palette::orange);
    }
    circlePath(cr, cx, cy, s * 0.24);
    fillAndStroke(cr, palette::yellow, palette::orange, std::max(2.0, s * 0.04));
}

// Two mirrored curves meet in a tip 0.6 s above cy and a round bottom 0.5 s below it, so the drop
// is 1.1 s tall.
void drawDrop(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    cairo_move_to(cr, cx, cy - s * 0.6);
    cairo_curve_to(cr, cx + s * 0.5, cy, cx + s * 0.45, cy + s * 0.5, cx, cy + s * 0.5);
    cairo_curve_to(cr, cx - s * 0.45, cy + s * 0.5, cx - s * 0.5, cy, cx, cy - s * 0.6);
    cairo_close_path(cr);
    fillAndStroke(cr, c, darker(c, 0.3), std::max(1.0, s * 0.08));
}

// Three lines through the centre at 30, 90 and 150 degrees make six arms. Here s is the length of
// one arm, not the whole width.
void drawFlake(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    for (int i = 0; i < 3; ++i) {
        const double a = i * kPi / 3 + kPi / 6;
        strokeLine(cr, cx - std::cos(a) * s, cy - std::sin(a) * s, cx + std::cos(a) * s,
                   cy + std::sin(a) * s, std::max(1.5, s * 0.28), c);
    }
}

void drawSpiral(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    cairo_new_path(cr);
    // 120 short segments of 7.8 degrees make 2.6 turns, while the radius grows evenly from 0.05 s
    // to 0.47 s.
    for (int i = 0; i <= 120; ++i) {
        const double t = i / 120.0;
        const double a = t * 5.2 * kPi;
        const double r = s * (0.05 + 0.42 * t);
        const double x = cx + std::cos(a) * r, y = cy + std::sin(a) * r;
        if (i == 0) {
            cairo_move_to(cr, x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    setColor(cr, c);
    cairo_set_line_width(cr, s * 0.09);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// Places both eyes 0.36 r from the centre line and 0.1 r above cy. drawHeadwear puts its dark
// lenses and white brows at the same horizontal offset, so these must move together.
void drawEyes(cairo_t* cr, double cx, double cy, double r, Mood mood, bool lashes) {
    const double ex = 0.36 * r, ey = -0.1 * r, w = std::max(1.5, r * 0.07);
    for (int side = -1; side <= 1; side += 2) {
        const double x = cx + side * ex, y = cy + ey;
        switch (mood) {
            case Mood::Happy:
                cairo_new_path(cr);
                // With y downwards, angles between pi and 2 pi lie above the centre, so this is an
                // eye closed in an arch.
                cairo_arc(cr, x, y + 0.04 * r, 0.1 * r, kPi * 1.1, kPi * 1.9);
                setColor(cr, palette::black);
                cairo_set_line_width(cr, w);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_stroke(cr);
                break;
            case Mood::Tired:
            case Mood::Buried:
                strokeLine(cr, x - 0.1 * r, y + 0.02 * r, x + 0.1 * r, y + 0.02 * r, w,
                           palette::black);
                break;
            case Mood::Hurt:
            case Mood::Blown:
                // Two strokes form a chevron whose tip points away from the nose on either side.
                strokeLine(cr, x - side * 0.1 * r, y - 0.08 * r, x + side * 0.08 * r, y, w,
                           palette::black);
                strokeLine(cr, x + side * 0.08 * r, y, x - side * 0.1 * r, y + 0.08 * r, w,
                           palette::black);
                break;
            // The remaining moods get an open eye. At r = 100 the pupil has radius 10 and the
            // highlight reaches 5 + 3.5 = 8.5 from its centre, so it stays inside.
            default:
                circlePath(cr, x, y, 0.1 * r);
                setColor(cr, palette::black);
                cairo_fill(cr);
                circlePath(cr, x + 0.03 * r, y - 0.04 * r, 0.035 * r);
                setColor(cr, palette::white);
                cairo_fill(cr);
                break;
        }
        if (lashes) {
            strokeLine(cr, x + side * 0.08 * r, y - 0.08 * r, x + side * 0.16 * r, y - 0.15 * r,
                       w * 0.8, palette::black);
        }
    }
    // These two moods have the open eyes from the default case; a single tear under the right eye
    // sets them apart.
    if (mood == Mood::Lonely || mood == Mood::Soaked) {
        drawDrop(cr, cx + ex + 0.05 * r, cy + 0.12 * r, 0.1 * r, hex(0x7CC7F2));
    }
}

void drawMouth(cairo_t* cr, double cx, double cy, double r, Mood mood) {
    const double w = std::max(1.5, r * 0.06);
    const double y = cy + 0.32 * r;
    setColor(cr, palette::black);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (mood == Mood::Happy) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 0.2 * r, y);
        cairo_curve_to(cr, cx - 0.15 * r, y + 0.3 * r, cx + 0.15 * r, y + 0.3 * r, cx + 0.2 * r, y);
        cairo_close_path(cr);
        fillAndStroke(cr, hex(0xC0392B), palette::black, w);
        // The curve is deepest at three quarters of its control depth, 0.225 r below y, and the
        // tongue ends at 0.22 r, just inside.
        ellipsePath(cr, cx, y + 0.16 * r, 0.09 * r, 0.06 * r);
        setColor(cr, palette::pink);
        cairo_fill(cr);
        return;
    }
    if (mood == Mood::Lonely || mood == Mood::Tired || mood == Mood::Hurt) {
        cairo_new_path(cr);
        // The upper part of a circle, which reads as a mouth turned down.
        cairo_arc(cr, cx, y + 0.14 * r, 0.12 * r, kPi * 1.15, kPi * 1.85);
        cairo_stroke(cr);
        return;
    }
    // Other moods get two small lower arcs side by side. cairo_arc would draw a line from any
    // current point, so each starts on a new path.
    cairo_new_path(cr);
    cairo_arc(cr, cx - 0.09 * r, y - 0.02 * r, 0.09 * r, 0.1 * kPi, 0.9 * kPi);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx + 0.09 * r, y - 0.02 * r, 0.09 * r, 0.1 * kPi, 0.9 * kPi);
    cairo_stroke(cr);
}

constexpr Rgb kBlonde = hex(0xFCDB78);
constexpr Rgb kSilver = hex(0xE6E6EC);
constexpr Rgb kHoodie = hex(0x2B3352);
constexpr Rgb kLeopard = hex(0xF7C252);
constexpr Rgb kLeopardSpot = hex(0x66401A);
constexpr Rgb kPerm = hex(0xA370CC);
constexpr Rgb kCap = hex(0x2A5CCC);

// The long ears are the look's hair: dyed blonde for the gal, gone white for the god.
Rgb earColour(Look look) {
    switch (look) {
        case Look::Gyaru:
            return kBlonde;
        case Look::God:
            return kSilver;
        default:
            return palette::dogDark;
    }
}

// `fill` over the top of the head down to a wavy edge at cy + edge * r, kept inside the head.
void headTop(cairo_t* cr, double cx, double cy, double r, double edge, Rgb fill) {
    const double line = std::max(1.5, r * 0.07);
    // The clip lets the shape be drawn larger than the head, with its sides and top cut off along
    // the circle.
    cairo_save(cr);
    circlePath(cr, cx, cy, r);
    cairo_clip(cr);
    cairo_move_to(cr, cx - 1.1 * r, cy - 1.1 * r);
    cairo_line_to(cr, cx + 1.1 * r, cy - 1.1 * r);
    cairo_line_to(cr, cx + 1.1 * r, cy + edge * r);
    // Five scallops of 0.44 r run from right to left and cover the 2.2 r between the two sides
    // exactly. Their control points lie 0.2 r below the edge, so each dips 0.15 r.
    for (int i = 0; i < 5; ++i) {
        const double x0 = cx + 1.1 * r - i * 0.44 * r, x1 = x0 - 0.44 * r;
        cairo_curve_to(cr, x0 - 0.1 * r, cy + (edge + 0.2) * r, x1 + 0.1 * r, cy + (edge + 0.2) * r,
                       x1, cy + edge * r);
    }
    cairo_close_path(cr);
    fillAndStroke(cr, fill, palette::darkBrown, line);
    cairo_restore(cr);
    // The fill covered the inner half of the head's outline, so it is drawn again once the clip is
    // gone.
    circlePath(cr, cx, cy, r);
    setColor(cr, palette::darkBrown);
    cairo_set_line_width(cr, std::max(1.5, r * 0.08));
    cairo_stroke(cr);
}

void drawHeadwear(cairo_t* cr, double cx, double cy, double r, Look look) {
    const double line = std::max(1.5, r * 0.07);
    switch (look) {
        case Look::Gyaru: {
            headTop(cr, cx, cy, r, -0.45, kBlonde);
            // The bow's knot; two triangles meet here and share one path, so that a single call
            // fills and outlines both.
            const double bx = cx + 0.55 * r, by = cy - 0.78 * r;
            cairo_move_to(cr, bx, by);
            cairo_line_to(cr, bx - 0.38 * r, by - 0.25 * r);
            cairo_line_to(cr, bx - 0.38 * r, by + 0.25 * r);
            cairo_close_path(cr);
            cairo_move_to(cr, bx, by);
            cairo_line_to(cr, bx + 0.38 * r, by - 0.25 * r);
            cairo_line_to(cr, bx + 0.38 * r, by + 0.25 * r);
            cairo_close_path(cr);
            fillAndStroke(cr, palette::pink, darker(palette::pink, 0.35), line);
            circlePath(cr, bx, by, 0.1 * r);
            fillAndStroke(cr, lighter(palette::pink, 0.3), darker(palette::pink, 0.35), line);
            break;
        }
        case Look::Rapper: {
            for (int side = -1; side <= 1; side += 2) {
                // The lens is centred 0.1 r above cy like the eye that drawEyes has already put
                // there, and covers it.
                roundRectPath(cr, cx + side * 0.36 * r - 0.2 * r, cy - 0.24 * r, 0.4 * r, 0.28 * r,
                              0.1 * r);
                fillAndStroke(cr, palette::black, palette::black, line);
            }
            strokeLine(cr, cx - 0.16 * r, cy - 0.14 * r, cx + 0.16 * r, cy - 0.14 * r, line,
                       palette::black);
            cairo_new_path(cr);
            // Nearly a half circle, closed by a level chord at about 0.35 r above cy, which stays
            // clear of the lenses that start at 0.24 r.
            cairo_arc(cr, cx, cy - 0.3 * r, 0.86 * r, kPi * 1.02, kPi * 1.98);
            cairo_close_path(cr);
            fillAndStroke(cr, kCap, palette::darkBrown, line);
            roundRectPath(cr, cx - 1.1 * r, cy - 0.42 * r, 0.75 * r, 0.2 * r, 0.1 * r);
            fillAndStroke(cr, darker(kCap, 0.3), palette::darkBrown, line);
            circlePath(cr, cx, cy - 0.82 * r, 0.12 * r);
            fillAndStroke(cr, palette::gold, palette::darkBrown, line * 0.7);
            break;
        }
        case Look::Mother: {
            headTop(cr, cx, cy, r, -0.35, kPerm);
            // Seven curls follow the top of the head from 1.08 pi to 1.92 pi, left to right, each
            // overlapping the one before.
            for (int i = 0; i < 7; ++i) {
                const double a = kPi * (1.08 + i * 0.14);
                circlePath(cr, cx + 0.95 * r * std::cos(a), cy + 0.9 * r * std::sin(a), 0.28 * r);
                fillAndStroke(cr, kPerm, palette::darkBrown, line);
            }
            break;
        }
        case Look::God: {
            ellipsePath(cr, cx, cy - 1.22 * r, 0.6 * r, 0.16 * r);
            setColor(cr, palette::gold);
            cairo_set_line_width(cr, r * 0.12);
            cairo_stroke(cr);
            for (int side = -1; side <= 1; side += 2) {
                ellipsePath(cr, cx + side * 0.36 * r, cy - 0.3 * r, 0.2 * r, 0.09 * r);
                fillAndStroke(cr, palette::white, palette::greyDark, line * 0.6);
            }
            break;
        }
        case Look::Normal:
            break;
    }
}

// The look's clothes over the trunk of the standing dog.
void drawGarment(cairo_t* cr, double cx, double bodyY, double r, Look look) {
    const double line = std::max(1.5, r * 0.08);
    Rgb fill = palette::dog;
    switch (look) {
        case Look::Gyaru:
            fill = palette::pink;
            break;
        case Look::Rapper:
            fill = kHoodie;
            break;
        case Look::Mother:
            fill = kLeopard;
            break;
        case Look::God:
            fill = palette::white;
            break;
        case Look::Normal:
            return;
    }
    cairo_save(cr);
    // The same ellipse as the trunk in drawDog; the two have to stay equal for the clothes to fit.
    ellipsePath(cr, cx, bodyY, 0.95 * r, 0.62 * r);
    cairo_clip(cr);
    cairo_rectangle(cr, cx - r, bodyY - r, 2 * r, 2 * r);
    setColor(cr, fill);
    cairo_fill(cr);
    if (look == Look::Mother) {
        for (int k = 0; k < 9; ++k) {
            // A grid of three by three rings, with the middle row moved 0.2 r to the right. k = 5
            // is column 2, row 1, so x = cx + 0.55 r + 0.2 r and y = bodyY.
            const double x = cx + (k % 3 - 1) * 0.55 * r + (k / 3 % 2) * 0.2 * r;
            const double y = bodyY + (k / 3 - 1) * 0.36 * r;
            cairo_new_path(cr);
            cairo_arc(cr, x, y, 0.1 * r, 0.1 * kPi, 1.7 * kPi);
            setColor(cr, kLeopardSpot);
            cairo_set_line_width(cr, line);
            cairo_stroke(cr);
        }
    } else if (look == Look::God) {
        strokeLine(cr, cx - 0.3 * r, bodyY - 0.7 * r, cx + 0.3 * r, bodyY + 0.7 * r, r * 0.14,
                   palette::gold);
    } else if (look == Look::Rapper) {
        roundRectPath(cr, cx - 0.35 * r, bodyY + 0.05 * r, 0.7 * r, 0.35 * r, 0.08 * r);
        fillAndStroke(cr, lighter(kHoodie, 0.2), palette::darkBrown, line * 0.7);
    }
    // The clip goes before the outline is drawn, or the outer half of the line would be cut off.
    cairo_restore(cr);
    ellipsePath(cr, cx, bodyY, 0.95 * r, 0.62 * r);
    setColor(cr, palette::darkBrown);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
}

}  // namespace

// Accepts a word or the number 1 to 5 with or without a leading zero, in exact lower case. look is
// untouched when the name is unknown.
bool lookFromName(const std::string& name, Look& look) {
    static const std::map<std::string, Look> names = {
        {"normal", Look::Normal}, {"pomuta", Look::Normal}, {"1", Look::Normal},
        {"01", Look::Normal},     {"gyaru", Look::Gyaru},   {"2", Look::Gyaru},
        {"02", Look::Gyaru},      {"rapper", Look::Rapper}, {"3", Look::Rapper},
        {"03", Look::Rapper},     {"mother", Look::Mother}, {"4", Look::Mother},
        {"04", Look::Mother},     {"god", Look::God},       {"5", Look::God},
        {"05", Look::God},
    };
    const auto it = names.find(name);
    if (it == names.end()) {
        return false;
    }
    look = it->second;
    return true;
}

// Numbers run from 0 here, and "now" has no number. An unknown name leaves weather untouched.
bool weatherFromName(const std::string& name, Weather& weather) {
    static const std::map<std::string, Weather> names = {
        {"room", Weather::Room},  {"0", Weather::Room},          {"00", Weather::Room},
        {"fine", Weather::Fine},  {"sunny", Weather::Fine},      {"1", Weather::Fine},
        {"01", Weather::Fine},    {"rain", Weather::Rain},       {"2", Weather::Rain},
        {"02", Weather::Rain},    {"snow", Weather::Snow},       {"3", Weather::Snow},
        {"03", Weather::Snow},    {"typhoon", Weather::Typhoon}, {"4", Weather::Typhoon},
        {"04", Weather::Typhoon}, {"hail", Weather::Hail},       {"5", Weather::Hail},
        {"05", Weather::Hail},    {"now", Weather::Now},
    };
    const auto it = names.find(name);
    if (it == names.end()) {
        return false;
    }
    weather = it->second;
    return true;
}

// Paints from back to front around the head's centre, with r the radius of the skull. The ears
// come first so the head covers their inner edges, and the headwear last because the fringe, cap
// or lenses lie over the face.
void drawDogFace(cairo_t* cr, double cx, double cy, double r, Look look, Mood mood) {
    const double line = std::max(1.5, r * 0.08);
    for (int side = -1; side <= 1; side += 2) {
        // The sign of side mirrors both position and tilt, 0.22 radians or about 12.6 degrees.
        rotatedEllipse(cr, cx + side * 0.84 * r, cy + 0.22 * r, 0.27 * r, 0.68 * r, side * 0.22);
        fillAndStroke(cr, earColour(look), palette::darkBrown, line);
    }
    circlePath(cr, cx, cy, r);
    fillAndStroke(cr, palette::dog, palette::darkBrown, line);
    ellipsePath(cr, cx, cy + 0.33 * r, 0.56 * r, 0.4 * r);
    setColor(cr, palette::muzzle);
    cairo_fill(cr);
    // The beard starts 0.45 r below cy and the happy mouth reaches about 0.55 r, so the beard has
    // to be painted first.
    if (look == Look::God) {
        cairo_move_to(cr, cx - 0.5 * r, cy + 0.45 * r);
        cairo_curve_to(cr, cx - 0.55 * r, cy + 1.3 * r, cx + 0.55 * r, cy + 1.3 * r, cx + 0.5 * r,
                       cy + 0.45 * r);
        cairo_close_path(cr);
        fillAndStroke(cr, palette::white, palette::greyDark, line * 0.7);
    }
    ellipsePath(cr, cx, cy + 0.15 * r, 0.15 * r, 0.1 * r);
    setColor(cr, palette::black);
    cairo_fill(cr);
    drawEyes(cr, cx, cy, r, mood, look == Look::Gyaru);
    drawMouth(cr, cx, cy, r, mood);
    if (look == Look::Gyaru || mood == Mood::Happy) {
        for (int side = -1; side <= 1; side += 2) {
            ellipsePath(cr, cx + side * 0.58 * r, cy + 0.2 * r, 0.13 * r, 0.08 * r);
            setColor(cr, palette::pink, 0.7);
            cairo_fill(cr);
        }
    }
    drawHeadwear(cr, cx, cy, r, look);
}

// baseY is the ground under the feet and the other parts follow from height. At height 100, r is
// 30, the trunk's centre lies 30 above the ground, the head's centre 58.5 and the top of the skull
// 88.5; headwear reaches higher.
void drawDog(cairo_t* cr, double cx, double baseY, double height, Look look, Mood mood) {
    const double r = height * 0.3;
    const double line = std::max(1.5, r * 0.08);
    const double bodyY = baseY - height * 0.3;
    // Tail first so the body covers its root.
    cairo_move_to(cr, cx + 0.6 * r, bodyY);
    cairo_curve_to(cr, cx + 1.3 * r, bodyY - 0.2 * r, cx + 1.2 * r, bodyY - 0.9 * r, cx + 1.0 * r,
                   bodyY - 1.0 * r);
    setColor(cr, palette::darkBrown);
    cairo_set_line_width(cr, r * 0.3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // One path is stroked twice: wide and dark, then narrower by two outline widths in the fur
    // colour, which leaves a border. For r = 50 that is 15 and 7.
    cairo_stroke_preserve(cr);
    setColor(cr, palette::dog);
    cairo_set_line_width(cr, r * 0.3 - line * 2);
    cairo_stroke(cr);
    // Legs stand at -0.63, -0.21, 0.21 and 0.63 r. i % 3 == 0 picks the two outer ones for the
    // darker colour. Their tops reach 0.17 r into the trunk, which is painted after them.
    for (int i = 0; i < 4; ++i) {
        const double lx = cx + (i - 1.5) * 0.42 * r;
        roundRectPath(cr, lx - 0.15 * r, baseY - 0.55 * r, 0.3 * r, 0.55 * r, 0.13 * r);
        fillAndStroke(cr, i % 3 == 0 ? palette::dogDark : palette::dog, palette::darkBrown, line);
    }
    ellipsePath(cr, cx, bodyY, 0.95 * r, 0.62 * r);
    fillAndStroke(cr, palette::dog, palette::darkBrown, line);
    // A light belly, which the garment paints over for every look but the normal one.
    ellipsePath(cr, cx, bodyY + 0.12 * r, 0.5 * r, 0.38 * r);
    setColor(cr, palette::muzzle);
    cairo_fill(cr);
    drawGarment(cr, cx, bodyY, r, look);
    if (look == Look::Mother) {
        roundRectPath(cr, cx - 0.3 * r, bodyY - 0.3 * r, 0.6 * r, 0.8 * r, 0.15 * r);
        fillAndStroke(cr, palette::white, palette::greyDark, line * 0.7);
    }
    const double headY = bodyY - 0.95 * r;
    if (look == Look::Rapper) {
        cairo_new_path(cr);
        // The lowest point is 1.1 r below the head's centre, 0.1 r past the chin; the head is
        // painted later and hides the upper ends.
        cairo_arc(cr, cx, headY + 0.55 * r, 0.55 * r, 0.15 * kPi, 0.85 * kPi);
        setColor(cr, palette::gold);
        cairo_set_line_width(cr, r * 0.12);
        cairo_stroke(cr);
    } else if (look != Look::God) {
        // A collar; the god's robe reaches the neck.
        cairo_new_path(cr);
        cairo_arc(cr, cx, headY + 0.35 * r, 0.7 * r, 0.25 * kPi, 0.75 * kPi);
        setColor(cr, look == Look::Gyaru ? palette::white : palette::red);
        cairo_set_line_width(cr, r * 0.14);
        cairo_stroke(cr);
    }
    drawDogFace(cr, cx, headY, r, look, mood);
}

void drawWeatherSymbol(cairo_t* cr, Weather weather, double cx, double cy, double s) {
    switch (weather) {
        case Weather::Room:
            drawIcon(cr, "home", cx, cy, s, palette::brown);
            break;
        case Weather::Fine:
            drawSun(cr, cx, cy, s);
            break;
        case Weather::Rain:
            // The cloud is raised to make room for three drops, and the middle one hangs 0.08 s
            // lower than its neighbours.
            drawCloud(cr, cx, cy - 0.12 * s, s * 0.95, hex(0xC9D6DF));
            for (int i = -1; i <= 1; ++i) {
                drawDrop(cr, cx + i * 0.26 * s, cy + 0.3 * s + (i == 0 ? 0.08 * s : 0), 0.12 * s,
                         hex(0x3D9BE9));
            }
            break;
        case Weather::Snow:
            drawCloud(cr, cx, cy - 0.12 * s, s * 0.95, hex(0xEEF4F8));
            for (int i = -1; i <= 1; ++i) {
                // drawFlake takes an arm's length, so 0.09 s makes a flake 0.18 s across before
                // its round caps.
                drawFlake(cr, cx + i * 0.27 * s, cy + 0.32 * s + (i == 0 ? 0.07 * s : 0), 0.09 * s,
                          hex(0x6FB7E0));
            }
            break;
        case Weather::Typhoon:
            drawSpiral(cr, cx, cy, s, hex(0x3F7F8C));
            break;
        case Weather::Hail:
            drawCloud(cr, cx, cy - 0.14 * s, s * 0.95, hex(0x9AA5B1));
            for (int i = -1; i <= 1; ++i) {
                circlePath(cr, cx + i * 0.26 * s, cy + 0.3 * s + (i == 0 ? 0.08 * s : 0), 0.08 * s);
                fillAndStroke(cr, palette::white, hex(0x5E6B78), std::max(1.5, s * 0.03));
            }
            break;
        case Weather::Now:
            drawSun(cr, cx - 0.15 * s, cy - 0.12 * s, s * 0.7);
            drawCloud(cr, cx + 0.1 * s, cy + 0.08 * s, s * 0.7, palette::white);
            // A map pin: the tip comes first, cairo_arc adds the line from it to the start of the
            // arc over the top, and closing the path draws the other side.
            cairo_move_to(cr, cx + 0.28 * s, cy + 0.48 * s);
            cairo_arc(cr, cx + 0.28 * s, cy + 0.16 * s, 0.17 * s, kPi * 0.8, kPi * 2.2);
            cairo_close_path(cr);
            fillAndStroke(cr, palette::red, darker(palette::red, 0.35), std::max(1.5, s * 0.03));
            circlePath(cr, cx + 0.28 * s, cy + 0.16 * s, 0.06 * s);
            setColor(cr, palette::white);
            cairo_fill(cr);
            break;
    }
}

// Saves the context on entry, so the line settings and colour stay inside. Every way out has to
// restore it once, also for a name it does not know, which draws nothing and returns false.
bool drawIcon(cairo_t* cr, const std::string& name, double cx, double cy, double s, Rgb c) {
    const double w = s * 0.12;
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColor(cr, c);
    if (name == "home") {
        cairo_move_to(cr, cx, cy - 0.45 * s);
        cairo_line_to(cr, cx + 0.45 * s, cy - 0.05 * s);
        cairo_line_to(cr, cx + 0.32 * s, cy - 0.05 * s);
        cairo_line_to(cr, cx + 0.32 * s, cy + 0.4 * s);
        // The doorway is a notch in the outline, 0.2 s wide, so what lies beneath shows through.
        cairo_line_to(cr, cx + 0.1 * s, cy + 0.4 * s);
        cairo_line_to(cr, cx + 0.1 * s, cy + 0.12 * s);
        cairo_line_to(cr, cx - 0.1 * s, cy + 0.12 * s);
        cairo_line_to(cr, cx - 0.1 * s, cy + 0.4 * s);
        cairo_line_to(cr, cx - 0.32 * s, cy + 0.4 * s);
        cairo_line_to(cr, cx - 0.32 * s, cy - 0.05 * s);
        cairo_line_to(cr, cx - 0.45 * s, cy - 0.05 * s);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name == "gear") {
        // Drawn in a group so the hole clears only the gear, not what lies under it.
        cairo_push_group(cr);
        setColor(cr, c);
        // The matrix is restored after each tooth but the path stays, so one fill paints all
        // eight. They reach in to 0.25 s, under the disc of 0.32 s, and leave no gap.
        for (int i = 0; i < 8; ++i) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_rotate(cr, i * kPi / 4);
            cairo_rectangle(cr, -0.09 * s, -0.45 * s, 0.18 * s, 0.2 * s);
            cairo_restore(cr);
        }
        cairo_fill(cr);
        circlePath(cr, cx, cy, 0.32 * s);
        cairo_fill(cr);
        circlePath(cr, cx, cy, 0.13 * s);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill(cr);
        cairo_pop_group_to_source(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_paint(cr);
    } else if (name == "shirt") {
        cairo_move_to(cr, cx - 0.15 * s, cy - 0.4 * s);
        cairo_line_to(cr, cx - 0.47 * s, cy - 0.22 * s);
        cairo_line_to(cr, cx - 0.35 * s, cy + 0.0 * s);
        cairo_line_to(cr, cx - 0.25 * s, cy - 0.05 * s);
        cairo_line_to(cr, cx - 0.25 * s, cy + 0.42 * s);
        cairo_line_to(cr, cx + 0.25 * s, cy + 0.42 * s);
        cairo_line_to(cr, cx + 0.25 * s, cy - 0.05 * s);
        cairo_line_to(cr, cx + 0.35 * s, cy + 0.0 * s);
        cairo_line_to(cr, cx + 0.47 * s, cy - 0.22 * s);
        cairo_line_to(cr, cx + 0.15 * s, cy - 0.4 * s);
        cairo_curve_to(cr, cx + 0.1 * s, cy - 0.25 * s, cx - 0.1 * s, cy - 0.25 * s, cx - 0.15 * s,
                       cy - 0.4 * s);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name == "note") {
        roundRectPath(cr, cx - 0.33 * s, cy - 0.4 * s, 0.66 * s, 0.82 * s, 0.08 * s);
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, cx - 0.18 * s, cy - 0.15 * s + i * 0.2 * s);
            cairo_line_to(cr, cx + 0.18 * s, cy - 0.15 * s + i * 0.2 * s);
        }
        cairo_set_line_width(cr, w * 0.8);
        cairo_stroke(cr);
    } else if (name == "bag") {
        roundRectPath(cr, cx - 0.38 * s, cy - 0.15 * s, 0.76 * s, 0.58 * s, 0.1 * s);
        cairo_fill(cr);
        cairo_new_path(cr);
        // From pi to 2 pi is the upper half circle, as y grows downwards, so the handle stands on
        // the top edge.
        cairo_arc(cr, cx, cy - 0.15 * s, 0.2 * s, kPi, 2 * kPi);
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
    } else if (name == "help") {
        circlePath(cr, cx, cy, 0.44 * s);
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
        TextStyle style;
        style.px = s * 0.6;
        style.colour = c;
        style.family = "Liberation Sans";
        // Restored here so that drawText starts from the caller's state; the branch then returns
        // at once, as the restore at the end would be one too many.
        cairo_restore(cr);
        drawText(cr, "?", cx, cy, s, s, style);
        return true;
    } else if (name == "paw") {
        ellipsePath(cr, cx, cy + 0.15 * s, 0.26 * s, 0.21 * s);
        cairo_fill(cr);
        const double toes[4][2] = {{-0.33, -0.08}, {-0.13, -0.3}, {0.13, -0.3}, {0.33, -0.08}};
        for (const auto& t : toes) {
            ellipsePath(cr, cx + t[0] * s, cy + t[1] * s, 0.1 * s, 0.13 * s);
            cairo_fill(cr);
        }
    } else if (name == "bird") {
        ellipsePath(cr, cx - 0.02 * s, cy + 0.05 * s, 0.33 * s, 0.25 * s);
        cairo_fill(cr);
        circlePath(cr, cx + 0.22 * s, cy - 0.16 * s, 0.16 * s);
        cairo_fill(cr);
        cairo_move_to(cr, cx + 0.34 * s, cy - 0.2 * s);
        cairo_line_to(cr, cx + 0.5 * s, cy - 0.14 * s);
        cairo_line_to(cr, cx + 0.34 * s, cy - 0.08 * s);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_move_to(cr, cx - 0.3 * s, cy + 0.05 * s);
        cairo_line_to(cr, cx - 0.5 * s, cy - 0.2 * s);
        cairo_line_to(cr, cx - 0.1 * s, cy - 0.05 * s);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name == "close") {
        cairo_set_line_width(cr, w * 1.4);
        cairo_move_to(cr, cx - 0.28 * s, cy - 0.28 * s);
        cairo_line_to(cr, cx + 0.28 * s, cy + 0.28 * s);
        cairo_move_to(cr, cx + 0.28 * s, cy - 0.28 * s);
        cairo_line_to(cr, cx - 0.28 * s, cy + 0.28 * s);
        cairo_stroke(cr);
    } else if (name == "left" || name == "right") {
        // d flips the arrow; for "left" the tip lands at cx - 0.32 s and the flat side at cx +
        // 0.22 s.
        const double d = name == "left" ? -1 : 1;
        cairo_move_to(cr, cx + d * 0.32 * s, cy);
        cairo_line_to(cr, cx - d * 0.22 * s, cy - 0.36 * s);
        cairo_line_to(cr, cx - d * 0.22 * s, cy + 0.36 * s);
        cairo_close_path(cr);
        cairo_fill_preserve(cr);
        // Stroking the filled triangle with round joins softens its corners and adds 0.06 s all
        // round.
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
    } else if (name == "music") {
        ellipsePath(cr, cx - 0.18 * s, cy + 0.28 * s, 0.16 * s, 0.12 * s);
        cairo_fill(cr);
        cairo_move_to(cr, cx - 0.04 * s, cy + 0.28 * s);
        cairo_line_to(cr, cx - 0.04 * s, cy - 0.4 * s);
        cairo_line_to(cr, cx + 0.3 * s, cy - 0.25 * s);
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
    } else if (name == "check") {
        cairo_set_line_width(cr, w * 1.5);
        cairo_move_to(cr, cx - 0.32 * s, cy);
        cairo_line_to(cr, cx - 0.08 * s, cy + 0.26 * s);
        cairo_line_to(cr, cx + 0.36 * s, cy - 0.28 * s);
        cairo_stroke(cr);
    } else if (name == "lock") {
        roundRectPath(cr, cx - 0.32 * s, cy - 0.05 * s, 0.64 * s, 0.48 * s, 0.08 * s);
        cairo_fill(cr);
        cairo_new_path(cr);
        // The shackle stands on the top edge of the body, its ends 0.12 s in from the sides.
        cairo_arc(cr, cx, cy - 0.05 * s, 0.2 * s, kPi, 2 * kPi);
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
    } else {
        cairo_restore(cr);
        return false;
    }
    cairo_restore(cr);
    return true;
}

}  // namespace artgen
