/*
 * Draws the cartoon dog with cairo in one of several looks, in the pose that the caller's DogPose
 * describes. drawDog moves cairo's origin to the dog's standing point and applies lift, mirroring,
 * size and tilt once; the parts are then drawn in dog space without knowing where the dog stands.
 * frameOf turns the leg stance into anchor points for trunk, head and neck, so that clothes and
 * head follow the stance. Parts are painted back to front and later ones cover earlier ones, so
 * the order of the calls is part of the picture. raisedPawPoint repeats the placement arithmetic
 * so that a caller can fix a prop to the lifted paw.
 */
#include "dog.h"

#include "paint.h"

namespace actorart {

namespace {

constexpr Rgb kPink{0.98, 0.47, 0.68};
constexpr Rgb kPinkLight{1.0, 0.78, 0.86};
constexpr Rgb kGold{0.98, 0.78, 0.20};
// Stroked wider underneath kGold for the halo and the chain: 9 units under 5 leaves a dark rim of
// 2 on each side.
constexpr Rgb kGoldDark{0.78, 0.55, 0.08};
constexpr Rgb kCap{0.16, 0.36, 0.80};
constexpr Rgb kCapDark{0.10, 0.22, 0.52};
constexpr Rgb kRed{0.86, 0.22, 0.20};
constexpr Rgb kApron{0.99, 0.97, 0.93};
constexpr Rgb kRobe{0.97, 0.97, 1.0};
constexpr Rgb kBlueTear{0.45, 0.75, 1.0};
constexpr Rgb kBlonde{0.99, 0.86, 0.47};
constexpr Rgb kSilver{0.90, 0.90, 0.93};
constexpr Rgb kHoodie{0.17, 0.20, 0.32};
constexpr Rgb kHoodieLight{0.30, 0.34, 0.50};
constexpr Rgb kLeopard{0.97, 0.76, 0.32};
constexpr Rgb kLeopardSpot{0.40, 0.24, 0.10};
constexpr Rgb kPerm{0.64, 0.44, 0.80};
constexpr Rgb kPermDark{0.48, 0.30, 0.64};
constexpr Rgb kShades{0.10, 0.10, 0.13};

// Where the parts of a pose sit, in dog space (facing left, ground at y = 0, y down).
struct Frame {
    // The radii are half-axes and the rotation is in radians about the trunk's own centre. frameOf
    // fills the fields by position, so reordering them here silently changes every stance.
    double bodyX, bodyY, bodyRx, bodyRy, bodyRot;
    double headX, headY;
    double neckX, neckY;
};

// Looks up the anchors for a stance. Only p.legs matters here; head offset, tilt and lift are
// added later by the drawing code, so callers that need the same anchors can call this again and
// get the same numbers.
Frame frameOf(const DogPose& p) {
    switch (p.legs) {
        case Legs::Sit:
            return {16, -50, 40, 36, -0.35, -22, -112, -14, -76};
        case Legs::Lie:
            return {14, -27, 64, 26, 0, -58, -44, -40, -34};
        case Legs::Run:
            return {10, -52, 60, 30, 0.05, -50, -92, -34, -72};
        case Legs::Spread:
            return {10, -56, 50, 34, 0, -40, -104, -26, -78};
        case Legs::Stand:
        case Legs::Walk:
            break;
    }
    // Stand and Walk share one trunk and head position, so switching between them moves nothing
    // but the legs.
    return {10, -50, 54, 33, 0, -42, -100, -28, -74};
}

// Wetness changes the trunk, head, tail and near legs, which ask here for their colour. The far
// legs and the ears take theirs elsewhere and stay the same when wet.
Rgb furOf(const DogPose& p) {
    return p.wet ? kFurWet : kFur;
}

// Draws one leg hanging from a pivot at (x, top). The sleeve starts 6 above the pivot so that its
// round end is tucked into the trunk. With y down, a positive angle swings the foot towards -x,
// the way the dog faces. Top and length must be changed together to keep the foot on the ground:
// standing, -30 + 28 - 2 puts the pad's centre at -4, and its half-height of 5 ends it at 1, about
// ground level.
void leg(cairo_t* cr, double x, double top, double length, double angle, Rgb fill) {
    cairo_save(cr);
    cairo_translate(cr, x, top);
    cairo_rotate(cr, angle);
    roundRectPath(cr, -9, -6, 18, length + 6, 9);
    fillOutline(cr, fill, 4);
    // A paw pad of cream at the foot.
    openEllipsePath(cr, 0, length - 2, 8, 5);
    fillOutline(cr, kCream, 3);
    cairo_restore(cr);
}

// Called twice by drawDog, with the trunk painted in between: the far legs first in dark fur, then
// the near ones over the trunk. The sine makes the swing repeat for each whole step of legPhase,
// so a loop that runs from 0 to 1 closes smoothly.
void drawLegs(cairo_t* cr, const DogPose& p, bool far) {
    const Rgb fur = far ? kFurDark : furOf(p);
    const double s = std::sin(2 * kPi * p.legPhase);
    switch (p.legs) {
        case Legs::Stand:
            if (far) {
                leg(cr, -16, -30, 28, 0, fur);
                leg(cr, 44, -30, 28, 0, fur);
            } else {
                leg(cr, -34, -30, 28, 0, fur);
                leg(cr, 28, -30, 28, 0, fur);
            }
            break;
        // Diagonal pairs swing together: the near front leg shares its sign with the far hind one.
        // At legPhase 0.25 the sine is 1, and the near front foot is 0.35 rad forward, about 10
        // units for a leg of 28.
        case Legs::Walk:
            if (far) {
                leg(cr, -16, -30, 28, -0.35 * s, fur);
                leg(cr, 44, -30, 28, 0.35 * s, fur);
            } else {
                leg(cr, -34, -30, 28, 0.35 * s, fur);
                leg(cr, 28, -30, 28, -0.35 * s, fur);
            }
            break;
        // Both front legs swing against both hind legs, as in a gallop. At a sine of 1 the fronts
        // reach forward by 1.2 and 1.5 rad while the hinds stretch back by 1.1 and 1.4; at -1 they
        // gather under the belly. The differing constants keep the near and far legs from covering
        // each other exactly.
        case Legs::Run:
            if (far) {
                leg(cr, -24, -36, 30, 0.9 * s + 0.3, fur);
                leg(cr, 48, -36, 30, -0.9 * s - 0.2, fur);
            } else {
                leg(cr, -40, -36, 30, 0.9 * s + 0.6, fur);
                leg(cr, 34, -36, 30, -0.9 * s - 0.5, fur);
            }
            break;
        // Sitting, the far side shows just a foreleg; the near side adds the folded haunch and its
        // foot in front of the trunk.
        case Legs::Sit:
            if (far) {
                leg(cr, -6, -56, 54, 0.05, fur);
            } else {
                openEllipsePath(cr, 34, -20, 30, 22);
                fillOutline(cr, furOf(p), 4);
                openEllipsePath(cr, 14, -4, 16, 7);
                fillOutline(cr, kCream, 3);
                // With holdUp, drawDog paints this foreleg raised instead, so drawing it here too
                // would give the dog a leg too many.
                if (!p.holdUp)
                    leg(cr, -22, -56, 54, 0.05, fur);
            }
            break;
        case Legs::Lie:
            if (far) {
                openEllipsePath(cr, 70, -8, 22, 9);
                fillOutline(cr, fur, 4);
            } else {
                openEllipsePath(cr, -84, -8, 24, 9);
                fillOutline(cr, fur, 4);
                openEllipsePath(cr, -98, -8, 9, 7);
                fillOutline(cr, kCream, 3);
            }
            break;
        // In the air the legs splay outwards and paddle by 0.3 rad, the near pair opening while
        // the far pair closes.
        case Legs::Spread:
            if (far) {
                leg(cr, -14, -36, 30, 0.9 + 0.3 * s, fur);
                leg(cr, 40, -36, 30, -0.9 - 0.3 * s, fur);
            } else {
                leg(cr, -30, -40, 30, 1.2 - 0.3 * s, fur);
                leg(cr, 30, -40, 30, -1.2 + 0.3 * s, fur);
            }
            break;
    }
}

// The root sits inside the trunk's outline, at 0.85 of its half-width, so the trunk painted
// afterwards hides the joint. Standing, that is 10 + 54 * 0.85 = 55.9 across and -50 - 33 * 0.3 =
// -59.9 up.
void drawTail(cairo_t* cr, const DogPose& p, const Frame& f) {
    const double bx = f.bodyX + f.bodyRx * 0.85, by = f.bodyY - f.bodyRy * 0.3;
    cairo_save(cr);
    cairo_translate(cr, bx, by);
    // A lowered tail ignores tailWag. The fixed 1.3 rad takes the tip from (22, -44) to about (48,
    // 9), behind the root and slightly below it.
    cairo_rotate(cr, p.tailDown ? 1.3 : 0.45 * p.tailWag);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, 22, -6, 30, -28, 22, -44);
    // The same curve is stroked twice, 18 wide in the outline colour and then 11 wide in fur,
    // which leaves a border of 3.5 on each side. The two curves must stay identical.
    strokeLine(cr, kOutline, 18);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, 22, -6, 30, -28, 22, -44);
    strokeLine(cr, furOf(p), 11);
    cairo_arc(cr, 22, -44, 5, 0, 2 * kPi);
    setColor(cr, kCream);
    cairo_fill(cr);
    cairo_restore(cr);
}

