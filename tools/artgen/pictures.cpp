/*
 * Turns one manifest entry into a picture: the kind is looked up in a table, and the drawer found
 * there paints onto the canvas with cairo from the entry's size and parameters. Bad values put a
 * reason in error and give false, which is passed straight up to the caller. Later shapes cover
 * earlier ones, so shadows and bodies come before the faces and lettering that lie on them. The
 * button body and the state parser are declared in picture_kit.h so that other drawers can use
 * them too.
 */
#include "tools/artgen/pictures.h"

#include "tools/artgen/figures.h"
#include "tools/artgen/picture_kit.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

namespace artgen {

namespace {

using art::ArtEntry;

// Turns a backslash followed by n into a real line break, so a one-line value can hold several
// lines. A backslash before anything else, or at the very end, is kept.
std::string text(const ArtEntry& e, const std::string& key) {
    std::string raw = e.param(key), out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += raw[i];
        }
    }
    return out;
}

// A false return leaves a message naming both the value and the key, so callers can chain calls
// with || and stop at the first bad colour.
bool colourParam(const ArtEntry& e, const std::string& key, const std::string& fallback, Rgb& out,
                 std::string& error) {
    const std::string name = e.param(key, fallback);
    if (!namedColour(name, out)) {
        error = "unknown colour '" + name + "' for " + key;
        return false;
    }
    return true;
}

// "TEXT@x,y" with x and y fractions measured from the bottom-left, as the scenes place things.
bool placedText(const std::string& placement, std::string& words, double& fx, double& fy) {
    const auto at = placement.rfind('@');
    if (at == std::string::npos) {
        return false;
    }
    words = placement.substr(0, at);
    char* end = nullptr;
    fx = std::strtod(placement.c_str() + at + 1, &end);
    if (end == nullptr || *end != ',') {
        return false;
    }
    fy = std::strtod(end + 1, &end);
    return end != nullptr && *end == '\0';
}

// Caption alone, icon alone, or both: stacked on a squarish face, side by side on a wide one.
// Positions come from the face that drawButtonBody returns, not from the canvas, so the content
// moves down with a pressed button.
bool drawButton(const ArtEntry& e, cairo_t* cr, std::string& error) {
    State state;
    if (!parseState(e.param("state", "off"), state)) {
        error = "unknown state '" + e.param("state") + "'";
        return false;
    }
    Rgb tone, captionColour;
    if (!colourParam(e, "tone", "orange", tone, error) ||
        !colourParam(e, "captionColour", "white", captionColour, error)) {
        return false;
    }
    const std::string shapeName = e.param("shape", "rect");
    const Shape shape = shapeName == "round" ? Shape::Round
                        : shapeName == "tab" ? Shape::Tab
                                             : Shape::Rect;
    const Box face = drawButtonBody(cr, e.width, e.height, tone, state, shape);
    // drawButtonBody swaps a disabled tone for grey on its own copy, so the swap is repeated here
    // to keep the lettering's outline in step with the body.
    const Rgb base = state == State::Disabled ? palette::grey : tone;
    const Rgb ink = state == State::Disabled ? palette::white : captionColour;
    const std::string caption = text(e, "caption");
    const std::string icon = e.param("icon");
    TextStyle style;
    style.colour = ink;
    // Light lettering gets a dark outline, dark lettering none. The test adds up the channels: 1,
    // 1, 1 makes 3 and passes 2.4, while 1, 0.8, 0.4 makes 2.2 and does not. The width stays at
    // 1.5 up to a face height of 50.
    style.outline = ink.r + ink.g + ink.b > 2.4 ? std::max(1.5, face.h * 0.03) : 0;
    style.outlineColour = darker(base, 0.45);
    if (icon.empty()) {
        style.px = face.h * 0.5;
        drawText(cr, caption, face.cx(), face.cy(), face.w * 0.88, face.h * 0.85, style);
        return true;
    }
    bool drawn = true;
    if (caption.empty()) {
        drawn = drawIcon(cr, icon, face.cx(), face.cy(), std::min(face.w, face.h) * 0.62, ink);
    } else if (face.w / face.h < 1.5) {
        drawn = drawIcon(cr, icon, face.cx(), face.y + face.h * 0.36, face.h * 0.46, ink);
        style.px = face.h * 0.2;
        drawText(cr, caption, face.cx(), face.y + face.h * 0.78, face.w * 0.94, face.h * 0.3,
                 style);
    } else {
        // A 200 by 80 button has a face of 194 by 68 starting at x 3. The icon is centred at 40.4,
        // and the caption gets the room from left, 67.6, to the face's right edge at 197: centre
        // 132.3, width 123.4 once 6 is held back as a margin.
        const double iconSize = face.h * 0.62;
        drawn = drawIcon(cr, icon, face.x + face.h * 0.55, face.cy(), iconSize, ink);
        style.px = face.h * 0.46;
        const double left = face.x + face.h * 0.95;
        drawText(cr, caption, (left + face.x + face.w) / 2, face.cy(), face.x + face.w - left - 6,
                 face.h * 0.85, style);
    }
    // An unknown icon comes to light after the body, and any caption, are on the canvas, so a
    // false return leaves a partly drawn picture.
    if (!drawn) {
        error = "unknown icon '" + icon + "'";
    }
    return drawn;
}

