/*
 * Draws the small props of the actor art, such as weather, marks, signs and things the dog wears
 * or holds, straight into the caller's cairo context. Each function builds a path around the given
 * point, with y running down, and then fills or strokes it, which uses the path up. Later shapes
 * cover earlier ones, so the order of the steps within a function matters. Colour, line width and
 * font settings stay changed afterwards, except in the functions that rotate, which save and
 * restore the context.
 */
#include "props.h"

namespace actorart {

void cloud(cairo_t* cr, double x, double y, double s, Rgb fill) {
    // Drops any path the caller left behind, which would otherwise be outlined and filled with the
    // cloud.
    cairo_new_path(cr);
    openEllipsePath(cr, x - 34 * s, y + 4 * s, 26 * s, 20 * s);
    openEllipsePath(cr, x, y - 10 * s, 34 * s, 28 * s);
    openEllipsePath(cr, x + 36 * s, y + 2 * s, 28 * s, 22 * s);
    openEllipsePath(cr, x, y + 12 * s, 56 * s, 16 * s);
    setColor(cr, kOutline);
    cairo_set_line_width(cr, 8 * s);
    // The four lobes form one path that is stroked first and filled second. The fill hides the
    // inner half of the stroke and the seams where lobes overlap, leaving a single rim 4 * s wide
    // around the whole cloud.
    cairo_stroke_preserve(cr);
    setColor(cr, fill);
    cairo_fill(cr);
}

void rainStreak(cairo_t* cr, double x, double y, double length, double slant, double width,
                Rgb color, double alpha) {
    cairo_move_to(cr, x, y);
    // The point (x, y) is the upper end for a positive length. Slant moves the lower end sideways,
    // so a negative value leans the streak to the left.
    cairo_line_to(cr, x + slant, y + length);
    strokeLine(cr, color, width, alpha);
}

void snowFlake(cairo_t* cr, double x, double y, double r, double alpha) {
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    setColor(cr, {0.7, 0.8, 0.95}, alpha);
    cairo_fill(cr);
    // The white disc leaves a bluish ring, 2.2 pixels wide for a radius of 10, which keeps the
    // flake visible on a pale background.
    cairo_arc(cr, x, y, r * 0.78, 0, 2 * kPi);
    setColor(cr, kWhite, alpha);
    cairo_fill(cr);
}

void hailStone(cairo_t* cr, double x, double y, double r) {
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    // The outline is a quarter of the radius but at least 1.5, so stones with a radius under 6
    // keep a visible edge.
    fillOutline(cr, {0.86, 0.93, 1.0}, std::fmax(1.5, r * 0.25), {0.45, 0.58, 0.75});
    cairo_arc(cr, x - r * 0.3, y - r * 0.3, r * 0.3, 0, 2 * kPi);
    setColor(cr, kWhite);
    cairo_fill(cr);
}

void heart(cairo_t* cr, double x, double y, double s, Rgb fill) {
    // Both curves meet at the lower tip, 0.9 * s below the centre, and at the notch 0.4 * s above
    // it. The second mirrors the first, so a change to one side needs the same change on the
    // other.
    cairo_move_to(cr, x, y + s * 0.9);
    cairo_curve_to(cr, x - s * 1.4, y - s * 0.1, x - s * 0.6, y - s * 1.2, x, y - s * 0.4);
    cairo_curve_to(cr, x + s * 0.6, y - s * 1.2, x + s * 1.4, y - s * 0.1, x, y + s * 0.9);
    fillOutline(cr, fill, 3);
}

void note(cairo_t* cr, double x, double y, double s) {
    openEllipsePath(cr, x, y, s * 0.5, s * 0.38);
    setColor(cr, kOutline);
    cairo_fill(cr);
    // The stem stands at 0.45 * s, just inside the head's edge at 0.5 * s, so the two join without
    // a gap.
    cairo_move_to(cr, x + s * 0.45, y);
    cairo_line_to(cr, x + s * 0.45, y - s * 1.4);
    cairo_line_to(cr, x + s * 1.0, y - s * 1.0);
    strokeLine(cr, kOutline, 3.5);
}

void star(cairo_t* cr, double x, double y, double r, Rgb fill) {
    for (int i = 0; i < 10; ++i) {
        // Ten corners lie 36 degrees apart, starting straight up. Even ones are the tips at the
        // full radius and odd ones the notches at 0.45 of it.
        const double a = -kPi / 2 + i * kPi / 5;
        const double rr = i % 2 ? r * 0.45 : r;
        if (i == 0)
            cairo_move_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
        else
            cairo_line_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
    }
    cairo_close_path(cr);
    fillOutline(cr, fill, 3);
}

void sparkle(cairo_t* cr, double x, double y, double r) {
    cairo_move_to(cr, x, y - r);
    // Both control points of each curve sit at the same spot close to the centre, which pulls the
    // sides inward and leaves four thin points.
    cairo_curve_to(cr, x + r * 0.15, y - r * 0.15, x + r * 0.15, y - r * 0.15, x + r, y);
    cairo_curve_to(cr, x + r * 0.15, y + r * 0.15, x + r * 0.15, y + r * 0.15, x, y + r);
    cairo_curve_to(cr, x - r * 0.15, y + r * 0.15, x - r * 0.15, y + r * 0.15, x - r, y);
    cairo_curve_to(cr, x - r * 0.15, y - r * 0.15, x - r * 0.15, y - r * 0.15, x, y - r);
    setColor(cr, {1.0, 0.92, 0.45});
    cairo_fill(cr);
}

void text(cairo_t* cr, double x, double y, double size, const char* utf8, Rgb fill, Rgb outline) {
    cairo_select_font_face(cr, "IPAGothic", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    // The point (x, y) is the left end of the baseline, not the middle of the text.
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, utf8);
    setColor(cr, outline);
    cairo_set_line_width(cr, size * 0.18);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Stroking before filling keeps the letters at their full weight. At size 50 the stroke is 9
    // wide, and the 4.5 outside the letter remains as the outline.
    cairo_stroke_preserve(cr);
    setColor(cr, fill);
    cairo_fill(cr);
}

void sleepZ(cairo_t* cr, double x, double y, double size) {
    text(cr, x, y, size, "Z", {0.55, 0.65, 0.95}, kWhite);
}

void windLine(cairo_t* cr, double x, double y, double length, double curl, double alpha) {
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x + length * 0.4, y - curl, x + length * 0.7, y + curl, x + length, y);
    if (curl > 0) {
        // The circle's centre lies one radius above the line's end and the arc starts at its
        // lowest point, so the loop continues the line without a jump. A curl of zero or less
        // draws no loop.
        cairo_arc(cr, x + length, y - curl * 0.6, curl * 0.6, kPi / 2, 2.5 * kPi);
    }
    strokeLine(cr, {0.85, 0.92, 1.0}, 4, alpha);
}

