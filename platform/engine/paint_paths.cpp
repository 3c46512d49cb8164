// How a picture reaches the frame: whole or from a part of it, from its mirrored copy, or through
// a turned rectangle's coverage; and the placeholder for a missing picture and the plain fill.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/turned_blend.h"

namespace engine {

namespace {
// A part of a picture by its whole-pixel rectangle; nothing when it is not made of whole pixels.
std::optional<uint64_t> partKey(float x, float y, float w, float h) {
    if (x != std::floor(x) || y != std::floor(y) || w != std::floor(w) || h != std::floor(h))
        return std::nullopt;
    return (static_cast<uint64_t>(x) << 48) | (static_cast<uint64_t>(y) << 32) |
           (static_cast<uint64_t>(w) << 16) | static_cast<uint64_t>(h);
}
// Whether the pattern matrix `m` (user space to picture pixels) takes frame pixels onto picture
// pixels one to one, shifted by whole pixels.
bool wholePixelShift(cairo_t* cr, const cairo_matrix_t& m) {
    cairo_matrix_t toPicture;
    cairo_get_matrix(cr, &toPicture);
    if (cairo_matrix_invert(&toPicture) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_matrix_multiply(&toPicture, &toPicture, &m);
    auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    return toPicture.xx == 1 && toPicture.yy == 1 && toPicture.xy == 0 && toPicture.yx == 0 &&
           whole(toPicture.x0) && whole(toPicture.y0);
}
}  // namespace

void Renderer::paint(const Picture& pic, Rect source, const Rect& dest, double alpha) {
    if (dest.empty() || alpha <= 0)
        return;
    if (measuring_) {
        // Bilinear edges reach into the pixels around the rectangle.
        touch(dest.minX(), dest.minY(), dest.size.width, dest.size.height, 1);
        return;
    }
    // Only the part of the source that lies on the picture.
    float x0 = std::clamp(source.minX(), 0.0f, static_cast<float>(pic.width));
    const float y0 = std::clamp(source.minY(), 0.0f, static_cast<float>(pic.height));
    float x1 = std::clamp(source.maxX(), 0.0f, static_cast<float>(pic.width));
    const float y1 = std::clamp(source.maxY(), 0.0f, static_cast<float>(pic.height));
    if (x1 <= x0 || y1 <= y0)
        return;
    // pixman has fast paths for scaled pictures only where x grows to the right: a picture
    // mirrored on the frame is drawn from its mirrored copy with a plain scale, which costs a
    // third as much. The rounding of the bilinear weights is not the same on both paths, so a
    // pixel may differ by one from the mirrored draw of the picture itself.
    cairo_matrix_t ctm;
    cairo_get_matrix(cr_, &ctm);
    const bool mirror = ctm.xy == 0 && ctm.yx == 0 && ctm.xx < 0;
    const Picture& drawn = mirror ? mirroredOf(pic) : pic;
    if (&drawn != &pic) {
        const float mx0 = static_cast<float>(pic.width) - x1;
        x1 = static_cast<float>(pic.width) - x0;
        x0 = mx0;
    }
    paintFrom(drawn, x0, y0, x1, y1, dest, alpha, &drawn != &pic);
}

void Renderer::paintFrom(const Picture& pic, float x0, float y0, float x1, float y1,
                         const Rect& dest, double alpha, bool mirrored) {
    const bool whole = x0 == 0 && y0 == 0 && x1 == pic.width && y1 == pic.height;
    // A part of the picture is its own surface so that edge pixels are padded from the part,
    // never blended with their neighbours outside it.
    cairo_surface_t* surface = nullptr;
    if (whole) {
        surface = cairo_surface_reference(pic.surface);
    } else if (const auto key = partKey(x0, y0, x1 - x0, y1 - y0)) {
        auto& part = pic.parts[*key];
        if (!part)
            part = cairo_surface_create_for_rectangle(pic.surface, x0, y0, x1 - x0, y1 - y0);
        surface = cairo_surface_reference(part);
    } else {
        surface = cairo_surface_create_for_rectangle(pic.surface, x0, y0, x1 - x0, y1 - y0);
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    const double sx = (x1 - x0) / dest.size.width;
    const double sy = (y1 - y0) / dest.size.height;
    // Node space (y up) to picture pixels (y down from the top row).
    cairo_matrix_t m;
    if (mirrored) {
        // The same sample positions from the other side.
        cairo_matrix_init(&m, -sx, 0, 0, -sy, dest.maxX() * sx, dest.maxY() * sy);
        // Between pixels, 511/65536 of a pixel brings the fast path's truncated weights closest
        // to those of the mirrored draw; on whole pixels the copy is exact as it is.
        if (!wholePixelShift(cr_, m))
            m.x0 += 511.0 / 65536;
    } else {
        cairo_matrix_init(&m, sx, 0, 0, -sy, -dest.minX() * sx, dest.maxY() * sy);
    }
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);

    cairo_save(cr_);
    cairo_set_source(cr_, pattern);
    if (fillTurned(dest, alpha)) {
        // Drawn through the coverage mask.
    } else if (alpha >= 1) {
        cairo_rectangle(cr_, dest.minX(), dest.minY(), dest.size.width, dest.size.height);
        cairo_fill(cr_);
    } else {
        cairo_rectangle(cr_, dest.minX(), dest.minY(), dest.size.width, dest.size.height);
        cairo_clip(cr_);
        cairo_paint_with_alpha(cr_, alpha);
    }
    cairo_restore(cr_);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(surface);
}

bool Renderer::fillTurned(const Rect& dest, double alpha) {
    cairo_matrix_t ctm;
    cairo_get_matrix(cr_, &ctm);
    if ((ctm.xy == 0 && ctm.yx == 0) || clipDepth_ > 0 ||
        cairo_get_antialias(cr_) != CAIRO_ANTIALIAS_DEFAULT ||
        cairo_get_group_target(cr_) != cairo_get_target(cr_))
        return false;
    cairo_surface_t* target = cairo_get_target(cr_);
    // A frame with alpha (a cross-fade's incoming scene) stands for renderFrame()'s group, where
    // cairo fills the rectangle itself.
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_RGB24)
        return false;
    const int width = cairo_image_surface_get_width(target);
    const int height = cairo_image_surface_get_height(target);