// Only the pressed state colours and ticks the box; a disabled entry is accepted and looks like an
// empty one.
bool drawCheck(const ArtEntry& e, cairo_t* cr, std::string& error) {
    State state;
    if (!parseState(e.param("state", "off"), state)) {
        error = "unknown state '" + e.param("state") + "'";
        return false;
    }
    const double w = e.width, h = e.height;
    roundRectPath(cr, 3, 3, w - 6, h - 6, h * 0.3);
    fillAndStroke(cr, palette::paper, palette::brown, 3);
    const double box = h * 0.56, bx = h * 0.25, by = (h - box) / 2;
    roundRectPath(cr, bx, by, box, box, box * 0.18);
    fillAndStroke(cr, state == State::Pressed ? palette::orange : palette::white, palette::brown,
                  3);
    if (state == State::Pressed) {
        drawIcon(cr, "check", bx + box / 2, by + box / 2, box * 0.9, palette::white);
    }
    TextStyle style;
    style.px = h * 0.42;
    style.colour = palette::darkBrown;
    const double left = bx + box + h * 0.2;
    drawText(cr, text(e, "caption"), (left + w - 8) / 2, h / 2, w - 8 - left, h * 0.8, style);
    return true;
}

bool drawField(const ArtEntry& e, cairo_t* cr) {
    const double w = e.width, h = e.height;
    roundRectPath(cr, 4, 6, w - 8, h - 8, h * 0.22);
    setColor(cr, palette::brown, 0.35);
    cairo_fill(cr);
    roundRectPath(cr, 4, 2, w - 8, h - 8, h * 0.22);
    fillAndStroke(cr, palette::white, palette::brown, 4);
    // The white field runs from 2 to h - 6, so its middle is h / 2 - 2, not h / 2.
    drawIcon(cr, "right", w - h * 0.42, h / 2 - 2, h * 0.32, palette::orange);
    return true;
}

bool drawHeader(const ArtEntry& e, cairo_t* cr) {
    const double w = e.width, h = e.height;
    // Starting 40 above the canvas pushes the rounded top corners out of sight, so just the bottom
    // ones show.
    roundRectPath(cr, 0, -40, w, h + 40 - 4, 28);
    setColor(cr, palette::darkBrown);
    cairo_fill(cr);
    roundRectPath(cr, 0, -40, w, h + 40 - 10, 26);
    setColor(cr, palette::brown);
    cairo_fill(cr);
    // A row of paws along the top edge makes the header the app's own.
    for (int i = 0; i < 9; ++i) {
        drawIcon(cr, "paw", 24 + i * 75, 14 + (i % 2) * 8, 18, lighter(palette::brown, 0.15));
    }
    // The top style gets two translucent panels in place of the title. As shares of the width they
    // cover 0.015 to 0.635 and 0.65 to 0.985, so margins and gap are equal.
    if (e.param("style") == "top") {
        roundRectPath(cr, w * 0.015, h * 0.06, w * 0.62, h * 0.82, 18);
        setColor(cr, palette::darkBrown, 0.35);
        cairo_fill(cr);
        roundRectPath(cr, w * 0.65, h * 0.06, w * 0.335, h * 0.82, 18);
        setColor(cr, palette::cream, 0.25);
        cairo_fill(cr);
        return true;
    }
    TextStyle style;
    style.px = h * 0.42;
    style.colour = palette::white;
    style.outline = 3;
    style.outlineColour = palette::darkBrown;
    drawText(cr, text(e, "title"), w / 2, (h - 10) / 2 + 4, w * 0.8, h * 0.7, style);
    drawIcon(cr, "paw", w * 0.08, (h - 10) / 2 + 4, h * 0.32, palette::orange);
    drawIcon(cr, "paw", w * 0.92, (h - 10) / 2 + 4, h * 0.32, palette::orange);
    return true;
}