void umbrella(cairo_t* cr, double x, double y, double r, double tilt, Rgb canopy, bool broken) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Turning about the handle's end keeps the grip in place while the canopy swings. A positive
    // tilt moves the canopy to the right.
    cairo_rotate(cr, tilt);
    // (0, 0) is the handle's end; the canopy opens above it.
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 0, -r * 1.25);
    strokeLine(cr, kOutline, 5);
    // With y down, the angles 0 to pi give the lower half of the circle, so the hook runs from the
    // shaft's end down and round to (-16, 0).
    cairo_arc(cr, -8, 0, 8, 0, kPi);
    strokeLine(cr, kOutline, 5);
    if (broken) {
        cairo_move_to(cr, -r, -r * 1.1);
        cairo_curve_to(cr, -r * 0.6, -r * 2.0, r * 0.3, -r * 1.6, r * 0.2, -r * 2.3);
        cairo_line_to(cr, r, -r * 1.4);
        cairo_curve_to(cr, r * 0.4, -r * 1.3, -r * 0.2, -r * 1.2, -r, -r * 1.1);
    } else {
        cairo_move_to(cr, -r, -r * 1.2);
        cairo_curve_to(cr, -r, -r * 2.3, r, -r * 2.3, r, -r * 1.2);
        for (int i = 0; i < 4; ++i) {
            // The four scallops run from right to left, each half a radius wide. For a radius of
            // 100 they start at 100, 50, 0 and -50, and the last ends at -100, where the canopy
            // began.
            const double x0 = r - i * r / 2;
            cairo_curve_to(cr, x0 - r * 0.1, -r * 1.35, x0 - r * 0.4, -r * 1.35, x0 - r / 2,
                           -r * 1.2);
        }
    }
    cairo_close_path(cr);
    fillOutline(cr, canopy, 4);
    cairo_restore(cr);
}

