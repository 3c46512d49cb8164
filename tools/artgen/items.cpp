// The pictures that show things of the app's world: the looks and weathers as buttons and shop
// items, the album's scenes, the tweet pictures, the backdrops and the banners.
#include "tools/artgen/figures.h"
#include "tools/artgen/picture_kit.h"
#include "tools/artgen/scenery.h"

#include <cmath>

namespace artgen {

namespace {

using art::ArtEntry;

// A missing state counts as "off". The three readers here share one contract: on false, error
// names the rejected value and the caller returns at once without using the output argument.
bool stateOf(const ArtEntry& e, State& state, std::string& error) {
    if (!parseState(e.param("state", "off"), state)) {
        error = "unknown state '" + e.param("state") + "'";
        return false;
    }
    return true;
}

// There is no default look, unlike the state. The name or number has to be one that lookFromName
// accepts.
bool lookOf(const ArtEntry& e, Look& look, std::string& error) {
    if (!lookFromName(e.param("look"), look)) {
        error = "unknown look '" + e.param("look") + "'";
        return false;
    }
    return true;
}

bool weatherOf(const ArtEntry& e, Weather& weather, std::string& error) {
    if (!weatherFromName(e.param("weather"), weather)) {
        error = "unknown weather '" + e.param("weather") + "'";
        return false;
    }
    return true;
}

// The text is white when it stands on a greyed-out button and dark brown on the cream one, so that
// it stays readable on both.
TextStyle inkStyle(double px, bool grey) {
    TextStyle style;
    style.px = px;
    style.colour = grey ? palette::white : palette::darkBrown;
    return style;
}

// A square button with a picture above its caption; disabled ones show the picture as a grey
// silhouette and a question mark instead of the caption.
template <typename DrawPicture>
void pictureButton(const ArtEntry& e, cairo_t* cr, State state, const std::string& caption,
                   DrawPicture drawPictureAt) {
    // All positions below scale from the face box. With a face 200 high, the picture's centre lies
    // 84 below the top, its size is 120, the disc behind it has radius 66, and the caption is
    // centred 172 below the top in 34 px letters.
    const Box face = drawButtonBody(cr, e.width, e.height, palette::cream, state, Shape::Rect);
    const bool grey = state == State::Disabled;
    const double pcx = face.cx(), pcy = face.y + face.h * 0.42, size = face.h * 0.6;
    // The disc is half transparent when disabled, because the silhouette on it has the same dark
    // grey and would vanish against a solid one.
    circlePath(cr, pcx, pcy, size * 0.55);
    setColor(cr, grey ? palette::greyDark : palette::white, grey ? 0.4 : 1.0);
    cairo_fill(cr);
    if (grey) {
        // Only the coverage of the picture survives here, not its colours, so the same drawing
        // callback serves both the normal and the disabled button.
        drawSilhouette(cr, palette::greyDark, [&] { drawPictureAt(pcx, pcy, size); });
    } else {
        drawPictureAt(pcx, pcy, size);
    }
    drawText(cr, grey ? "？" : caption, face.cx(), face.y + face.h * 0.86, face.w * 0.92,
             face.h * 0.24, inkStyle(face.h * 0.17, grey));
}

}  // namespace

bool drawLookButton(const ArtEntry& e, cairo_t* cr, std::string& error) {
    State state;
    Look look;
    // The checks run in order and stop at the first failure, so error holds one reason. The look
    // is checked even for a disabled button, which then ignores it.
    if (!stateOf(e, state, error) || !lookOf(e, look, error)) {
        return false;
    }
    // A look not owned yet shows the plain dog's silhouette, so it gives nothing away.
    if (state == State::Disabled) {
        look = Look::Normal;
    }
    pictureButton(e, cr, state, e.param("caption"), [&](double cx, double cy, double size) {
        // The head sits slightly below the centre to leave room for ears and headwear. For a size
        // of 120 its radius is 40.8 and it moves down by 4.8.
        drawDogFace(cr, cx, cy + size * 0.04, size * 0.34, look, Mood::Happy);
    });
    return true;
}

bool drawWeatherButton(const ArtEntry& e, cairo_t* cr, std::string& error) {
    State state;
    Weather weather;
    if (!stateOf(e, state, error) || !weatherOf(e, weather, error)) {
        return false;
    }
    // Disabled weathers keep their own symbol, so unlike the looks their silhouette still shows
    // which weather it is.
    pictureButton(e, cr, state, e.param("caption"), [&](double cx, double cy, double size) {
        drawWeatherSymbol(cr, weather, cx, cy, size * 0.85);
    });
    return true;
}

bool drawShopItem(const ArtEntry& e, cairo_t* cr, std::string& error) {
    State state;
    if (!stateOf(e, state, error)) {
        return false;
    }
    // rfind with position 0 tests only the start of the string, so any state beginning with
    // "secret" counts. It must also be a state that parseState accepts, since that check comes
    // first.
    const bool secret = e.param("state").rfind("secret", 0) == 0;
    // Every item value other than "chara" is handled as a weather.
    const bool chara = e.param("item") == "chara";
    Look look = Look::Normal;
    Weather weather = Weather::Fine;
    // Only the parameter that belongs to the item's kind is read and checked; the other variable
    // keeps its default and is not drawn.
    if (chara ? !lookOf(e, look, error) : !weatherOf(e, weather, error)) {
        return false;
    }
    // A secret look shows the plain dog's silhouette, so it gives nothing away.
    if (secret) {
        look = Look::Normal;
    }
    const Box face = drawButtonBody(cr, e.width, e.height, palette::cream, state, Shape::Rect);
    // The thumbnail is a square at the left. With a face 100 high it is 84 wide and starts 10 in
    // and 8 down, which leaves 8 free below it.
    const double thumb = face.h * 0.84, tx = face.x + face.h * 0.1, ty = face.y + face.h * 0.08;
    roundRectPath(cr, tx, ty, thumb, thumb, 16);
    fillAndStroke(cr, secret ? hex(0xDDD9D3) : palette::white, palette::brown, 3);
    // One callback draws both versions, so the silhouette lines up with the open picture. It sees
    // the look by reference, after a secret one has been replaced.
    auto picture = [&] {
        if (chara) {
            drawDogFace(cr, tx + thumb / 2, ty + thumb * 0.52, thumb * 0.3, look, Mood::Happy);
        } else {
            drawWeatherSymbol(cr, weather, tx + thumb / 2, ty + thumb / 2, thumb * 0.8);
        }
    };
    if (secret) {
        drawSilhouette(cr, palette::greyDark, picture);
    } else {
        picture();
    }
    // The text column begins 0.15 of the face height after the thumbnail and ends 14 before the
    // face's right edge. Both lines are centred in it.
    const double left = tx + thumb + face.h * 0.15, right = face.x + face.w - 14;
    TextStyle name = inkStyle(face.h * 0.34, false);
    drawText(cr, secret ? "？？？" : e.param("caption"), (left + right) / 2, face.y + face.h * 0.33,
             right - left, face.h * 0.45, name);
    TextStyle price = inkStyle(face.h * 0.24, false);
    price.colour = darker(palette::orange, 0.15);
    // The price is shown for secret items too; only the name is hidden.
    drawText(cr, e.param("price") + " 骨ポイント", (left + right) / 2, face.y + face.h * 0.72,
             right - left, face.h * 0.35, price);
    return true;
}

bool drawAlbumCell(const ArtEntry& e, cairo_t* cr, std::string& error) {
    State state;
    if (!stateOf(e, state, error)) {
        return false;
    }
    const Box face = drawButtonBody(cr, e.width, e.height, palette::cream, state, Shape::Rect);
    const double th = face.h * 0.84, tw = th * 1.45;
    const double tx = face.x + face.h * 0.08, ty = face.y + face.h * 0.08;
    const double left = tx + tw + 16, right = face.x + face.w - 12;
    // A locked cell is finished here, before look, weather and level are read, so its entry does
    // not need them.
    if (state == State::Disabled) {
        roundRectPath(cr, tx, ty, tw, th, 12);
        fillAndStroke(cr, hex(0xD5D1CB), palette::greyDark, 3);
        drawIcon(cr, "lock", tx + tw / 2, ty + th / 2, th * 0.6, palette::greyDark);
        drawText(cr, "まだ見ていないシーン", (left + right) / 2, face.cy(), right - left,
                 face.h * 0.5, inkStyle(face.h * 0.24, true));
        return true;
    }
    Look look;
    Weather weather;
    if (!lookOf(e, look, error) || !weatherOf(e, weather, error)) {
        return false;
    }
    const int level = static_cast<int>(e.number("level", 1));
    if (level < 1 || level > 3) {
        error = "level must be 1 to 3";
        return false;
    }
    const int w = static_cast<int>(weather);
    // Each level takes the next block of five programme numbers. Fine to Hail are 1 to 5, so level
    // 1 gives 4 to 8, level 2 gives 9 to 13 and level 3 gives 14 to 18. Snow (3) at level 2 is 11.
    const SceneMood scene = sceneForProgramme(level == 1 ? w + 3 : level == 2 ? w + 8 : w + 13);
    // The clip keeps the scenery and the dog inside the rounded corners. It must be undone before
    // the border is stroked, or the outer half of that line would be cut off.
    cairo_save(cr);
    roundRectPath(cr, tx, ty, tw, th, 12);
    cairo_clip(cr);
    SceneryOptions options;
    options.horizon = 0.68;
    options.evening = scene.late;
    options.detail = 1.2;
    drawScenery(cr, weather, tx, ty, tw, th, options);
    drawSceneDog(cr, tx + tw / 2, ty + th * 0.95, th * 0.7, look, scene);
    cairo_restore(cr);
    // The path has to be built again because cairo_clip consumed the first one.
    roundRectPath(cr, tx, ty, tw, th, 12);
    setColor(cr, palette::brown);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Both name tables are indexed by the enum's value, so their order must follow Look and
    // Weather. The empty first weather name stands for Room.
    static const char* lookNames[] = {"ポムタ", "ぎゃる", "らっぱー", "おかん", "かみさま"};
    static const char* weatherNames[] = {"", "はれ", "あめ", "ゆき", "たいふう", "ひょう"};
    static const char* levels[] = {"２時間未満", "２時間以上（のーまる）", "２時間以上（レア）"};
    const double lineH = face.h * 0.3;
    TextStyle style = inkStyle(face.h * 0.22, false);
    const std::string line1 = std::string("みため：") + lookNames[static_cast<int>(look)] +
                              "　てんこう：" + weatherNames[w];
    drawText(cr, line1, (left + right) / 2, face.y + face.h * 0.3, right - left, lineH, style);
    // The first line is already drawn, so the orange of a rare scene colours only the second one.
    if (scene.rare) {
        style.colour = darker(palette::orange, 0.2);
    }
    drawText(cr, std::string("残業：") + levels[level - 1], (left + right) / 2,
             face.y + face.h * 0.68, right - left, lineH, style);
    return true;
}

bool drawTweetIcon(const ArtEntry& e, cairo_t* cr, std::string& error) {
    Look look;
    if (!lookOf(e, look, error)) {
        return false;
    }
    const int anim = static_cast<int>(e.number("anim", 0));
    // The default of 0 is out of range on purpose of this check: an entry without anim is reported
    // as an error instead of getting some scene.
    if (anim < 1 || anim > 18) {
        error = "anim must be 1 to 18";
        return false;
    }
    const SceneMood scene = sceneForProgramme(anim);
    const double w = e.width, h = e.height;
    SceneryOptions options;
    options.horizon = 0.66;
    options.evening = scene.late;
    options.detail = 1.1;
    // The weather comes from the programme here, not from a parameter as in the album.
    drawScenery(cr, scene.weather, 0, 0, w, h, options);
    drawSceneDog(cr, w / 2, h * 0.9, h * 0.62, look, scene);
    // The line is 6 wide and centred on a path 3 inside the edge, so it covers exactly the outer 6
    // pixels and nothing is cut off.
    cairo_rectangle(cr, 3, 3, w - 6, h - 6);
    setColor(cr, scene.rare ? palette::gold : palette::brown);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    return true;
}

// "loading" is drawn on top of the "page" pattern, while any other style must be the name of a
// weather and gives plain scenery without the dog.
bool drawBackground(const ArtEntry& e, cairo_t* cr, std::string& error) {
    const std::string style = e.param("style");
    const double w = e.width, h = e.height;
    if (style == "page" || style == "loading") {
        cairo_rectangle(cr, 0, 0, w, h);
        setColor(cr, palette::cream);
        cairo_fill(cr);
        // The loops run past the right and bottom edges so that no gap appears there, and odd rows
        // shift by half a column. A 640 x 960 picture gets 7 columns and 12 rows.
        for (int row = 0; row * 90 < h + 90; ++row) {
            for (int col = 0; col * 110 < w + 110; ++col) {
                drawIcon(cr, "paw", col * 110 + (row % 2) * 55, row * 90 + 30, 30,
                         darker(palette::cream, 0.06));
            }
        }
        if (style == "page") {
            return true;
        }
        // The title picture: the app's name over a warm sky, the town where the dog waits.
        cairo_rectangle(cr, 0, 0, w, h * 0.45);
        // At 0.7 opacity the sky tints the upper part but lets the paws show through.
        setColor(cr, hex(0xFFE3B8), 0.7);
        cairo_fill(cr);
        TextStyle title;
        title.px = 140;
        title.colour = palette::orange;
        title.outline = 9;
        title.outlineColour = palette::darkBrown;
        // The picture is centred on the screen, so a 2:3 screen shows it from about 0.16 of its
        // height down (a 16:9 one from 0.09): the dog's face and the name start below that.
        drawDogFace(cr, w / 2, h * 0.2, 44, Look::Normal, Mood::Happy);
        drawText(cr, "ポムタ", w / 2, h * 0.29, w * 0.9, 200, title);
        TextStyle sub;
        sub.px = 34;
        sub.colour = palette::darkBrown;
        drawText(cr, "はやく帰ろう！ ぼくが待ってるよ", w / 2, h * 0.37, w * 0.9, 60, sub);
        cairo_rectangle(cr, 0, h * 0.88, w, h * 0.12);
        setColor(cr, hex(0x8CCB5E));
        cairo_fill(cr);
        // The houses use fixed pixels: they start at x 30, 160, 290, 420 and 550, and the last
        // ends at 640. Their heights are 90, 120, 150, 90 and 120, and each stands on the top edge
        // of the green ground.
        for (int i = 0; i < 5; ++i) {
            const double bx = 30 + i * 130, by = h * 0.88;
            cairo_rectangle(cr, bx, by - 90 - (i % 3) * 30, 90, 90 + (i % 3) * 30);
            fillAndStroke(cr, i % 2 ? palette::cream2 : hex(0xF4C9A0), palette::brown, 3);
        }
        return true;
    }
    Weather weather;
    // Now is a known name but is refused as a backdrop, with the same error as an unknown one.
    if (!weatherFromName(style, weather) || weather == Weather::Now) {
        error = "unknown background style '" + style + "'";
        return false;
    }
    // The dog stands about 0.4 of the visible height up; with the picture centred on the
    // window that is a little below the middle of the picture.
    SceneryOptions options;
    options.horizon = 0.52;
    drawScenery(cr, weather, 0, 0, w, h, options);
    return true;
}

bool drawBanner(const ArtEntry& e, cairo_t* cr, std::string& error) {
    Rgb tone;
    if (!namedColour(e.param("tone", "orange"), tone)) {
        error = "unknown tone '" + e.param("tone") + "'";
        return false;
    }
    const double w = e.width, h = e.height;
    // The whole area is painted brown first; the toned panel, 5 smaller on each side, leaves it
    // visible as the frame and in the rounded corners.
    cairo_rectangle(cr, 0, 0, w, h);
    setColor(cr, palette::brown);
    cairo_fill(cr);
    roundRectPath(cr, 5, 5, w - 10, h - 10, 14);
    setColor(cr, tone);
    cairo_fill(cr);
    // Six slanted stripes are collected in one path and stroked together after the loop. On wide
    // letters they start 90 apart, and those beyond the right edge simply fall off the picture.
    for (int i = 0; i < 6; ++i) {
        cairo_move_to(cr, w * 0.25 + i * 90, h);
        cairo_line_to(cr, w * 0.25 + i * 90 + 50, 0);
    }
    setColor(cr, palette::white, 0.15);
    cairo_set_line_width(cr, 24);
    cairo_stroke(cr);
    drawDogFace(cr, h * 0.62, h * 0.52, h * 0.3, Look::Normal, Mood::Happy);
    TextStyle title;
    title.px = h * 0.36;
    title.outline = 3;
    title.outlineColour = darker(tone, 0.45);
    const std::string sub = e.param("sub");
    // The head reaches to 0.92 of the height from the left, so text starting at 1.2 stays clear of
    // it. For a banner 100 high that is 92 against 120.
    const double left = h * 1.2, right = w - 16;
    // A title alone is centred vertically; with a sub line it moves up to 0.38 of the height to
    // make room for the line at 0.75.
    drawText(cr, e.param("text"), (left + right) / 2, sub.empty() ? h / 2 : h * 0.38, right - left,
             h * 0.5, title);
    if (!sub.empty()) {
        TextStyle small;
        small.px = h * 0.2;
        small.colour = palette::darkBrown;
        drawText(cr, sub, (left + right) / 2, h * 0.75, right - left, h * 0.3, small);
    }
    return true;
}

}  // namespace artgen