    // The rectangle's pixels, and what of the frame may be drawn, in frame pixels.
    cairo_rectangle(cr_, dest.minX(), dest.minY(), dest.size.width, dest.size.height);
    cairo_identity_matrix(cr_);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    cairo_fill_extents(cr_, &x0, &y0, &x1, &y1);
    cairo_new_path(cr_);
    cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
    cairo_set_matrix(cr_, &ctm);
    // cairo draws the rectangle's pixels on the frame, and fits the picture's sampling to the
    // middle of those.
    x0 = std::floor(x0), y0 = std::floor(y0), x1 = std::ceil(x1), y1 = std::ceil(y1);
    const bool cutByFrame = x0 < 0 || y0 < 0 || x1 > width || y1 > height;
    x0 = std::max(x0, 0.0), y0 = std::max(y0, 0.0);
    x1 = std::min(x1, static_cast<double>(width)), y1 = std::min(y1, static_cast<double>(height));
    // Where the clip cuts them, it samples the picture from elsewhere than the mask's composite
    // would.
    if (x1 <= x0 || y1 <= y0 || x0 < cx0 || y0 < cy0 || x1 > cx1 || y1 > cy1)
        return false;

    if (turnedMask_ && (cairo_image_surface_get_width(turnedMask_) != width ||
                        cairo_image_surface_get_height(turnedMask_) != height)) {
        cairo_surface_destroy(turnedMask_);
        turnedMask_ = nullptr;
    }
    if (!turnedMask_) {
        turnedMask_ = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
        if (cairo_surface_status(turnedMask_) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(turnedMask_);
            turnedMask_ = nullptr;
            return false;
        }
    }
    // The mask covers the same frame pixels as the frame, so its coverage is the fill's own.
    cairo_t* m = cairo_create(turnedMask_);
    cairo_set_operator(m, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(m, x0, y0, x1 - x0, y1 - y0);
    cairo_fill(m);
    cairo_set_operator(m, CAIRO_OPERATOR_OVER);
    cairo_set_matrix(m, &ctm);
    cairo_rectangle(m, dest.minX(), dest.minY(), dest.size.width, dest.size.height);
    cairo_set_source_rgba(m, 0, 0, 0, 1);
    cairo_fill(m);
    const bool masked = cairo_status(m) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(m);
    if (!masked)
        return false;

    // pixman's generic path fetches, combines and stores a pixel at a time: blending the whole
    // picture here costs a fraction of it, with the same pixels. A part of a picture is left to
    // cairo.
    if (blendTurnedSource(ctm, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                          static_cast<int>(y1), alpha))
        return true;
    // Only the blend is held to cairo's drawing where the frame's edge cuts the picture or the
    // picture is faded.
    if (cutByFrame || alpha < 1)
        return false;
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr_);
    cairo_mask_surface(cr_, turnedMask_, 0, 0);
    cairo_restore(cr_);
    return true;
}

bool Renderer::insideClip(int x0, int y0, int x1, int y1) {
    // The damaged boxes are merged until none overlap, and a turned picture lies in one of them
    // or in none; this only makes sure of it, since the blend itself does not clip.
    cairo_matrix_t saved;
    cairo_get_matrix(cr_, &saved);
    cairo_identity_matrix(cr_);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr_);
    cairo_set_matrix(cr_, &saved);
    bool inside = false;
    if (list->status == CAIRO_STATUS_SUCCESS)
        for (int i = 0; i < list->num_rectangles && !inside; ++i) {
            const cairo_rectangle_t& r = list->rectangles[i];
            inside = r.x <= x0 && r.y <= y0 && r.x + r.width >= x1 && r.y + r.height >= y1;
        }
    cairo_rectangle_list_destroy(list);
    return inside;
}

