#pragma once

#include <string>
#include <vector>

#include "dog.h"

namespace actorart {

// One skeleton of the dog: a programme's first or second animation, its frames side by side.
struct CharaShot {
    int type;
    bool second;
    int frames;
    double fps;
};

// Frames are squares of this many pixels (one design unit a pixel).
inline constexpr int kCharaFrame = 300;

// Every skeleton that a programme or its routines load.
const std::vector<CharaShot>& charaShots();

// Draws frame `index` of a shot into a cleared frame-sized context; with `dogLayer` the dog is
// also drawn alone into that one (the weather and props left out).
void drawCharaFrame(cairo_t* frame, cairo_t* dogLayer, Look look, const CharaShot& shot, int index);

// Draws every skeleton that the dog's programmes load, for every look, under `root`.
// Returns the number of files that could not be written.
int writeCharaArt(const std::string& root);

}  // namespace actorart
