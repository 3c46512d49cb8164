/*
 * Draws frame strips and single pictures with cairo in memory and writes them below a root folder,
 * together with the atlas and JSON texts that describe a strip. The drawing itself comes from the
 * caller as a function. Each file is written under a temporary name and then renamed, and a
 * failure is passed up as false.
 */
#include "art_writer.h"

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace actorart {

namespace fs = std::filesystem;

namespace {

bool makeParent(const std::string& path) {
    std::error_code ec;
    // Folders that already exist are no error here.
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (ec) {
        std::fprintf(stderr, "actor art: cannot create the folder of %s: %s\n", path.c_str(),
                     ec.message().c_str());
        return false;
    }
    return true;
}

// The surface stays the caller's to destroy, on success and on failure.
bool writePng(cairo_surface_t* surface, const std::string& path) {
    if (!makeParent(path))
        return false;
    // The temporary file lies in the target's folder, so the rename stays on one file system and
    // no half-written picture appears under the final name.
    const std::string tmp = path + ".tmp";
    if (cairo_surface_write_to_png(surface, tmp.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "actor art: cannot write %s\n", path.c_str());
        return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    return !ec;
}

}  // namespace

bool writeText(const std::string& root, const std::string& name, const std::string& text) {
    const std::string path = root + "/" + name;
    if (!makeParent(path))
        return false;
    const std::string tmp = path + ".tmp";
    {
        // The inner block closes the stream, and so flushes it, before the rename.
        std::ofstream out(tmp, std::ios::binary);
        out << text;
        if (!out) {
            std::fprintf(stderr, "actor art: cannot write %s\n", path.c_str());
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    return !ec;
}

bool writeSkeleton(const std::string& root, const SkeletonSpec& sheet, const FrameDrawer& draw) {
    const int w = sheet.frameWidth, h = sheet.frameHeight;
    cairo_surface_t* strip = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * sheet.frames, h);
    cairo_t* cr = cairo_create(strip);
    for (int i = 0; i < sheet.frames; ++i) {
        // Save and restore undo the clip and the shift; otherwise the clips would intersect to
        // nothing and the shifts add up. With w = 100, frame 2 draws from its own 0,0 into x 200
        // to 300 and cannot spill into its neighbours.
        cairo_save(cr);
        cairo_rectangle(cr, i * w, 0, w, h);
        cairo_clip(cr);
        cairo_translate(cr, i * w, 0);
        draw(cr, i, sheet.frames);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    const std::string base = sheet.folder + "/" + sheet.name;
    const bool pngOk = writePng(strip, root + "/" + base + ".png");
    // Destroyed before the result is looked at, so the early return leaks nothing.
    cairo_surface_destroy(strip);
    if (!pngOk)
        return false;

    std::ostringstream atlas;
    atlas << "{\"page\": \"" << sheet.name << ".png\", \"regions\": {";
    std::ostringstream frames;
    for (int i = 0; i < sheet.frames; ++i) {
        // Regions are x, y, width, height in pixels: frame 2 of a 100 x 80 sheet is [200, 0, 100,
        // 80].
        atlas << (i ? ", " : "") << "\"" << sheet.name << "_" << i << "\": [" << i * w << ", 0, "
              << w << ", " << h << "]";
        frames << (i ? ", " : "") << "\"" << sheet.name << "_" << i << "\"";
    }
    atlas << "}}\n";
    std::ostringstream json;
    // The skeleton's size is in units, not pixels. The setup names frame 0, so a sheet needs at
    // least one frame.
    json << "{\"skeleton\": {\"width\": " << w * sheet.unitsPerPixel
         << ", \"height\": " << h * sheet.unitsPerPixel << ", \"origin\": [" << sheet.originX
         << ", " << sheet.originY << "]},\n \"setup\": \"" << sheet.name
         << "_0\",\n \"animations\": {\"" << sheet.name << "\": {\"fps\": " << sheet.fps
         << ", \"frames\": [" << frames.str() << "]}}}\n";
    // If the atlas fails, the JSON is not written.
    return writeText(root, base + ".atlas", atlas.str()) &&
           writeText(root, base + ".json", json.str());
}

bool writePicture(const std::string& root, const std::string& name, int width, int height,
                  const std::function<void(cairo_t*)>& draw) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    const bool ok = writePng(surface, root + "/" + name);
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace actorart