void drawEye(cairo_t* cr, double x, double y, Eyes eyes, bool lashes, bool far) {
    const double r = far ? 5.5 : 6.5;
    switch (eyes) {
        case Eyes::Open:
        case Eyes::Wide:
        case Eyes::Sad: {
            const double rr = eyes == Eyes::Wide ? r + 2.5 : r;
            openEllipsePath(cr, x, y, rr, rr * 1.15);
            setColor(cr, kBlack);
            cairo_fill(cr);
            cairo_arc(cr, x - 2, y - 3, rr * 0.35, 0, 2 * kPi);
            setColor(cr, kWhite);
            cairo_fill(cr);
            // The brows slope in opposite directions, with the ends between the two eyes raised,
            // which is what makes the face look sad. Passing the wrong `far` would turn a brow
            // over.
            if (eyes == Eyes::Sad) {
                cairo_move_to(cr, x - 8, y - 14 + (far ? -2 : 2));
                cairo_line_to(cr, x + 7, y - 14 + (far ? 2 : -2));
                strokeLine(cr, kOutline, 3);
            }
            break;
        }
        case Eyes::Closed:
            cairo_move_to(cr, x - 7, y);
            cairo_curve_to(cr, x - 3, y + 4, x + 3, y + 4, x + 7, y);
            strokeLine(cr, kBlack, 3.5);
            break;
        case Eyes::Happy:
            cairo_move_to(cr, x - 7, y + 3);
            cairo_curve_to(cr, x - 3, y - 6, x + 3, y - 6, x + 7, y + 3);
            strokeLine(cr, kBlack, 3.5);
            break;
        case Eyes::Dizzy:
            cairo_move_to(cr, x - 6, y - 6);
            cairo_line_to(cr, x + 6, y + 6);
            cairo_move_to(cr, x + 6, y - 6);
            cairo_line_to(cr, x - 6, y + 6);
            strokeLine(cr, kBlack, 3.5);
            break;
        case Eyes::Squeeze:
            cairo_move_to(cr, x - 7, y - 5);
            cairo_line_to(cr, x + 5, y);
            cairo_line_to(cr, x - 7, y + 5);
            strokeLine(cr, kBlack, 3.5);
            break;
    }
    // Lashes are placed for the eye's upper edge and go with every expression but the crossed-out
    // one.
    if (lashes && eyes != Eyes::Dizzy) {
        cairo_move_to(cr, x - 6, y - 7);
        cairo_line_to(cr, x - 11, y - 12);
        cairo_move_to(cr, x - 1, y - 9);
        cairo_line_to(cr, x - 3, y - 15);
        strokeLine(cr, kBlack, 2.5);
    }
}

