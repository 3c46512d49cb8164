// Renders every look in every programme over its weather, and every weather kind alone, to PNG
// files, with one contact sheet per look, so the art can be reviewed without running the app.
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "actors/chara.h"
#include "actors/chara_rules.h"
#include "actors/weather.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/testing.h"

namespace {

using actors::Chara;
using actors::CharaType;
using actors::Weather;
using actors::WeatherType;

// The weather a programme is shown in: the overtime scenes follow their weather, the rest stand
// in the room (walking, the touch) or in fine weather (the first half hour).
WeatherType weatherOf(int animType) {
    // The tests run in rising order, so each bound relies on the smaller numbers having returned
    // already. From 4 on, the weathers repeat in groups of five: 4 to 8, 9 to 13 and 14 to 18 each
    // map to weather numbers 1 to 5, so programmes 6, 11 and 16 all get number 3.
    if (animType <= 2)
        return actors::WeatherType::Room;
    if (animType == 3)
        return actors::WeatherType::Fine;
    if (animType <= 8)
        return actors::weatherFromNumber(animType - 3);
    if (animType <= 13)
        return actors::weatherFromNumber(animType - 8);
    return actors::weatherFromNumber(animType - 13);
}

// A moment at which the programme shows what it is about.
double momentOf(int animType) {
    // A programme with no case of its own, such as 5 or 14, is captured at 1.2. Programme 0 never
    // comes here, because renderScene uses 1.0 for a scene of weather alone.
    switch (animType) {
        case 1:
            return 4.0;  // walking
        case 4:
        case 13:
        case 16:
            return 2.6;  // the loop after the intro
        case 8:
            return 0.9;
        case 17:
            return 1.3;
        case 18:
            return 2.0;
        default:
            return 1.2;
    }
}

// Without a programme (animType 0) only the weather is drawn and the look is not used.
bool renderScene(const std::string& path, WeatherType weather, CharaType look, int animType,
                 cairo_surface_t** keep) {
    engine::testing::Harness harness;
    engine::Log::shared().setEcho(false);
    auto& director = engine::Director::shared();
    auto* scene = engine::Scene::create();
    // The weather is added in two halves, one at order 0 and one at order 4. The dog goes in at 3,
    // between them, so the second half can cover it.
    scene->addChild(Weather::create(weather, false), 0, 0);
    if (animType > 0) {
        const engine::Size size = director.visibleSize();
        scene->addChild(Chara::create(look, animType, 1, static_cast<int>(0.5f * size.width),
                                      static_cast<int>(0.4f * size.height)),
                        3, 7);
    }
    scene->addChild(Weather::create(weather, true), 4, 1);
    director.runWithScene(scene);
    // The clock is moved after the scene starts and before the frame is taken, so the picture
    // shows the chosen moment and not the first frame.
    harness.advance(animType > 0 ? momentOf(animType) : 1.0);

    engine::Frame frame = engine::Renderer::shared().renderFrame();
    if (frame.empty() || !frame.writePng(path)) {
        std::fprintf(stderr, "gallery: cannot write %s\n", path.c_str());
        return false;
    }
    // The frame is local to this call, so the caller gets a reference of its own and must destroy
    // it. On failure keep is left untouched, which is why main sets its pointer to null first.
    if (keep) {
        *keep = cairo_surface_reference(frame.surface());
    }
    return true;
}

bool writeSheet(const std::string& path, const std::vector<cairo_surface_t*>& cells, int columns) {
    if (cells.empty())
        return false;
    // The first cell sets the grid for the whole sheet, at a quarter of its size to match the 0.25
    // scale below. The cells are expected to share one size, and they stay owned by the caller.
    const int cw = cairo_image_surface_get_width(cells[0]) / 4;
    const int ch = cairo_image_surface_get_height(cells[0]) / 4;
    // Rounds up so that a part-filled last row still gets space: with 6 columns, 18 cells need 3
    // rows and 19 need 4.
    const int rows = static_cast<int>((cells.size() + columns - 1) / columns);
    cairo_surface_t* sheet =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, cw * columns, ch * rows);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (size_t i = 0; i < cells.size(); ++i) {
        // Save and restore keep the shift and the scale from piling up from cell to cell. They
        // also let the number below be drawn in full sheet pixels. With 6 columns, i = 6 lands in
        // column 0 of row 1 and is labelled 7.
        cairo_save(cr);
        cairo_translate(cr, static_cast<double>(i % columns) * cw,
                        static_cast<double>(i / columns) * ch);
        cairo_scale(cr, 0.25, 0.25);
        cairo_set_source_surface(cr, cells[i], 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 16);
        cairo_move_to(cr, static_cast<double>(i % columns) * cw + 6,
                      static_cast<double>(i / columns) * ch + 20);
        cairo_show_text(cr, std::to_string(i + 1).c_str());
    }
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(sheet, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    std::error_code ec;
    // With an error code this call reports failure without throwing, and a folder that already
    // exists is not an error.
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "gallery: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    int failures = 0;
    for (int kind = 0; kind <= 5; ++kind)
        failures += renderScene(out + "/weather_" + std::to_string(kind) + ".png",
                                actors::weatherFromNumber(kind), CharaType::Pomuta, 0, nullptr)
                        ? 0
                        : 1;
    for (int number = 1; number <= actors::kCharaTypeCount; ++number) {
        const CharaType look = actors::charaFromNumber(number);
        const std::string name = actors::charaLookName(look);
        std::vector<cairo_surface_t*> cells;
        for (int type = actors::kFirstAnimType; type <= actors::kLastAnimType; ++type) {
            cairo_surface_t* cell = nullptr;
            const std::string path = out + "/" + name + "_" + std::to_string(type) + ".png";
            // A failed scene adds to the count and leaves no cell, so the sheet is still made from
            // the scenes that worked.
            if (renderScene(path, weatherOf(type), look, type, &cell))
                cells.push_back(cell);
            else
                ++failures;
        }
        // With no cells at all writeSheet returns false, so a look whose scenes all failed counts
        // one failure more than its scenes.
        if (!writeSheet(out + "/sheet_" + name + ".png", cells, 6))
            ++failures;
        // Gives back the references renderScene took, once the sheet no longer needs the pixels.
        for (auto* c : cells) cairo_surface_destroy(c);
    }
    // The count is reduced to 1 because an exit status commonly keeps only its low eight bits,
    // where 256 failures would read as success.
    return failures ? 1 : 0;
}
