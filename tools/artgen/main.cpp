// pomuta-artgen: draws every picture, bitmap font and sound of the art manifest into the
// generated-art folder. The build runs it whenever the manifest or the generator changes.
//
//   pomuta-artgen --manifest FILE --fonts FONTS.CONF --out DIR [--stamp FILE]
#include "tools/art_manifest.h"
#include "tools/artgen/art_bitmap_font.h"
#include "tools/artgen/art_canvas.h"
#include "tools/artgen/art_sound.h"
#include "tools/artgen/pictures.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
    std::string manifest, fonts, out, stamp;
};

// Reads the arguments as key and value pairs. An unknown key fails at once, and a repeated key
// keeps its last value. Only the stamp may be left out.
bool parseArgs(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--manifest") {
            options.manifest = value;
        } else if (key == "--fonts") {
            options.fonts = value;
        } else if (key == "--out") {
            options.out = value;
        } else if (key == "--stamp") {
            options.stamp = value;
        } else {
            return false;
        }
    }
    // The program name plus whole pairs makes argc odd. With "--manifest m --fonts" argc is 4: the
    // loop reads one pair, and this test rejects the key without a value.
    return argc % 2 == 1 && !options.manifest.empty() && !options.fonts.empty() &&
           !options.out.empty();
}

// Captions must come out in the fonts the app maps its family names to, never as empty boxes,
// so the generator reads the app's font configuration rather than whatever the system has.
FcConfig* loadFontConfig(const std::string& fontsConf, std::string& error) {
    FcConfig* config = FcConfigCreate();
    // Fontconfig looks up relative names in its own configuration directories, not the working
    // directory, so the path is made absolute first.
    const std::string absolute = std::filesystem::absolute(fontsConf).string();
    if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(absolute.c_str()), FcTrue) ||
        !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        error = "cannot load the font configuration " + absolute;
        return nullptr;
    }
    return config;
}

// Gives the caller a new font map that it must unref. The FreeType type is requested because only
// a fontconfig-based map can take the configuration; the check guards the cast below.
PangoFontMap* newFontMap(FcConfig* config) {
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (map == nullptr || !PANGO_IS_FC_FONT_MAP(map)) {
        return nullptr;
    }
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    return map;
}

bool generate(const art::ArtEntry& entry, const std::string& out, std::string& error) {
    const std::filesystem::path target = std::filesystem::path(out) / entry.name;
    std::error_code ec;
    // Entry names may contain subfolders. Success is judged by ec, because the return value is
    // also false when the folder already exists, for instance because another worker has just made
    // it.
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) {
        error = "cannot create " + target.parent_path().string() + ": " + ec.message();
        return false;
    }
    if (entry.kind == "sound") {
        return artgen::writeSound(entry, out, error);
    }
    if (entry.kind == "font") {
        return artgen::writeBitmapFont(entry, out, error);
    }
    // Any other kind is treated as a picture, and an unknown one is reported by drawPicture. The
    // canvas is saved only if the drawing succeeded.
    artgen::Canvas canvas(entry.width, entry.height);
    return artgen::drawPicture(entry, canvas, error) && canvas.save(target.string(), error);
}

}  // namespace

// Returns 2 for bad arguments, 1 for any later failure and 0 when everything was written.
int main(int argc, char** argv) {
    Options options;
    if (!parseArgs(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: pomuta-artgen --manifest FILE --fonts FONTS.CONF --out DIR "
                     "[--stamp FILE]\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const art::ArtManifest manifest = art::loadArtManifest(options.manifest);
    if (!manifest.ok()) {
        std::fprintf(stderr, "pomuta-artgen: %s\n", manifest.error.c_str());
        return 1;
    }
    std::string error;
    FcConfig* config = loadFontConfig(options.fonts, error);
    if (config == nullptr) {
        std::fprintf(stderr, "pomuta-artgen: %s\n", error.c_str());
        return 1;
    }
    // The files are independent, so a few threads share them out; the build runs this in every
    // fresh tree and should not wait long.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::atomic<size_t> next{0};
    std::atomic<int> failed{0};
    std::mutex reportMutex;
    auto work = [&] {
        // Each worker has its own font map, as Pango font maps aren't meant to be shared between
        // threads. Only the font configuration is common to them.
        PangoFontMap* map = newFontMap(config);
        if (map == nullptr) {
            std::lock_guard<std::mutex> lock(reportMutex);
            std::fprintf(stderr, "pomuta-artgen: pango has no fontconfig font map\n");
            // A worker without a map takes no entries, so the others can still draw them, but the
            // run as a whole counts as failed.
            ++failed;
            return;
        }
        artgen::setFontMap(map);
        // The atomic increment hands each index to exactly one worker, so a slow entry doesn't
        // hold up the rest. With three entries, a worker that draws 3 or more stops.
        for (size_t i = next++; i < manifest.entries.size(); i = next++) {
            const auto& entry = manifest.entries[i];
            std::string why;
            // A failed entry is reported and counted but doesn't stop the loop, so one run shows
            // all the bad entries.
            if (!generate(entry, options.out, why)) {
                std::lock_guard<std::mutex> lock(reportMutex);
                std::fprintf(stderr, "pomuta-artgen: %s (line %d): %s\n", entry.name.c_str(),
                             entry.line, why.c_str());
                ++failed;
            }
        }
        // Unset the map before dropping the reference to it, the reverse of the setup.
        artgen::setFontMap(nullptr);
        g_object_unref(map);
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the main thread is a worker too: four threads means three in the pool.
    for (unsigned t = 1; t < threads; ++t) {
        pool.emplace_back(work);
    }
    work();
    // All workers must finish before the configuration their maps use is destroyed, and before the
    // failures are totalled.
    for (auto& thread : pool) {
        thread.join();
    }
    FcConfigDestroy(config);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (failed > 0) {
        std::fprintf(stderr, "pomuta-artgen: %d of %zu files failed\n", failed.load(),
                     manifest.entries.size());
        return 1;
    }
    std::printf("pomuta-artgen: %zu files in %.2f s\n", manifest.entries.size(), seconds);
    // The stamp is written last and only after full success, so a failed run leaves an earlier
    // stamp untouched.
    if (!options.stamp.empty()) {
        std::ofstream stamp(options.stamp, std::ios::trunc);
        stamp << manifest.entries.size() << " files\n";
        if (!stamp) {
            std::fprintf(stderr, "pomuta-artgen: cannot write %s\n", options.stamp.c_str());
            return 1;
        }
    }
    return 0;
}