// The long ears are the look's hair: dyed blonde for the gal, gone white for the god.
Rgb earsOf(Look look, const DogPose& p) {
    switch (look) {
        case Look::Gyaru:
            return kBlonde;
        case Look::God:
            return kSilver;
        default:
            (void)p;
            // The remaining looks keep natural ears, darker than the head so that they stand out
            // against it.
            return kFurDark;
    }
}

// Paints one ear from a pivot on the head, in head space. drawHead calls it with `back` false
// before the head, which covers that ear's root, and with `back` true after the face, so that ear
// lies on top.
void drawEars(cairo_t* cr, Look look, const DogPose& p, bool back) {
    const Rgb ear = earsOf(look, p);
    const double droop = p.earsDown ? 0.5 : 0;
    const double lift = p.earLift;
    cairo_save(cr);
    if (back) {
        cairo_translate(cr, 18, -26);
        // A negative angle swings the hanging tip backwards and up. At an earLift of 1 with no
        // droop the angle is -2.1 rad, and the tip streams out behind the pivot and above it;
        // drooping adds 0.5 rad the other way.
        cairo_rotate(cr, 0.1 + droop - lift * 2.2);
        cairo_move_to(cr, -8, 0);
        cairo_curve_to(cr, 14, -6, 26, 22, 14, 46);
        cairo_curve_to(cr, 6, 56, -10, 40, -8, 0);
        fillOutline(cr, ear, 4);
    } else {
        cairo_translate(cr, -30, -28);
        // This ear normally stands 0.5 rad forward of the face. Drooping takes that down to 0.2 so
        // that it hangs nearly straight, and lift turns it back behind the head.
        cairo_rotate(cr, 0.5 - droop * 0.6 - lift * 1.6);
        cairo_move_to(cr, 6, 0);
        cairo_curve_to(cr, -14, -4, -22, 22, -12, 40);
        cairo_curve_to(cr, -4, 48, 10, 34, 6, 0);
        fillOutline(cr, ear, 4);
    }
    cairo_restore(cr);
}

