#pragma once

#include "tools/art_manifest.h"
#include "tools/artgen/art_canvas.h"

#include <string>

// Draws one manifest picture by its kind. Kinds and their parameters:
//   button        caption, tone, captionColour, icon, shape=rect|round|tab, state=off|on|disabled
//   check         caption, state (off: empty box, on: ticked)
//   field         a white time field the code writes its label on
//   header        title, style=top (My Page's tall header)
//   bar           the menu bar's background
//   board         title="TEXT@x,y" on a ribbon, text1.. ="TEXT@x,y" (fractions from bottom-left)
//   dialog        the dog dialog
//   caption       text, colour, outline: a free-standing caption picture
//   tag           text, tone: a small pill label
//   weather_icon  weather
//   balloon       tail=left|right|center
//   talk_icon     the blinking "more" mark of a balloon
//   cell          fill, text, colour: a table cell or heading
//   frame         frame, frames: one step of the selection marker's animation
//   look_button   look, caption, state
//   weather_button weather, caption, state
//   shop_item     item=chara|weather, look or weather, caption, price,
//   state=off|secret_off|secret_on album_cell    look, weather, level, state=off|on|disabled
//   tweet_icon    look, anim
//   background    style=page|loading|room|fine|rain|snow|typhoon|hail
//   banner        text, sub, tone
//   finger        the pointing hand
//   touch         the invisible touch area of the dog
namespace artgen {

bool isPictureKind(const std::string& kind);

// Draws the entry on a canvas of its size; false with `error` set for an unknown kind or value.
bool drawPicture(const art::ArtEntry& entry, Canvas& canvas, std::string& error);

}  // namespace artgen
