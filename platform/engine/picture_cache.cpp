// Decoded pictures, kept between frames by full path, with their tinted and mirrored copies.
#include <cairo.h>
#include <stb_image.h>

#include <algorithm>

#include "engine/files.h"
#include "engine/image_info.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/renderer_internal.h"

namespace engine {

using renderer_detail::kMaxFrameSide;

namespace {
// White leaves every channel as it was, since c * 255 / 255 is c, so picture() can hand out the
// plain picture and make no copy.
bool isWhite(Color3B c) {
    return c.r == 255 && c.g == 255 && c.b == 255;
}
}  // namespace

// Remembers the full path found for each name. The map holds for one set of search paths only:
// when they differ from pathsFor_ it is emptied, as the same name may now lead to another file.
// The reference returned points into paths_ and ends when that is cleared, here or in reset().
const std::string& Renderer::pathOf(const std::string& name) {
    const auto& search = Files::shared().searchPaths();
    if (search != pathsFor_) {
        paths_.clear();
        pathsFor_ = search;
    }
    auto known = paths_.find(name);
    if (known == paths_.end())
        known = paths_.emplace(name, Files::shared().fullPath(name)).first;
    else if (known->second.empty())
        // A missing picture may still arrive (a download); look again.
        known->second = Files::shared().fullPath(name);
    return known->second;
}

// Decodes a file on first use and answers from pictures_ afterwards. Null means that the name has
// no path or that its file could not be used. Such a file goes into undecodable_, so it is read
// and logged once and not again until reset().
const Renderer::Picture* Renderer::decoded(const std::string& name) {
    const std::string& path = pathOf(name);
    if (path.empty()) {
        // Logs the missing name once, as every other user of the picture does.
        ImageInfo::shared().sizeOf(name);
        return nullptr;
    }
    // The key is the path and not the name, so two names that lead to one file share one decoded
    // picture.
    if (auto it = pictures_.find(path); it != pictures_.end())
        return it->second.get();
    if (undecodable_.count(path))
        return nullptr;

    int w = 0, h = 0, comp = 0;
    // The 4 asks for R, G, B, A bytes whatever channels the file has; the loop below steps through
    // them on that footing.
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &comp, 4);
    if (!pixels || w <= 0 || h <= 0 || w > kMaxFrameSide || h > kMaxFrameSide) {
        log("renderer: cannot decode %s: %s", name.c_str(),
            pixels ? "too large" : stbi_failure_reason());
        stbi_image_free(pixels);
        undecodable_.insert(path);
        return nullptr;
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        log("renderer: no memory for %s", name.c_str());
        cairo_surface_destroy(s);
        stbi_image_free(pixels);
        undecodable_.insert(path);
        return nullptr;
    }
    // cairo wants alpha-premultiplied 0xAARRGGBB words.
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * stride);
        const unsigned char* src = pixels + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x, src += 4) {
            const uint32_t a = src[3];
            // Adding 127 rounds to the nearest value: 201 at alpha 128 gives (25728 + 127) / 255 =
            // 101, where plain division gives 100. A channel of 255 comes out as the alpha itself,
            // so none can exceed it.
            const uint32_t r = (src[0] * a + 127) / 255;
            const uint32_t g = (src[1] * a + 127) / 255;
            const uint32_t b = (src[2] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(s);
    stbi_image_free(pixels);

    auto pic = std::make_unique<Picture>();
    pic->surface = s;
    pic->width = w;
    pic->height = h;
    // The map owns the Picture through a pointer, so the address returned stays good as more
    // pictures are added.
    return pictures_.emplace(path, std::move(pic)).first->second.get();
}

// Multiplies a copy of the decoded picture by the tint and keeps it in tinted_. Without memory for
// the copy the plain picture is returned, so the node shows untinted and not as a placeholder. A
// tinted picture lives only until the cache is next cleared, so use the pointer before asking for
// another picture.
const Renderer::Picture* Renderer::picture(const std::string& name, Color3B tint) {
    const Picture* plain = decoded(name);
    if (!plain || isWhite(tint))
        return plain;
    // Path and tint together, such as path#ff8000 for 255, 128, 0, give each colour of a file its
    // own entry.
    const std::string key =
        stringFormat("%s#%02x%02x%02x", pathOf(name).c_str(), tint.r, tint.g, tint.b);
    if (auto it = tinted_.find(key); it != tinted_.end())
        return it->second.get();

    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, plain->width, plain->height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return plain;
    }
    const unsigned char* src = cairo_image_surface_get_data(plain->surface);
    unsigned char* dst = cairo_image_surface_get_data(s);
    const int srcStride = cairo_image_surface_get_stride(plain->surface);
    const int dstStride = cairo_image_surface_get_stride(s);
    cairo_surface_flush(s);
    // Multiplying premultiplied channels by the tint keeps them premultiplied.
    for (int y = 0; y < plain->height; ++y) {
        const auto* in =
            reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * srcStride);
        auto* out = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * dstStride);
        for (int x = 0; x < plain->width; ++x) {
            const uint32_t p = in[x];
            // The division rounds down: 200 under a tint of 128 becomes 25600 / 255 = 100. The
            // alpha is carried over unchanged below.
            const uint32_t r = ((p >> 16) & 0xff) * tint.r / 255;
            const uint32_t g = ((p >> 8) & 0xff) * tint.g / 255;
            const uint32_t b = (p & 0xff) * tint.b / 255;
            out[x] = (p & 0xff000000u) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(s);
    // Tints come and go with animations; keep the cache from growing without bound.
    if (tinted_.size() >= 256)
        tinted_.clear();
    auto pic = std::make_unique<Picture>();
    pic->surface = s;
    pic->width = plain->width;
    pic->height = plain->height;
    return tinted_.emplace(key, std::move(pic)).first->second.get();
}

// Makes the left-to-right copy once and keeps it in the picture, which frees it in its turn.
// Without memory it returns `pic` itself; paint() compares the addresses and turns its source
// range round only when it got a real copy.
const Renderer::Picture& Renderer::mirroredOf(const Picture& pic) {
    if (pic.mirrored)
        return *pic.mirrored;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pic.width, pic.height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return pic;
    }
    cairo_surface_flush(pic.surface);
    cairo_surface_flush(s);
    const unsigned char* src = cairo_image_surface_get_data(pic.surface);
    unsigned char* dst = cairo_image_surface_get_data(s);
    const int srcStride = cairo_image_surface_get_stride(pic.surface);
    const int dstStride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < pic.height; ++y) {
        const auto* in =
            reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * srcStride);
        auto* out = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * dstStride);
        // Whole 32-bit pixels change places, so their channels stay in order: in a picture 10
        // wide, column 2 goes to column 7.
        std::reverse_copy(in, in + pic.width, out);
    }
    cairo_surface_mark_dirty(s);
    pic.mirrored = std::make_unique<Picture>();
    pic.mirrored->surface = s;
    pic.mirrored->width = pic.width;
    pic.mirrored->height = pic.height;
    return *pic.mirrored;
}

}  // namespace engine
