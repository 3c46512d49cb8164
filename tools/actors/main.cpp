// Draws the dog's skeletons for every look, the weather skeletons and overlays, and the title's
// and the bone award's skeletons into the generated art folder.
#include <cstdio>

#include "chara_art.h"
#include "weather_art.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    const int failures = actorart::writeCharaArt(root) + actorart::writeWeatherArt(root) +
                         actorart::writeExtraArt(root);
    if (failures) {
        std::fprintf(stderr, "actor art: %d files could not be written\n", failures);
        return 1;
    }
    return 0;
}