bool drawBar(const ArtEntry& e, cairo_t* cr) {
    const double w = e.width, h = e.height;
    cairo_rectangle(cr, 0, 0, w, h);
    setColor(cr, hex(0x6B4529));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 0, w, 7);
    setColor(cr, palette::orange);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 7, w, 3);
    setColor(cr, palette::darkBrown);
    cairo_fill(cr);
    return true;
}

// The sheet is drawn first, then the parameters are walked and the placed words written on it. A
// malformed one stops the loop, with the sheet and any earlier words already drawn.
bool drawBoard(const ArtEntry& e, cairo_t* cr, std::string& error) {
    const double w = e.width, h = e.height;
    roundRectPath(cr, 5, 9, w - 10, h - 12, 30);
    setColor(cr, palette::darkBrown, 0.3);
    cairo_fill(cr);
    roundRectPath(cr, 5, 4, w - 10, h - 12, 30);
    fillAndStroke(cr, palette::paper, palette::brown, 6);
    roundRectPath(cr, 16, 15, w - 32, h - 34, 22);
    setColor(cr, palette::cream2);
    cairo_set_line_width(cr, 3);
    const double dash[] = {10, 8};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_stroke(cr);
    // The dash pattern stays set on the context, so without this reset later strokes would inherit
    // it.
    cairo_set_dash(cr, nullptr, 0, 0);
    for (const auto& [key, value] : e.params) {
        // rfind from position 0 can match only at the start, which makes this a prefix test: text1
        // passes, subtext does not.
        if (key != "title" && key.rfind("text", 0) != 0) {
            continue;
        }
        std::string words;
        double fx = 0, fy = 0;
        if (!placedText(value, words, fx, fy)) {
            error = key + " must be TEXT@x,y, not '" + value + "'";
            return false;
        }
        const double cx = w * fx, cy = h * (1 - fy);
        TextStyle style;
        if (key == "title") {
            // A slim banner, so that what a scene puts just under the board's top edge (the
            // shop's points) stays clear of it.
            style.px = 30;
            style.colour = palette::white;
            style.outline = 2;
            style.outlineColour = darker(palette::orange, 0.4);
            roundRectPath(cr, cx - 110, cy - 22, 220, 44, 22);
            fillAndStroke(cr, palette::orange, darker(palette::orange, 0.3), 3);
            drawText(cr, words, cx, cy, 200, 38, style);
        } else {
            style.px = 30;
            style.colour = palette::darkBrown;
            drawText(cr, words, cx, cy, w * 0.4, 60, style);
        }
    }
    return true;
}

