#pragma once

#include "tools/artgen/art_canvas.h"

#include <string>

// The drawn figures of the art: the dog in its five looks and its moods, the weather symbols and
// the small flat icons on buttons.
namespace artgen {

enum class Look { Normal, Gyaru, Rapper, Mother, God };
enum class Mood { Calm, Happy, Lonely, Tired, Soaked, Buried, Blown, Hurt };
enum class Weather { Room, Fine, Rain, Snow, Typhoon, Hail, Now };

// Names as the manifest writes them ("normal"/"pomuta", "gyaru", ..., "fine"/"sunny", ...), or
// the look's number 1-5 and the weather's kind 0-5.
bool lookFromName(const std::string& name, Look& look);
bool weatherFromName(const std::string& name, Weather& weather);

// The dog's head centred on (cx, cy) with radius r, ears and the look's headwear included.
void drawDogFace(cairo_t* cr, double cx, double cy, double r, Look look, Mood mood);
// The whole dog standing with its feet on y = baseY, about `height` tall.
void drawDog(cairo_t* cr, double cx, double baseY, double height, Look look, Mood mood);

// A weather symbol filling about a size x size square centred on (cx, cy).
void drawWeatherSymbol(cairo_t* cr, Weather weather, double cx, double cy, double size);

// A flat icon (home, gear, shirt, note, bag, help, paw, bird, close, left, right, music, check,
// lock) in one colour, filling about a size x size square. False for an unknown name.
bool drawIcon(cairo_t* cr, const std::string& name, double cx, double cy, double size, Rgb colour);

// Runs `draw` and lays its shape down in one flat colour: the grey silhouettes of locked items.
template <typename Draw>
void drawSilhouette(cairo_t* cr, Rgb colour, Draw draw) {
    cairo_push_group(cr);
    draw();
    cairo_pattern_t* shape = cairo_pop_group(cr);
    setColor(cr, colour);
    cairo_mask(cr, shape);
    cairo_pattern_destroy(shape);
}

}  // namespace artgen