// Paints `fill` over the part of the head above a wavy line at `edgeY`, kept inside the head.
void headCap(cairo_t* cr, double edgeY, double waves, Rgb fill) {
    // The clip lets the shape be cut generously: its sides at -48 and 48 and its top at -60 lie
    // outside the head and never show. The clip belongs to the saved state, so the restore below
    // is what lifts it again.
    cairo_save(cr);
    openEllipsePath(cr, 0, 0, 42, 39);
    cairo_clip(cr);
    cairo_move_to(cr, -48, -60);
    cairo_line_to(cr, 48, -60);
    cairo_line_to(cr, 48, edgeY);
    const int n = 5;
    // Runs from right to left in five scallops of 19.2 units each, continuing from the corner at
    // (48, edgeY). Both control points lie `waves` lower, so a scallop dips by three quarters of
    // that: an edge at -20 with waves of 9 reaches -13.25.
    for (int i = 0; i < n; ++i) {
        const double x0 = 48 - i * 96.0 / n, x1 = x0 - 96.0 / n;
        cairo_curve_to(cr, x0 - 4, edgeY + waves, x1 + 4, edgeY + waves, x1, edgeY);
    }
    cairo_close_path(cr);
    fillOutline(cr, fill, 3.5);
    cairo_restore(cr);
    // The clipped fill covered the inner half of the head's outline, so the outline is stroked
    // again, now without the clip.
    openEllipsePath(cr, 0, 0, 42, 39);
    strokeLine(cr, kOutline, 4.5);
}

// Shifts the whole pair by dy in head space. At 0 the lenses lie over the two eyes that drawEye
// has painted; at -30 they rest up on the cap.
void sunglasses(cairo_t* cr, double dy) {
    roundRectPath(cr, -44, -19 + dy, 24, 17, 7);
    roundRectPath(cr, -16, -21 + dy, 22, 17, 7);
    fillOutline(cr, kShades, 3);
    cairo_move_to(cr, -20, -12 + dy);
    cairo_line_to(cr, -16, -13 + dy);
    cairo_move_to(cr, 6, -14 + dy);
    cairo_line_to(cr, 30, -18 + dy);
    strokeLine(cr, kShades, 3);
    cairo_move_to(cr, -38, -14 + dy);
    cairo_line_to(cr, -32, -17 + dy);
    cairo_move_to(cr, -10, -16 + dy);
    cairo_line_to(cr, -5, -18 + dy);
    strokeLine(cr, kWhite, 2.5, 0.8);
}