// The order matters: sheet, then face, then paws, so that the paws end up on top of the sheet's
// edge. On a dialog 800 high the sheet starts at 56.
bool drawDialog(const ArtEntry& e, cairo_t* cr) {
    const double w = e.width, h = e.height;
    const double top = h * 0.07;  // room for the dog peeking over the edge
    roundRectPath(cr, 6, top + 8, w - 12, h - top - 12, 36);
    setColor(cr, palette::darkBrown, 0.3);
    cairo_fill(cr);
    roundRectPath(cr, 6, top, w - 12, h - top - 12, 36);
    fillAndStroke(cr, palette::paper, palette::brown, 7);
    roundRectPath(cr, 20, top + 14, w - 40, h - top - 40, 26);
    setColor(cr, palette::cream2);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    drawDogFace(cr, w / 2, top - 2, h * 0.048, Look::Normal, Mood::Happy);
    // Its front paws hold on to the edge.
    for (int side = -1; side <= 1; side += 2) {
        ellipsePath(cr, w / 2 + side * 26, top + 6, 13, 9);
        fillAndStroke(cr, palette::dog, palette::darkBrown, 3);
        for (int toe = -1; toe <= 1; toe += 2) {
            cairo_move_to(cr, w / 2 + side * 26 + toe * 4, top + 10);
            cairo_line_to(cr, w / 2 + side * 26 + toe * 4, top + 14);
        }
        setColor(cr, palette::darkBrown);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    return true;
}

bool drawCaption(const ArtEntry& e, cairo_t* cr, std::string& error) {
    TextStyle style;
    if (!colourParam(e, "colour", "white", style.colour, error) ||
        !colourParam(e, "outline", "darkbrown", style.outlineColour, error)) {
        return false;
    }
    style.px = e.height * 0.78;
    style.outline = std::max(2.0, e.height * 0.08);
    drawText(cr, text(e, "text"), e.width / 2.0, e.height / 2.0, e.width - 2, e.height, style);
    return true;
}

bool drawTag(const ArtEntry& e, cairo_t* cr, std::string& error) {
    Rgb tone;
    if (!colourParam(e, "tone", "teal", tone, error)) {
        return false;
    }
    const double w = e.width, h = e.height;
    roundRectPath(cr, 2, 2, w - 4, h - 4, (h - 4) / 2);
    fillAndStroke(cr, tone, palette::white, 2.5);
    TextStyle style;
    style.px = h * 0.55;
    drawText(cr, text(e, "text"), w / 2, h / 2, w - 14, h - 6, style);
    return true;
}

bool drawWeatherIcon(const ArtEntry& e, cairo_t* cr, std::string& error) {
    Weather weather;
    if (!weatherFromName(e.param("weather"), weather)) {
        error = "unknown weather '" + e.param("weather") + "'";
        return false;
    }
    const double size = std::min(e.width, e.height);
    circlePath(cr, e.width / 2.0, e.height / 2.0, size * 0.48);
    setColor(cr, palette::white, 0.85);
    cairo_fill(cr);
    drawWeatherSymbol(cr, weather, e.width / 2.0, e.height / 2.0, size * 0.86);
    return true;
}

// On a balloon 400 wide, left roots the tail at 288 with its tip at 306, right at 112 with the tip
// at 94, and center has both at 200. Other words are refused before any drawing.
bool drawBalloon(const ArtEntry& e, cairo_t* cr, std::string& error) {
    const std::string tail = e.param("tail", "center");
    double tx;
    if (tail == "left") {
        tx = 0.72;
    } else if (tail == "right") {
        tx = 0.28;
    } else if (tail == "center") {
        tx = 0.5;
    } else {
        error = "unknown tail '" + tail + "'";
        return false;
    }
    const double w = e.width, h = e.height, bodyH = h * 0.8;
    const double tipX = w * tx + (tail == "left" ? 18 : tail == "right" ? -18 : 0);
    roundRectPath(cr, 4, 4, w - 8, bodyH - 4, 28);
    cairo_move_to(cr, w * tx - 16, bodyH - 4);
    cairo_line_to(cr, tipX, h - 3);
    cairo_line_to(cr, w * tx + 16, bodyH - 4);
    cairo_close_path(cr);
    setColor(cr, palette::brown);
    cairo_set_line_width(cr, 8);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // Stroking used up the path, so the same outline is built again; change both copies together.
    // The white fill covers the inner half of the 8 wide line and leaves about 4 of brown around
    // the outside.
    roundRectPath(cr, 4, 4, w - 8, bodyH - 4, 28);
    cairo_move_to(cr, w * tx - 16, bodyH - 4);
    cairo_line_to(cr, tipX, h - 3);
    cairo_line_to(cr, w * tx + 16, bodyH - 4);
    cairo_close_path(cr);
    setColor(cr, palette::white);
    cairo_fill(cr);
    return true;
}

bool drawTalkIcon(const ArtEntry& e, cairo_t* cr) {
    const double w = e.width, h = e.height;
    cairo_move_to(cr, w * 0.15, h * 0.28);
    cairo_line_to(cr, w * 0.85, h * 0.28);
    cairo_line_to(cr, w * 0.5, h * 0.82);
    cairo_close_path(cr);
    fillAndStroke(cr, palette::orange, darker(palette::orange, 0.35), 2.5);
    return true;
}

bool drawCell(const ArtEntry& e, cairo_t* cr, std::string& error) {
    Rgb fill, ink;
    if (!colourParam(e, "fill", "cream", fill, error) ||
        !colourParam(e, "colour", "white", ink, error)) {
        return false;
    }
    const double w = e.width, h = e.height;
    cairo_rectangle(cr, 0, 0, w, h);
    setColor(cr, fill);
    cairo_fill(cr);
    // A line spreads half to each side of its path, so an inset of 0.75 keeps the whole 1.5 wide
    // border on the canvas.
    cairo_rectangle(cr, 0.75, 0.75, w - 1.5, h - 1.5);
    setColor(cr, darker(fill, 0.18));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    TextStyle style;
    style.px = h * 0.55;
    style.colour = ink;
    drawText(cr, text(e, "text"), w / 2, h / 2, w - 8, h - 4, style);
    return true;
}

bool drawFrame(const ArtEntry& e, cairo_t* cr) {
    const double w = e.width, h = e.height;
    const int frames = std::max(1, static_cast<int>(e.number("frames", 17)));
    // Frames count from 1, and t is the share of the loop already done. With 17 frames, frame 1
    // has t = 0 and frame 17 has 16/17, so the step back to frame 1 is as big as the others and
    // the loop runs evenly.
    const double t = (std::max(1.0, e.number("frame", 1)) - 1) / frames;
    const double r = std::min(w, h) / 2 - 10;
    // Swings from 1 at the start to 0 half-way and back. The ring follows, from width 10 and full
    // opacity to width 7 and 0.75.
    const double pulse = 0.5 + 0.5 * std::cos(t * 2 * kPi);
    circlePath(cr, w / 2, h / 2, r);
    setColor(cr, palette::orange, 0.75 + 0.25 * pulse);
    cairo_set_line_width(cr, 7 + 3 * pulse);
    cairo_stroke(cr);
    // Sparkles run once round the ring over the whole animation.
    for (int k = 0; k < 4; ++k) {
        const double a = t * 2 * kPi + k * kPi / 2 - kPi / 2;
        const double sx = w / 2 + std::cos(a) * r, sy = h / 2 + std::sin(a) * r;
        cairo_move_to(cr, sx, sy - 12);
        // Corners alternately 12 and 4 from the middle make a four-pointed star; corner 0 is the
        // move before the loop.
        for (int i = 1; i < 8; ++i) {
            const double rr = (i % 2) ? 4 : 12;
            cairo_line_to(cr, sx + std::sin(i * kPi / 4) * rr, sy - std::cos(i * kPi / 4) * rr);
        }
        cairo_close_path(cr);
        fillAndStroke(cr, palette::yellow, darker(palette::orange, 0.2), 1.5);
    }
    return true;
}

bool drawFinger(const ArtEntry& e, cairo_t* cr) {
    const double s = std::min(e.width, e.height);
    const Rgb skin = hex(0xFFD8B0), edge = palette::darkBrown;
    cairo_save(cr);
    // With the origin at the centre, the shapes can be given as fractions of s around 0, 0, and
    // the turn happens about that point.
    cairo_translate(cr, e.width / 2.0, e.height / 2.0);
    cairo_rotate(cr, -0.6);  // points down and to the left, at what it shows
    roundRectPath(cr, -s * 0.45, -s * 0.09, s * 0.5, s * 0.18, s * 0.09);
    fillAndStroke(cr, skin, edge, 3);
    // The hand starts at -0.05 s and the finger ends at 0.05 s, so drawing the hand second hides
    // the finger's end.
    roundRectPath(cr, -s * 0.05, -s * 0.2, s * 0.42, s * 0.42, s * 0.14);
    fillAndStroke(cr, skin, edge, 3);
    for (int i = 0; i < 2; ++i) {
        cairo_move_to(cr, s * 0.02, -s * 0.05 + i * s * 0.12);
        cairo_line_to(cr, s * 0.2, -s * 0.05 + i * s * 0.12);
    }
    setColor(cr, edge);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_restore(cr);
    return true;
}

bool drawTouch(const ArtEntry& e, cairo_t* cr) {
    roundRectPath(cr, 2, 2, e.width - 4, e.height - 4, 20);
    setColor(cr, palette::white, 0.3);
    cairo_fill_preserve(cr);
    const double dash[] = {8, 6};
    cairo_set_dash(cr, dash, 2, 0);
    setColor(cr, palette::brown);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    return true;
}

using Drawer = std::function<bool(const ArtEntry&, cairo_t*, std::string&)>;

// Both isPictureKind and drawPicture ask this table, so they agree on what exists, and a new kind
// needs a row here. It is built at the first call and kept. The lambdas fit drawers without an
// error parameter to the common signature.
const std::map<std::string, Drawer>& drawers() {
    static const std::map<std::string, Drawer> table = {
        {"button", drawButton},
        {"check", drawCheck},
        {"field", [](const ArtEntry& e, cairo_t* cr, std::string&) { return drawField(e, cr); }},
        {"header", [](const ArtEntry& e, cairo_t* cr, std::string&) { return drawHeader(e, cr); }},
        {"bar", [](const ArtEntry& e, cairo_t* cr, std::string&) { return drawBar(e, cr); }},
        {"board", drawBoard},
        {"dialog", [](const ArtEntry& e, cairo_t* cr, std::string&) { return drawDialog(e, cr); }},
        {"caption", drawCaption},
        {"tag", drawTag},
        {"weather_icon", drawWeatherIcon},
        {"balloon", drawBalloon},
        {"talk_icon",
         [](const ArtEntry& e, cairo_t* cr, std::string&) { return drawTalkIcon(e, cr); }},
        {"cell", drawCell},
        {"frame", [](const ArtEntry& e, cairo_t* cr, std::string&) { return drawFrame(e, cr); }},
        {"finger", [](const ArtEntry& e, cairo_t* cr, std::string&) { return drawFinger(e, cr); }},
        {"touch", [](const ArtEntry& e, cairo_t* cr, std::string&) { return drawTouch(e, cr); }},
        {"look_button", drawLookButton},
        {"weather_button", drawWeatherButton},
        {"shop_item", drawShopItem},
        {"album_cell", drawAlbumCell},
        {"tweet_icon", drawTweetIcon},
        {"background", drawBackground},
        {"banner", drawBanner},
    };
    return table;
}

}  // namespace