void wallClock(cairo_t* cr, double x, double y, double r, double hourAngle) {
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    fillOutline(cr, kWhite, 4);
    for (int i = 0; i < 12; ++i) {
        const double a = i * kPi / 6;
        cairo_move_to(cr, x + r * 0.78 * std::cos(a), y + r * 0.78 * std::sin(a));
        cairo_line_to(cr, x + r * 0.88 * std::cos(a), y + r * 0.88 * std::sin(a));
    }
    strokeLine(cr, kOutline, 2);
    cairo_move_to(cr, x, y);
    // Sine for x and minus cosine for y make an angle of 0 point up and grow clockwise, in
    // radians: pi / 2 points to three o'clock. The long red hand is fixed at twelve, so the clock
    // reads as a full hour when the angle is a multiple of pi / 6.
    cairo_line_to(cr, x + r * 0.5 * std::sin(hourAngle), y - r * 0.5 * std::cos(hourAngle));
    strokeLine(cr, kOutline, 4);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x, y - r * 0.75);
    strokeLine(cr, {0.86, 0.22, 0.20}, 3);
}

void rainbow(cairo_t* cr, double x, double y, double r) {
    const Rgb bands[] = {{0.95, 0.3, 0.3}, {0.98, 0.6, 0.2}, {0.98, 0.9, 0.3},
                         {0.4, 0.8, 0.4},  {0.3, 0.6, 0.95}, {0.6, 0.4, 0.85}};
    for (int i = 0; i < 6; ++i) {
        // The angles pi to 2 * pi give the upper half circle. The radius shrinks by the line width
        // each time, so the bands touch without gaps. The innermost radius is r - 45, so r has to
        // be larger than 45.
        cairo_arc(cr, x, y, r - i * 9, kPi, 2 * kPi);
        strokeLine(cr, bands[i], 9);
    }
}

void snowMound(cairo_t* cr, double x, double y, double w, double h) {
    cairo_move_to(cr, x - w / 2, y);
    cairo_curve_to(cr, x - w * 0.45, y - h * 1.1, x - w * 0.1, y - h * 1.2, x + w * 0.05, y - h);
    cairo_curve_to(cr, x + w * 0.2, y - h * 1.25, x + w * 0.45, y - h * 0.9, x + w / 2, y);
    // Closing the path draws the flat base along y, from the right foot of the mound back to the
    // left.
    cairo_close_path(cr);
    fillOutline(cr, {0.97, 0.98, 1.0}, 4, {0.55, 0.65, 0.8});
}

void snowman(cairo_t* cr, double x, double y, double s) {
    // The body's lowest point is at y, so (x, y) is where the figure stands. Positions and sizes
    // scale with s, but the outline widths do not.
    openEllipsePath(cr, x, y - 32 * s, 36 * s, 32 * s);
    fillOutline(cr, kWhite, 4, {0.55, 0.65, 0.8});
    openEllipsePath(cr, x, y - 88 * s, 26 * s, 24 * s);
    fillOutline(cr, kWhite, 4, {0.55, 0.65, 0.8});
    // Dog ears of snow and a carrot nose, so it is a snow dog.
    openEllipsePath(cr, x - 24 * s, y - 92 * s, 8 * s, 16 * s);
    openEllipsePath(cr, x + 24 * s, y - 92 * s, 8 * s, 16 * s);
    fillOutline(cr, {0.9, 0.93, 1.0}, 3, {0.55, 0.65, 0.8});
    // Cairo joins the two arcs with a line, but it lies level with both starting points and
    // encloses no area, so the fill shows only the eyes.
    cairo_arc(cr, x - 9 * s, y - 94 * s, 3.5 * s, 0, 2 * kPi);
    cairo_arc(cr, x + 9 * s, y - 94 * s, 3.5 * s, 0, 2 * kPi);
    setColor(cr, kBlack);
    cairo_fill(cr);
    cairo_move_to(cr, x - 3 * s, y - 86 * s);
    cairo_line_to(cr, x - 18 * s, y - 82 * s);
    cairo_line_to(cr, x - 3 * s, y - 80 * s);
    cairo_close_path(cr);
    fillOutline(cr, {0.98, 0.55, 0.15}, 2);
    // The scarf comes last because it hides the joint: the body's top and the head's bottom meet
    // at 64 * s above the ground, and the band covers 59 to 68.
    roundRectPath(cr, x - 24 * s, y - 68 * s, 48 * s, 9 * s, 4 * s);
    fillOutline(cr, {0.86, 0.22, 0.20}, 3);
}