void drawHeadOutfit(cairo_t* cr, Look look, const DogPose& p) {
    switch (look) {
        case Look::Pomuta:
            break;
        case Look::Gyaru: {
            // A bleached fringe over the forehead and a big pink bow on top.
            headCap(cr, -20, 9, kBlonde);
            cairo_save(cr);
            cairo_translate(cr, 6, -40);
            cairo_rotate(cr, -0.25);
            cairo_move_to(cr, 0, 0);
            cairo_curve_to(cr, -10, -22, -34, -14, -30, 2);
            cairo_curve_to(cr, -28, 16, -8, 10, 0, 0);
            cairo_move_to(cr, 0, 0);
            cairo_curve_to(cr, 10, -22, 34, -14, 30, 2);
            cairo_curve_to(cr, 28, 16, 8, 10, 0, 0);
            fillOutline(cr, kPink, 3.5);
            openEllipsePath(cr, 0, 0, 7, 7);
            fillOutline(cr, kPinkLight, 3);
            cairo_restore(cr);
            break;
        }
        case Look::Rapper: {
            // Dark shades (pushed up when the eyes are shut or spinning) under a cap worn askew.
            const bool eyesOut = p.eyes == Eyes::Closed || p.eyes == Eyes::Dizzy;
            // Worn normally, the shades go on before the cap so that the cap can overlap them.
            // Pushed up they must come after it, or the cap would hide them.
            if (!eyesOut)
                sunglasses(cr, 0);
            cairo_save(cr);
            cairo_translate(cr, 0, -8);
            cairo_rotate(cr, -0.12);
            cairo_move_to(cr, -42, -10);
            cairo_curve_to(cr, -44, -58, 40, -58, 42, -8);
            cairo_close_path(cr);
            fillOutline(cr, kCap, 4);
            cairo_move_to(cr, -38, -12);
            cairo_curve_to(cr, -58, -14, -72, -8, -76, -2);
            cairo_line_to(cr, -36, -4);
            cairo_close_path(cr);
            fillOutline(cr, kCapDark, 4);
            openEllipsePath(cr, 0, -32, 9, 9);
            fillOutline(cr, kGold, 3);
            cairo_restore(cr);
            if (eyesOut)
                sunglasses(cr, -30);
            break;
        }
        case Look::Mother: {
            // A tight purple perm, curls bubbling over the top of the head.
            headCap(cr, -14, 8, kPerm);
            for (int i = 0; i < 7; ++i) {
                // The angles run from 1.08 to 1.92 pi, evenly about 1.5 pi, which with y down is
                // the crown: curl 3 sits at (0, -36).
                const double a = kPi * (1.08 + i * 0.14);
                const double x = 40 * std::cos(a), y = 36 * std::sin(a);
                openEllipsePath(cr, x, y, 12, 11);
                fillOutline(cr, kPerm, 3.5);
            }
            for (int i = 0; i < 4; ++i) {
                cairo_arc(cr, -22 + i * 15, -26 + (i % 2) * 5, 4, 0.2 * kPi, 1.2 * kPi);
                strokeLine(cr, kPermDark, 2.5);
            }
            break;
        }
        case Look::God: {
            // A halo floating above, bushy white brows and a long white beard.
            const double bob = std::sin(p.legPhase * 2 * kPi) * 2;
            openEllipsePath(cr, 0, -62 + bob, 30, 9);
            setColor(cr, kGoldDark);
            cairo_set_line_width(cr, 9);
            cairo_stroke(cr);
            openEllipsePath(cr, 0, -62 + bob, 30, 9);
            setColor(cr, kGold);
            cairo_set_line_width(cr, 5);
            cairo_stroke(cr);
            cairo_move_to(cr, -48, 16);
            cairo_curve_to(cr, -46, 48, -30, 76, -14, 84);
            cairo_curve_to(cr, -6, 64, 4, 40, 0, 18);
            cairo_curve_to(cr, -16, 28, -34, 28, -48, 16);
            cairo_close_path(cr);
            fillOutline(cr, kWhite, 3.5);
            openEllipsePath(cr, -30, -18, 10, 5);
            openEllipsePath(cr, -4, -20, 9, 5);
            fillOutline(cr, kWhite, 2.5);
            break;
        }
    }
}