// The secret variants collapse into plain off and on, so a drawer that needs the difference must
// look at the word itself. Other text gives false and leaves state unchanged.
bool parseState(const std::string& text, State& state) {
    if (text == "off" || text == "secret_off") {
        state = State::Normal;
    } else if (text == "on" || text == "secret_on") {
        state = State::Pressed;
    } else if (text == "disabled") {
        state = State::Disabled;
    } else {
        return false;
    }
    return true;
}

// One outline is painted twice: a darker slab that stays put, and the face over it, which moves
// down when pressed. At 100 high the depth is 8 and the face is 86 high: raised it covers 3 to 89,
// pressed 9 to 95. The slab ends at 97 both times, so 8 or 2 of it shows below.
Box drawButtonBody(cairo_t* cr, double w, double h, Rgb tone, State state, Shape shape) {
    if (state == State::Disabled) {
        tone = palette::grey;
    }
    const double m = 3, depth = std::max(4.0, std::round(h * 0.08));
    const double push = state == State::Pressed ? depth * 0.75 : 0;
    const Rgb fill = state == State::Pressed ? darker(tone, 0.2) : tone;
    const Rgb edge = darker(tone, 0.42);
    const double line = std::max(2.5, std::min(w, h) * 0.045);
    const Box face{m, m + push, w - 2 * m, h - 2 * m - depth};
    auto path = [&](double y) {
        if (shape == Shape::Round) {
            ellipsePath(cr, face.cx(), y + face.h / 2, face.w / 2 - line / 2,
                        face.h / 2 - line / 2);
        } else if (shape == Shape::Tab) {
            const double r = face.h * 0.4;
            // A new subpath keeps the arc from being joined by a line to an earlier point. The
            // arcs round the top corners; the straight lines leave the bottom ones square.
            cairo_new_sub_path(cr);
            cairo_arc(cr, face.x + face.w - r, y + r, r, -kPi / 2, 0);
            cairo_line_to(cr, face.x + face.w, y + face.h);
            cairo_line_to(cr, face.x, y + face.h);
            cairo_arc(cr, face.x + r, y + r, r, kPi, 3 * kPi / 2);
            cairo_close_path(cr);
        } else {
            roundRectPath(cr, face.x, y, face.w, face.h, std::min(face.h * 0.38, 26.0));
        }
    };
    path(m + depth);
    fillAndStroke(cr, darker(tone, 0.35), edge, line);
    path(face.y);
    fillAndStroke(cr, fill, edge, line);
    if (state != State::Pressed) {
        // The clip cuts the pale gloss band to the face's outline, and the restore lifts it again,
        // so that content drawn on the face afterwards is not cut off.
        cairo_save(cr);
        path(face.y);
        cairo_clip(cr);
        cairo_rectangle(cr, 0, face.y, w, face.h * 0.42);
        setColor(cr, palette::white, 0.2);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    return face;
}

bool isPictureKind(const std::string& kind) {
    return drawers().count(kind) != 0;
}

// False may also come from the drawer itself, after some shapes are painted, so a failed canvas
// can hold an incomplete picture.
bool drawPicture(const art::ArtEntry& entry, Canvas& canvas, std::string& error) {
    const auto it = drawers().find(entry.kind);
    if (it == drawers().end()) {
        error = "unknown kind '" + entry.kind + "'";
        return false;
    }
    return it->second(entry, canvas.cr(), error);
}

}  // namespace artgen
