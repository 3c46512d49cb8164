#include "engine/renderer.h"

#include <cairo.h>

#include <cmath>

#include "engine/bitmap_font.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/renderer_internal.h"
#include "engine/scene.h"

namespace engine {

using renderer_detail::drawable;
using renderer_detail::kMaxFrameSide;

namespace {
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}
}  // namespace

// --- Frame

Frame::Frame(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide)
        return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        log("renderer: cannot make a %d x %d frame", width, height);
        return;
    }
    // A new surface is all zeros, which is opaque black in this format.
    surface_ = s;
    width_ = width;
    height_ = height;
}

Frame::~Frame() {
    if (surface_)
        cairo_surface_destroy(surface_);
}

Frame::Frame(Frame&& other) noexcept
    : surface_(other.surface_), width_(other.width_), height_(other.height_) {
    other.surface_ = nullptr;
    other.width_ = other.height_ = 0;
}

Frame& Frame::operator=(Frame&& other) noexcept {
    if (this != &other) {
        if (surface_)
            cairo_surface_destroy(surface_);
        surface_ = other.surface_;
        width_ = other.width_;
        height_ = other.height_;
        other.surface_ = nullptr;
        other.width_ = other.height_ = 0;
    }
    return *this;
}

const unsigned char* Frame::data() const {
    if (!surface_)
        return nullptr;
    cairo_surface_flush(surface_);
    return cairo_image_surface_get_data(surface_);
}

int Frame::stride() const {
    return surface_ ? cairo_image_surface_get_stride(surface_) : 0;
}

Color4B Frame::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_)
        return {0, 0, 0, 255};
    const auto* row = reinterpret_cast<const uint32_t*>(data() + static_cast<size_t>(y) * stride());
    const uint32_t p = row[x];
    return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
            255};
}

std::vector<uint8_t> Frame::rgba() const {
    std::vector<uint8_t> out(static_cast<size_t>(width_) * height_ * 4);
    if (!surface_)
        return out;
    const unsigned char* base = data();
    uint8_t* o = out.data();
    for (int y = 0; y < height_; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * stride());
        for (int x = 0; x < width_; ++x) {
            const uint32_t p = row[x];
            *o++ = static_cast<uint8_t>(p >> 16);
            *o++ = static_cast<uint8_t>(p >> 8);
            *o++ = static_cast<uint8_t>(p);
            *o++ = 255;
        }
    }
    return out;
}