// Works in head space, with the origin at the head's centre, so headDy and headTilt from drawDog
// carry face, ears and headwear along together. The features are fixed numbers for a head of 42 by
// 39; resizing the head means moving them all, and headCap's ellipse with them.
void drawHead(cairo_t* cr, Look look, const DogPose& p) {
    // The far ear hangs behind the head on the face's side; the near one over its back.
    drawEars(cr, look, p, false);
    openEllipsePath(cr, 0, 0, 42, 39);
    fillOutline(cr, furOf(p), 4.5);
    // Muzzle and nose, to the front (left).
    openEllipsePath(cr, -26, 14, 24, 17);
    fillOutline(cr, kCream, 4);
    openEllipsePath(cr, -44, 6, 8, 6);
    setColor(cr, kBlack);
    cairo_fill(cr);
    cairo_arc(cr, -46, 4, 2, 0, 2 * kPi);
    setColor(cr, kWhite);
    cairo_fill(cr);
    // Mouth.
    switch (p.mouth) {
        case Mouth::Smile:
            cairo_move_to(cr, -42, 16);
            cairo_curve_to(cr, -36, 24, -26, 24, -20, 16);
            strokeLine(cr, kOutline, 3);
            break;
        case Mouth::Open:
            cairo_move_to(cr, -42, 16);
            cairo_curve_to(cr, -38, 36, -22, 36, -18, 16);
            cairo_close_path(cr);
            fillOutline(cr, {0.75, 0.2, 0.25}, 3);
            openEllipsePath(cr, -30, 27, 6, 4);
            setColor(cr, {0.98, 0.5, 0.55});
            cairo_fill(cr);
            break;
        case Mouth::Frown:
            cairo_move_to(cr, -40, 24);
            cairo_curve_to(cr, -34, 16, -26, 16, -20, 24);
            strokeLine(cr, kOutline, 3);
            break;
        case Mouth::Flat:
            cairo_move_to(cr, -40, 21);
            cairo_line_to(cr, -22, 21);
            strokeLine(cr, kOutline, 3);
            break;
        case Mouth::Oh:
            openEllipsePath(cr, -31, 23, 5, 6);
            fillOutline(cr, {0.75, 0.2, 0.25}, 3);
            break;
    }
    const bool lashes = look == Look::Gyaru;
    drawEye(cr, -30, -8, p.eyes, lashes, false);
    drawEye(cr, -4, -10, p.eyes, lashes, true);
    if (p.blush || look == Look::Gyaru) {
        openEllipsePath(cr, -10, 10, 8, 5);
        setColor(cr, kPink, 0.55);
        cairo_fill(cr);
    }
    // Uses the same spot as the blush and is painted after it, so when both apply the blue lies
    // over the pink, which still shows through a little.
    if (p.shiver) {
        openEllipsePath(cr, -10, 10, 8, 5);
        setColor(cr, {0.55, 0.7, 1.0}, 0.6);
        cairo_fill(cr);
    }
    drawEars(cr, look, p, true);
    if (p.tear) {
        cairo_move_to(cr, -34, 0);
        cairo_curve_to(cr, -40, 10, -38, 18, -32, 18);
        cairo_curve_to(cr, -26, 18, -26, 10, -34, 0);
        fillOutline(cr, kBlueTear, 2);
    }
    if (p.sweat) {
        cairo_move_to(cr, 30, -30);
        cairo_curve_to(cr, 22, -18, 26, -10, 32, -10);
        cairo_curve_to(cr, 38, -10, 40, -18, 30, -30);
        fillOutline(cr, kBlueTear, 2.5);
    }
    if (p.bump) {
        openEllipsePath(cr, 8, -40, 14, 11);
        fillOutline(cr, {0.95, 0.55, 0.45}, 3.5);
    }
    // Headwear comes last because it has to cover things already painted: the shades go over the
    // eyes, and the cap over the bump and the top of the head.
    drawHeadOutfit(cr, look, p);
}

// Clothes cover the whole trunk (clipped to it), so a look shows at a glance in every pose.
void drawGarment(cairo_t* cr, Look look, const Frame& f) {
    // This look wears nothing on the trunk, and returning early also avoids stroking its outline
    // twice.
    if (look == Look::Pomuta)
        return;
    // The caller has already moved to the trunk's centre and turned by bodyRot, so sizes given as
    // shares of rx and ry fit each stance.
    const double rx = f.bodyRx, ry = f.bodyRy;
    cairo_save(cr);
    openEllipsePath(cr, 0, 0, rx, ry);
    cairo_clip(cr);
    switch (look) {
        case Look::Gyaru:
            // A pink top with a white heart; the fur shows at the rump.
            cairo_rectangle(cr, -rx - 4, -ry - 4, rx * 1.75 + 4, ry * 2 + 8);
            setColor(cr, kPink);
            cairo_fill(cr);
            cairo_move_to(cr, rx * 0.75, -ry - 4);
            cairo_line_to(cr, rx * 0.75, ry + 4);
            strokeLine(cr, kPinkLight, 6);
            break;
        case Look::Rapper:
            // A baggy navy hoodie with a lighter pocket.
            cairo_rectangle(cr, -rx - 4, -ry - 4, rx * 2 + 8, ry * 2 + 8);
            setColor(cr, kHoodie);
            cairo_fill(cr);
            roundRectPath(cr, -rx * 0.55, ry * 0.05, rx * 0.7, ry * 0.6, 6);
            fillOutline(cr, kHoodieLight, 3);
            break;
        case Look::Mother:
            // The leopard print of a proper Osaka mum.
            cairo_rectangle(cr, -rx - 4, -ry - 4, rx * 2 + 8, ry * 2 + 8);
            setColor(cr, kLeopard);
            cairo_fill(cr);
            for (int k = 0; k < 14; ++k) {
                // Spots are scattered over the trunk's bounding box, not its ellipse; the clip
                // cuts off those that fall outside. The arc covers 1.6 pi of the circle, which
                // leaves each ring open.
                const double x = -rx + hash01(31, k) * rx * 2, y = -ry + hash01(32, k) * ry * 2;
                cairo_arc(cr, x, y, 4.5, 0.1 * kPi, 1.7 * kPi);
                strokeLine(cr, kLeopardSpot, 3.5);
            }
            break;
        case Look::God:
            // A white robe with a golden sash.
            cairo_rectangle(cr, -rx - 4, -ry - 4, rx * 2 + 8, ry * 2 + 8);
            setColor(cr, kRobe);
            cairo_fill(cr);
            cairo_move_to(cr, -rx * 0.2, -ry);
            cairo_line_to(cr, rx * 0.3, ry);
            strokeLine(cr, kGold, 7);
            cairo_move_to(cr, -rx, ry * 0.8);
            cairo_line_to(cr, rx, ry * 0.8);
            strokeLine(cr, kGold, 5);
            break;
        case Look::Pomuta:
            break;
    }
    cairo_restore(cr);
    // The cloth has covered the inner half of the trunk's outline, so it is drawn again once the
    // clip is gone.
    openEllipsePath(cr, 0, 0, rx, ry);
    strokeLine(cr, kOutline, 4.5);
}

