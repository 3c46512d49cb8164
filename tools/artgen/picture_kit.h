#pragma once

#include "tools/art_manifest.h"
#include "tools/artgen/art_canvas.h"

#include <string>

// Pieces shared by the picture kinds: the button body in its three states, and the kinds that
// show items, scenes and backdrops.
namespace artgen {

enum class State { Normal, Pressed, Disabled };

bool parseState(const std::string& text, State& state);

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double cx() const { return x + w / 2; }
    double cy() const { return y + h / 2; }
};

enum class Shape { Rect, Round, Tab };

// Draws a raised button body filling the canvas: "on" is pressed (darker, pushed down),
// "disabled" is grey. Returns the face where the content goes.
Box drawButtonBody(cairo_t* cr, double w, double h, Rgb tone, State state, Shape shape);

bool drawLookButton(const art::ArtEntry& e, cairo_t* cr, std::string& error);
bool drawWeatherButton(const art::ArtEntry& e, cairo_t* cr, std::string& error);
bool drawShopItem(const art::ArtEntry& e, cairo_t* cr, std::string& error);
bool drawAlbumCell(const art::ArtEntry& e, cairo_t* cr, std::string& error);
bool drawTweetIcon(const art::ArtEntry& e, cairo_t* cr, std::string& error);
bool drawBackground(const art::ArtEntry& e, cairo_t* cr, std::string& error);
bool drawBanner(const art::ArtEntry& e, cairo_t* cr, std::string& error);

}  // namespace artgen