bool Renderer::blendTurnedSource(const cairo_matrix_t& ctm, int x0, int y0, int x1, int y1,
                                 double alpha) {
    cairo_pattern_t* pattern = cairo_get_source(cr_);
    cairo_surface_t* picture = nullptr;
    if (cairo_pattern_get_surface(pattern, &picture) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32 ||
        cairo_pattern_get_extend(pattern) != CAIRO_EXTEND_PAD ||
        cairo_pattern_get_filter(pattern) != CAIRO_FILTER_BILINEAR)
        return false;
    cairo_surface_t* frame = cairo_get_target(cr_);
    if (cairo_image_surface_get_format(frame) != CAIRO_FORMAT_RGB24 || !insideClip(x0, y0, x1, y1))
        return false;
    // The pattern is fixed to the user space it was set in: device to user, then to picture.
    cairo_matrix_t toUser = ctm, toPicture;
    if (cairo_matrix_invert(&toUser) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_matrix_t patternMatrix;
    cairo_pattern_get_matrix(pattern, &patternMatrix);
    cairo_matrix_multiply(&toPicture, &toUser, &patternMatrix);
    const auto sampling = cairoSampling(toPicture, x0, y0, x1 - x0, y1 - y0);
    if (!sampling)
        return false;
    cairo_surface_flush(picture);
    cairo_surface_flush(frame);
    cairo_surface_flush(turnedMask_);
    const TurnedSource source{
        cairo_image_surface_get_data(picture), cairo_image_surface_get_width(picture),
        cairo_image_surface_get_height(picture), cairo_image_surface_get_stride(picture)};
    // A faded picture is a paint at an alpha, which cairo carries as a 16-bit colour channel
    // and applies to the coverage as its top eight bits.
    const auto alpha16 = static_cast<uint16_t>(std::clamp(alpha, 0.0, 1.0) * 65535.0 + 0.5);
    const TurnedTarget target{
        cairo_image_surface_get_data(frame), cairo_image_surface_get_stride(frame),
        cairo_image_surface_get_data(turnedMask_), cairo_image_surface_get_stride(turnedMask_),
        static_cast<uint8_t>(alpha16 >> 8)};
    blendTurned(source, *sampling, target, x0, y0, x1, y1);
    cairo_surface_mark_dirty_rectangle(frame, x0, y0, x1 - x0, y1 - y0);
    return true;
}

void Renderer::drawPlaceholder(const Rect& dest, double alpha) {
    if (dest.empty() || alpha <= 0)
        return;
    if (measuring_) {
        touch(dest.minX(), dest.minY(), dest.size.width, dest.size.height, 1);
        return;
    }
    cairo_save(cr_);
    cairo_rectangle(cr_, dest.minX(), dest.minY(), dest.size.width, dest.size.height);
    cairo_set_source_rgba(cr_, 1, 0, 1, alpha);
    cairo_fill(cr_);
    // A dark frame and cross, so nobody takes it for intended art.
    const double line = std::max(1.0, std::min(dest.size.width, dest.size.height) / 16.0);
    cairo_set_line_width(cr_, line);
    cairo_set_source_rgba(cr_, 0.2, 0, 0.2, alpha);
    cairo_rectangle(cr_, dest.minX() + line / 2, dest.minY() + line / 2, dest.size.width - line,
                    dest.size.height - line);
    cairo_move_to(cr_, dest.minX(), dest.minY());
    cairo_line_to(cr_, dest.maxX(), dest.maxY());
    cairo_move_to(cr_, dest.minX(), dest.maxY());
    cairo_line_to(cr_, dest.maxX(), dest.minY());
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void Renderer::drawPlaceholder(const Node& node, const Rect& dest) {
    if (!cr_ || !enterNodeSpace(node))
        return;
    drawPlaceholder(dest, node.opacity() / 255.0);
}

void Renderer::drawPicture(const Node& node, const std::string& file, const Rect& dest,
                           const Rect& source) {
    if (!cr_ || !enterNodeSpace(node))
        return;
    const double alpha = node.opacity() / 255.0;
    const Picture* pic = picture(file, node.color());
    if (!pic) {
        drawPlaceholder(dest, alpha);
        return;
    }
    paint(*pic, source.empty() ? Rect(0, 0, pic->width, pic->height) : source, dest, alpha);
}

void Renderer::fillRect(const Node& node, const Rect& rect, Color4B color) {
    if (!cr_ || rect.empty() || color.a == 0 || !enterNodeSpace(node))
        return;
    if (measuring_) {
        touch(rect.minX(), rect.minY(), rect.size.width, rect.size.height, 1);
        return;
    }
    cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.size.width, rect.size.height);
    cairo_set_source_rgba(cr_, color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0);
    cairo_fill(cr_);
}

}  // namespace engine