// Adds what hangs from the neck or chest. It works in dog space, not trunk space, and runs after
// the near legs so that these pieces lie over them; the head follows and may cover their upper
// edge.
void drawBodyOutfit(cairo_t* cr, Look look, const Frame& f) {
    switch (look) {
        case Look::Pomuta:
        case Look::Gyaru: {
            // A collar with a tag; pink with a heart for the gal.
            const Rgb band = look == Look::Gyaru ? kPinkLight : kRed;
            cairo_save(cr);
            cairo_translate(cr, f.neckX, f.neckY);
            cairo_rotate(cr, 0.5);
            roundRectPath(cr, -24, -6, 48, 12, 6);
            fillOutline(cr, band, 3.5);
            cairo_restore(cr);
            openEllipsePath(cr, f.neckX - 4, f.neckY + 12, 7, 7);
            fillOutline(cr, look == Look::Gyaru ? kPink : kGold, 3);
            break;
        }
        case Look::Rapper: {
            // A heavy gold chain with a bone medallion.
            cairo_move_to(cr, f.neckX - 22, f.neckY - 10);
            cairo_curve_to(cr, f.neckX - 20, f.neckY + 22, f.neckX + 16, f.neckY + 26, f.neckX + 22,
                           f.neckY - 4);
            strokeLine(cr, kGoldDark, 9);
            cairo_move_to(cr, f.neckX - 22, f.neckY - 10);
            cairo_curve_to(cr, f.neckX - 20, f.neckY + 22, f.neckX + 16, f.neckY + 26, f.neckX + 22,
                           f.neckY - 4);
            setColor(cr, kGold);
            cairo_set_line_width(cr, 5);
            // Dashes of 6 with gaps of 3 let the dark stroke beneath show through, which breaks
            // the gold into links.
            const double dash[] = {6, 3};
            cairo_set_dash(cr, dash, 2, 0);
            cairo_stroke(cr);
            // The dash pattern stays in cairo's state until it is changed. Nothing is saved in
            // this branch, so without the reset the medallion and the head would be outlined in
            // dashes.
            cairo_set_dash(cr, nullptr, 0, 0);
            openEllipsePath(cr, f.neckX - 2, f.neckY + 24, 12, 12);
            fillOutline(cr, kGold, 3.5);
            cairo_move_to(cr, f.neckX - 8, f.neckY + 24);
            cairo_line_to(cr, f.neckX + 4, f.neckY + 24);
            strokeLine(cr, kGoldDark, 4);
            break;
        }
        case Look::Mother: {
            // An apron bib with a pocket over the chest.
            cairo_save(cr);
            cairo_translate(cr, f.bodyX - f.bodyRx * 0.45, f.bodyY + 2);
            cairo_rotate(cr, f.bodyRot);
            roundRectPath(cr, -20, -f.bodyRy * 0.85, 34, f.bodyRy * 1.6, 10);
            fillOutline(cr, kApron, 3.5);
            roundRectPath(cr, -10, 2, 16, 12, 4);
            fillOutline(cr, kPinkLight, 3);
            cairo_restore(cr);
            break;
        }
        case Look::God:
            break;
    }
}

}  // namespace

// The names become part of the output paths: writeCharaArt builds chara/pomuta/pomuta1 from them,
// so changing a string moves the written files.
const char* lookName(Look look) {
    switch (look) {
        case Look::Pomuta:
            return "pomuta";
        case Look::Gyaru:
            return "gyaru";
        case Look::Rapper:
            return "rapper";
        case Look::Mother:
            return "mother";
        case Look::God:
            return "god";
    }
    // Reached only by a value outside the enumeration. Without a default case, compilers can warn
    // when a new look is left out above.
    return "pomuta";
}