void puddle(cairo_t* cr, double x, double y, double rx, double ry) {
    openEllipsePath(cr, x, y, rx, ry);
    fillOutline(cr, {0.55, 0.7, 0.9}, 3, {0.35, 0.5, 0.7});
}

void pot(cairo_t* cr, double x, double y, double w, double h) {
    // An upturned cooking pot worn as a helmet; (x, y) is its rim's middle.
    cairo_move_to(cr, x - w / 2, y);
    // The sides draw in towards the top: a pot 100 wide at the rim is 84 wide at its flat end.
    cairo_line_to(cr, x - w * 0.42, y - h);
    cairo_line_to(cr, x + w * 0.42, y - h);
    cairo_line_to(cr, x + w / 2, y);
    cairo_close_path(cr);
    fillOutline(cr, {0.65, 0.68, 0.72}, 4);
    // The rim is drawn over the body's lower edge and is wider than it, while its height and that
    // of the knob stay at 10 pixels for any pot size.
    roundRectPath(cr, x - w * 0.56, y - 6, w * 1.12, 10, 5);
    fillOutline(cr, {0.75, 0.78, 0.82}, 3.5);
    roundRectPath(cr, x - 10, y - h - 8, 20, 10, 4);
    fillOutline(cr, kOutline, 2);
}

void bone(cairo_t* cr, double x, double y, double length, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    // The knobs reach a little past the given length. For a length of 100 the radius is 16 and the
    // centres sit 38.8 from the middle, so the ends lie at 54.8 on each side before the outline.
    const double r = length * 0.16, half = length / 2;
    cairo_new_path(cr);
    roundRectPath(cr, -half + r, -r * 0.7, length - 2 * r, r * 1.4, r * 0.5);
    cairo_arc(cr, -half + r * 0.7, -r * 0.7, r, 0, 2 * kPi);
    // Starts a separate outline for the next knob. Without it cairo would link the circles with a
    // straight line, which the stroke would draw as well.
    cairo_new_sub_path(cr);
    cairo_arc(cr, -half + r * 0.7, r * 0.7, r, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_arc(cr, half - r * 0.7, -r * 0.7, r, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_arc(cr, half - r * 0.7, r * 0.7, r, 0, 2 * kPi);
    setColor(cr, kOutline);
    cairo_set_line_width(cr, 8);
    cairo_stroke_preserve(cr);
    setColor(cr, {1.0, 0.97, 0.88});
    cairo_fill(cr);
    cairo_restore(cr);
}

void leaf(cairo_t* cr, double x, double y, double s, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    // The leaf turns about its middle, with its tips at -s and s. The control points bulge more
    // near the first tip, which makes that end rounder.
    cairo_move_to(cr, -s, 0);
    cairo_curve_to(cr, -s * 0.4, -s * 0.7, s * 0.5, -s * 0.6, s, 0);
    cairo_curve_to(cr, s * 0.5, s * 0.6, -s * 0.4, s * 0.7, -s, 0);
    fillOutline(cr, {0.45, 0.7, 0.3}, 2.5, {0.2, 0.4, 0.15});
    cairo_restore(cr);
}

}  // namespace actorart
