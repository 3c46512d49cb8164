/*
 * Declares drawing helpers that paint one prop each through a cairo context, at a position and
 * mostly with a size given by the caller. The weather skeletons, the overlay pictures and the
 * loading and bone animations are put together from calls to some of them. They return nothing, so
 * a caller learns of a failure only when it writes the finished picture.
 */
#pragma once

#include "paint.h"

// Things drawn around the dog and in the weather art.
namespace actorart {

void cloud(cairo_t* cr, double x, double y, double scale, Rgb fill);
// A negative slant leans the streak left, so callers drawing into a tight picture shift x right to
// make room.
void rainStreak(cairo_t* cr, double x, double y, double length, double slant, double width,
                Rgb color, double alpha);
void snowFlake(cairo_t* cr, double x, double y, double r, double alpha = 1);
void hailStone(cairo_t* cr, double x, double y, double r);
void heart(cairo_t* cr, double x, double y, double size, Rgb fill);
void note(cairo_t* cr, double x, double y, double size);
void star(cairo_t* cr, double x, double y, double r, Rgb fill);
void sparkle(cairo_t* cr, double x, double y, double r);
void sleepZ(cairo_t* cr, double x, double y, double size);
void windLine(cairo_t* cr, double x, double y, double length, double curl, double alpha);
void umbrella(cairo_t* cr, double x, double y, double r, double tilt, Rgb canopy, bool broken);
void wallClock(cairo_t* cr, double x, double y, double r, double hourAngle);
void rainbow(cairo_t* cr, double x, double y, double r);
void snowman(cairo_t* cr, double x, double y, double size);
void snowMound(cairo_t* cr, double x, double y, double w, double h);
void puddle(cairo_t* cr, double x, double y, double rx, double ry);
void pot(cairo_t* cr, double x, double y, double w, double h);
void bone(cairo_t* cr, double x, double y, double length, double angle);
void leaf(cairo_t* cr, double x, double y, double size, double angle);
void text(cairo_t* cr, double x, double y, double size, const char* utf8, Rgb fill, Rgb outline);

}  // namespace actorart