// Gives the point just past the raised paw in the frame's own coordinates, using the same
// mirroring, size and lift as drawDog. Sitting, the neck at (-14, -76) gives (-28, -138). With
// size 0.75, mirrored, at x 150, y 288 and a bob of 10, that becomes 150 + 21 = 171 and 288 - 10 -
// 103.5 = 174.5. Tilt and shiver are not included, so a pose that uses them moves the paw away
// from this point.
void raisedPawPoint(const DogPose& p, double& x, double& y) {
    const Frame f = frameOf(p);
    const double lx = f.neckX - 14, ly = f.neckY - 62;
    const double sx = p.mirror ? -p.size : p.size;
    x = p.x + lx * sx;
    y = p.y - p.bob + ly * p.size;
}

void drawDog(cairo_t* cr, Look look, const DogPose& p) {
    const Frame f = frameOf(p);
    cairo_save(cr);
    const double jitter = p.shiver ? std::sin(p.legPhase * 8 * kPi) * 3 : 0;
    // A soft shadow on the ground, unless the dog is up in the air or sunk into something.
    if (p.bob >= 0 && p.bob < 20) {
        openEllipsePath(cr, p.x + (p.mirror ? -8 : 8) * p.size, p.y + 2, 62 * p.size, 8 * p.size);
        setColor(cr, kBlack, 0.15);
        cairo_fill(cr);
    }
    // The order matters. Lift is subtracted because y points down; the mirror flips everything
    // that follows, tilt included, so a lean stays towards the side the dog faces. Tilt turns
    // about the standing point: -0.18 rad carries a standing head forward from x -42 to about -59.
    // Line widths scale with the size as well.
    cairo_translate(cr, p.x + jitter, p.y - p.bob);
    cairo_scale(cr, p.mirror ? -p.size : p.size, p.size);
    cairo_rotate(cr, p.tilt);

    drawTail(cr, p, f);
    drawLegs(cr, p, true);
    cairo_save(cr);
    cairo_translate(cr, f.bodyX, f.bodyY);
    cairo_rotate(cr, f.bodyRot);
    openEllipsePath(cr, 0, 0, f.bodyRx, f.bodyRy);
    fillOutline(cr, furOf(p), 4.5);
    // The cream belly lies towards the chest and is painted before the garment, which covers it in
    // the looks that wear one.
    openEllipsePath(cr, -f.bodyRx * 0.35, f.bodyRy * 0.35, f.bodyRx * 0.5, f.bodyRy * 0.45);
    setColor(cr, kCream);
    cairo_fill(cr);
    drawGarment(cr, look, f);
    cairo_restore(cr);
    drawLegs(cr, p, false);
    drawBodyOutfit(cr, look, f);
    // An angle of 2.95 rad is almost half a turn, so the leg points up from the neck and a little
    // forward. Its place, length and angle must stay in step with the offsets in raisedPawPoint,
    // or a held prop will leave the paw.
    if (p.holdUp) {
        // The near front leg raised to hold something overhead.
        leg(cr, f.neckX - 4, f.neckY + 4, 60, 2.95, furOf(p));
    }

    cairo_save(cr);
    // A negative headDy raises the head: the buried pose uses -50 to lift a lying head from -44 to
    // -94. The neck anchor does not follow, so collar and chain stay where they are.
    cairo_translate(cr, f.headX, f.headY + p.headDy);
    cairo_rotate(cr, p.headTilt);
    drawHead(cr, look, p);
    cairo_restore(cr);

    // Drips come last, over fur and clothes, and still inside the dog's transform, so they move
    // with it. The 9-unit stagger keeps them from falling in line, and the remainder sends a drop
    // back to the top after 30 units: drop 3 at legPhase 0.25 is at 10 + 27 = 37, which becomes 7.
    if (p.wet) {
        // Drips running off the fur.
        for (int i = 0; i < 5; ++i) {
            const double dx = -50 + i * 26,
                         dy = f.bodyY + 20 + std::fmod(p.legPhase * 40 + i * 9, 30);
            cairo_move_to(cr, dx, dy);
            cairo_curve_to(cr, dx - 4, dy + 7, dx - 3, dy + 11, dx, dy + 11);
            cairo_curve_to(cr, dx + 3, dy + 11, dx + 4, dy + 7, dx, dy);
            fillOutline(cr, kBlueTear, 2);
        }
    }
    cairo_restore(cr);
}

}  // namespace actorart
