/*
 * Draws a tree of engine nodes into a cairo image in memory, which can then be saved as a PNG. The
 * render call clears the image and starts a walk over the tree, in which each visible node draws
 * itself by calling back into this canvas. Both drawing callbacks set the node's transform inside
 * a cairo save and restore, so nothing leaks into the next node. Decoded pictures stay cached
 * until the canvas is destroyed.
 */
#include "gallery_canvas.h"

#include <cairo.h>
#include <stb_image.h>

#include <cstring>

#include "engine/files.h"
#include "engine/node.h"

namespace actorgallery {

GalleryCanvas::GalleryCanvas(engine::Size designSize, double scale)
    : design_(designSize), scale_(scale) {
    // Adding 0.5 before the cast rounds to the nearest pixel: a width of 375 at scale 0.5 is 187.5
    // and becomes 188.
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                          static_cast<int>(designSize.width * scale + 0.5),
                                          static_cast<int>(designSize.height * scale + 0.5));
    cr_ = cairo_create(surface_);
}

GalleryCanvas::~GalleryCanvas() {
    for (auto& [name, pic] : pictures_)
        if (pic)
            cairo_surface_destroy(pic);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

cairo_surface_t* GalleryCanvas::picture(const std::string& file) {
    // A cached null counts as a hit, so a file that failed once is not searched for or decoded
    // again. The cache owns the surface, and callers must not destroy it.
    if (const auto it = pictures_.find(file); it != pictures_.end())
        return it->second;
    cairo_surface_t* result = nullptr;
    const std::string path = engine::Files::shared().fullPath(file);
    int w = 0, h = 0, comp = 0;
    unsigned char* rgba = path.empty() ? nullptr : stbi_load(path.c_str(), &w, &h, &comp, 4);
    if (rgba) {
        result = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        unsigned char* dst = cairo_image_surface_get_data(result);
        const int stride = cairo_image_surface_get_stride(result);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* s = rgba + (static_cast<size_t>(y) * w + x) * 4;
                const uint32_t a = s[3];
                // Cairo wants colours already multiplied by alpha and packed in a native 32-bit
                // word, while stb_image gives plain RGBA bytes. A pixel of 200, 100, 50 with alpha
                // 128 is stored as 100, 50, 25.
                const uint32_t px = (a << 24) | ((s[0] * a / 255) << 16) | ((s[1] * a / 255) << 8) |
                                    (s[2] * a / 255);
                std::memcpy(dst + y * stride + x * 4, &px, 4);
            }
        // Cairo has to be told that the pixels were written behind its back before it draws from
        // them.
        cairo_surface_mark_dirty(result);
        stbi_image_free(rgba);
    }
    pictures_[file] = result;
    return result;
}

void GalleryCanvas::enterNodeSpace(const engine::Node& node) {
    // Design space has y up from the lower left; the frame has y down from the top left.
    const engine::Transform t = node.nodeToWorldTransform();
    cairo_matrix_t flip, local, m;
    cairo_matrix_init(&flip, scale_, 0, 0, -scale_, 0, design_.height * scale_);
    cairo_matrix_init(&local, t.a, t.b, t.c, t.d, t.tx, t.ty);
    // The node's matrix applies first and the flip second. With a design height of 480 and scale
    // 2, the world point (10, 30) lands on pixel (20, 900). The result replaces the current
    // matrix, so callers save it beforehand.
    cairo_matrix_multiply(&m, &local, &flip);
    cairo_set_matrix(cr_, &m);
}

void GalleryCanvas::drawPicture(const engine::Node& node, const std::string& file,
                                const engine::Rect& dest, const engine::Rect& source) {
    cairo_surface_t* pic = picture(file);
    if (!pic) {
        // Counts draws and not files: one missing picture drawn three times adds three.
        ++missing_;
        return;
    }
    const double pw = cairo_image_surface_get_width(pic);
    const double ph = cairo_image_surface_get_height(pic);
    const engine::Rect src = source.empty() ? engine::Rect(0, 0, pw, ph) : source;
    cairo_save(cr_);
    enterNodeSpace(node);
    // Picture rows run down from the destination's top edge.
    cairo_translate(cr_, dest.minX(), dest.maxY());
    // The negative y scale undoes the flip, so the picture stands upright. A 200 by 100 source in
    // a 100 by 50 destination gives 0.5 and -0.5.
    cairo_scale(cr_, dest.size.width / src.size.width, -dest.size.height / src.size.height);
    cairo_rectangle(cr_, 0, 0, src.size.width, src.size.height);
    // Painting covers the whole clip area, so without this clip the parts of the picture outside
    // the source rectangle would show too.
    cairo_clip(cr_);
    cairo_set_source_surface(cr_, pic, -src.minX(), -src.minY());
    cairo_paint_with_alpha(cr_, node.opacity() / 255.0);
    cairo_restore(cr_);
}

void GalleryCanvas::fillRect(const engine::Node& node, const engine::Rect& rect,
                             engine::Color4B color) {
    cairo_save(cr_);
    enterNodeSpace(node);
    cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.size.width, rect.size.height);
    cairo_set_source_rgba(cr_, color.r / 255.0, color.g / 255.0, color.b / 255.0,
                          color.a / 255.0 * node.opacity() / 255.0);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void GalleryCanvas::visit(const engine::Node& node) {
    if (!node.isVisible())
        return;
    const auto& children = node.children();
    size_t i = 0;
    // Children below zero are drawn behind their parent, the rest in front. This relies on the
    // list being sorted by z order: with -1, 0 and 2, only the first comes before the node itself.
    for (; i < children.size() && children[i]->localZOrder() < 0; ++i) visit(*children[i]);
    node.draw(*this);
    for (; i < children.size(); ++i) visit(*children[i]);
}

void GalleryCanvas::render(const engine::Node& root) {
    cairo_identity_matrix(cr_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_paint(cr_);
    visit(root);
    // Finishes pending drawing so that code reading the surface's memory sees the full picture.
    cairo_surface_flush(surface_);
}

bool GalleryCanvas::writePng(const std::string& path) const {
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace actorgallery