std::optional<std::string> Frame::encodePng() const {
    if (!surface_)
        return std::nullopt;
    std::string png;
    if (cairo_surface_write_to_png_stream(surface_, appendToString, &png) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    return png;
}

bool Frame::writePng(const std::string& path) const {
    const auto png = encodePng();
    return png && writeFileAtomically(path, *png);
}

// --- Renderer

Renderer::Picture::~Picture() {
    for (auto& [key, part] : parts) cairo_surface_destroy(part);
    if (surface)
        cairo_surface_destroy(surface);
}

Renderer& Renderer::shared() {
    return Context::current().renderer();
}

Renderer::~Renderer() {
    if (measureSurface_)
        cairo_surface_destroy(measureSurface_);
    if (turnedMask_)
        cairo_surface_destroy(turnedMask_);
}

void Renderer::reset() {
    pictures_.clear();
    tinted_.clear();
    paths_.clear();
    pathsFor_.clear();
    undecodable_.clear();
    frame_ = Frame();
    records_.clear();
    damage_.clear();
    mustRedrawAll_ = true;
}

Frame Renderer::renderFrame() {
    const Director& director = Director::shared();
    const Size size = director.frameSize();
    Frame frame(static_cast<int>(std::lround(size.width)),
                static_cast<int>(std::lround(size.height)));
    if (frame.empty())
        return frame;

    cr_ = cairo_create(frame.surface());
    scale_ = director.contentScale();
    frameHeight_ = frame.height();
    drawScenes(false);
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
        log("renderer: drawing failed: %s", cairo_status_to_string(cairo_status(cr_)));
    cairo_destroy(cr_);
    cr_ = nullptr;
    current_ = nullptr;
    cairo_surface_flush(frame.surface());
    return frame;
}

bool Renderer::hasChanges() const {
    const Director& director = Director::shared();
    const Scene* running = director.runningScene();
    const Size size = director.frameSize();
    return mustRedrawAll_ || director.isInTransition() ||
           (running ? running->serial() : 0) != drawnScene_ ||
           Node::sceneRevision() != drawnRevision_ || director.contentScale() != drawnScale_ ||
           frame_.width() != static_cast<int>(std::lround(size.width)) ||
           frame_.height() != static_cast<int>(std::lround(size.height));
}

const Frame& Renderer::refresh() {
    damage_.clear();
    if (!hasChanges())
        return frame_;
    const Director& director = Director::shared();
    const Size size = director.frameSize();
    const int w = static_cast<int>(std::lround(size.width));
    const int h = static_cast<int>(std::lround(size.height));
    if (frame_.width() != w || frame_.height() != h) {
        frame_ = Frame(w, h);
        mustRedrawAll_ = true;
    }
    if (frame_.empty())
        return frame_;
    const Scene* running = director.runningScene();
    const uint64_t sceneSerial = running ? running->serial() : 0;
    scale_ = director.contentScale();
    frameHeight_ = h;
    ++refreshes_;

    const bool whole = mustRedrawAll_ || director.isInTransition() || sceneSerial != drawnScene_ ||
                       scale_ != drawnScale_;
    if (whole)
        records_.clear();
    // A cross-fade changes every pixel each frame; its records would be stale at once.
    if (running && !director.isInTransition()) {
        if (!measureSurface_)
            measureSurface_ = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cr_ = cairo_create(measureSurface_);
        measuring_ = true;
        collect(*running, Transform{});
        measuring_ = false;
        cairo_destroy(cr_);
        cr_ = nullptr;
        for (auto it = records_.begin(); it != records_.end();) {
            if (it->second.seen == refreshes_) {
                ++it;
            } else {
                addDamage(it->second.bounds);
                it = records_.erase(it);
            }
        }
    }
    if (whole)
        damage_.assign(1, {0, 0, w, h});
    settleDamage();

    if (!damage_.empty()) {
        cr_ = cairo_create(frame_.surface());
        const bool partial = !(damage_.size() == 1 && damage_[0] == PixelBox{0, 0, w, h});
        if (partial) {
            for (const PixelBox& b : damage_) cairo_rectangle(cr_, b.x, b.y, b.width, b.height);
            cairo_clip(cr_);
        }
        if (partial || !opaqueBackdrop()) {
            cairo_set_source_rgb(cr_, 0, 0, 0);
            cairo_paint(cr_);
        }
        drawScenes(partial);
        if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
            log("renderer: drawing failed: %s", cairo_status_to_string(cairo_status(cr_)));
        cairo_destroy(cr_);
        cr_ = nullptr;
        current_ = nullptr;
        cairo_surface_flush(frame_.surface());
    }
    mustRedrawAll_ = director.isInTransition();
    drawnScene_ = sceneSerial;
    drawnScale_ = scale_;
    drawnRevision_ = Node::sceneRevision();
    return frame_;
}

bool Renderer::opaqueBackdrop() const {
    const Director& director = Director::shared();
    const Scene* scene = director.runningScene();
    if (!scene || director.isInTransition() || !scene->isVisible() || scene->children().empty())
        return false;
    // The scene itself draws nothing; its first child in draw order is what is drawn first.
    const auto* layer = dynamic_cast<const LayerColor*>(scene->children().front());
    if (!layer || !layer->isVisible() || layer->fillColor().a != 255 || layer->opacity() != 255)
        return false;
    for (const Node* child : layer->children())
        if (child->localZOrder() < 0)
            return false;
    // Its rectangle in frame pixels must hold the whole frame: every pixel then gets the opaque
    // colour in full, whatever was there before.
    const Transform t = scene->nodeToParentTransform() * layer->nodeToParentTransform();
    if (t.b != 0 || t.c != 0)
        return false;
    const Rect r = t.applyToRect({0, 0, layer->contentSize().width, layer->contentSize().height});
    return r.minX() * scale_ <= 0 && r.maxX() * scale_ >= frame_.width() &&
           frameHeight_ - r.maxY() * scale_ <= 0 &&
           frameHeight_ - r.minY() * scale_ >= frameHeight_;
}

void Renderer::drawScenes(bool damagedOnly) {
    const Director& director = Director::shared();
    if (Scene* outgoing = director.outgoingScene())
        visit(*outgoing, Transform{}, damagedOnly);
    if (Scene* running = director.runningScene()) {
        const double alpha = director.isInTransition() ? director.transitionProgress() : 1.0;
        if (alpha >= 1) {
            visit(*running, Transform{}, damagedOnly);
        } else if (alpha > 0) {
            cairo_push_group(cr_);
            visit(*running, Transform{}, damagedOnly);
            cairo_pop_group_to_source(cr_);
            cairo_identity_matrix(cr_);
            cairo_paint_with_alpha(cr_, alpha);
        }
    }
}

void Renderer::visit(const Node& node, const Transform& parentWorld, bool damagedOnly) {
    if (!node.isVisible())
        return;
    const Transform world = parentWorld * node.nodeToParentTransform();
    // A node scaled to nothing shows nothing, and neither do its children.
    if (!drawable(world))
        return;

    const bool clips = node.clipsChildren();
    if (clips) {
        ++clipDepth_;
        cairo_save(cr_);
        current_ = &node;
        currentWorld_ = world;
        enterNodeSpace(node);
        cairo_rectangle(cr_, 0, 0, node.contentSize().width, node.contentSize().height);
        cairo_clip(cr_);
    }
    const auto& kids = node.children();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i) visit(*kids[i], world, damagedOnly);
    bool draws = true;
    if (damagedOnly) {
        const auto record = records_.find(node.serial());
        draws = record == records_.end() || touchesDamage(record->second.bounds);
    }
    if (draws) {
        current_ = &node;
        currentWorld_ = world;
        node.draw(*this);
    }
    for (; i < kids.size(); ++i) visit(*kids[i], world, damagedOnly);
    if (clips) {
        cairo_restore(cr_);
        --clipDepth_;
    }
}

bool Renderer::enterNodeSpace(const Node& node) {
    const Transform t = &node == current_ ? currentWorld_ : node.nodeToWorldTransform();
    if (!drawable(t))
        return false;
    // Design space is y-up from the lower left; the frame is y-down from the top left.
    cairo_matrix_t m;
    cairo_matrix_init(&m, scale_ * t.a, -scale_ * t.b, scale_ * t.c, -scale_ * t.d, scale_ * t.tx,
                      frameHeight_ - scale_ * t.ty);
    cairo_set_matrix(cr_, &m);
    return true;
}

}  // namespace engine
