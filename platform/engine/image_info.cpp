/*
 * Finds a picture's size by reading its file header with stbi_info, without decoding the pixels,
 * and answers repeat requests from the cache.
 */
#include "engine/image_info.h"

#include <stb_image.h>

#include "engine/context.h"
#include "engine/files.h"
#include "engine/log.h"

namespace engine {

ImageInfo& ImageInfo::shared() {
    return Context::current().imageInfo();
}

std::optional<Size> ImageInfo::sizeOf(const std::string& name) {
    if (auto it = cache_.find(name); it != cache_.end())
        return it->second.size;
    Entry e;
    const std::string path = Files::shared().fullPath(name);
    int w = 0, h = 0, comp = 0;
    if (path.empty()) {
        log("missing asset: %s", name.c_str());
    } else if (!stbi_info(path.c_str(), &w, &h, &comp)) {
        log("unreadable picture: %s", name.c_str());
    } else {
        e.size = Size(static_cast<float>(w), static_cast<float>(h));
    }
    // Failures are stored too, with an empty size, so a file that turns up later goes unnoticed
    // until reset() clears the cache.
    cache_[name] = e;
    return e.size;
}

void ImageInfo::reset() {
    cache_.clear();
}

}  // namespace engine
