#include "engine/renderer.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <stb_image.h>

#include <cmath>

#include "engine/bitmap_font.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/fonts.h"
#include "engine/image_info.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/turned_blend.h"

namespace engine {

namespace {
// cairo's own limit on image surfaces.
constexpr int kMaxFrameSide = 32767;

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

bool drawable(const Transform& t) {
    const double det = static_cast<double>(t.a) * t.d - static_cast<double>(t.b) * t.c;
    return std::isfinite(det) && std::fabs(det) > 1e-12 && std::isfinite(t.tx) &&
           std::isfinite(t.ty);
}

bool isWhite(Color3B c) {
    return c.r == 255 && c.g == 255 && c.b == 255;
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

namespace {
bool sameTransform(const Transform& x, const Transform& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}

// More boxes than this cost more in clipping than the pixels they spare.
constexpr size_t kMaxDamageBoxes = 16;
// Past this share of the frame a partial redraw saves little.
constexpr double kWholeFrameShare = 0.6;

PixelBox unite(const PixelBox& a, const PixelBox& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width);
    const int y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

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

void Renderer::collect(const Node& node, const Transform& parentWorld) {
    if (!node.isVisible())
        return;
    const Transform world = parentWorld * node.nodeToParentTransform();
    if (!drawable(world))
        return;
    Record& record = records_[node.serial()];
    const bool fresh = record.seen == 0;
    if (fresh || record.revision != node.revision() || !sameTransform(record.world, world)) {
        if (!fresh)
            addDamage(record.bounds);
        record.bounds = measure(node, world);
        addDamage(record.bounds);
        record.revision = node.revision();
        record.world = world;
        record.turned = world.b != 0 || world.c != 0;
    }
    record.seen = refreshes_;
    for (const Node* child : node.children()) collect(*child, world);
}

PixelBox Renderer::measure(const Node& node, const Transform& world) {
    touchedAny_ = false;
    current_ = &node;
    currentWorld_ = world;
    // A clipping node decides what of its children shows, so its rectangle counts as drawn.
    if (node.clipsChildren() && enterNodeSpace(node))
        touch(0, 0, node.contentSize().width, node.contentSize().height, 1);
    node.draw(*this);
    current_ = nullptr;
    if (!touchedAny_)
        return {};
    const double x0 = std::max(0.0, std::floor(touched_[0]));
    const double y0 = std::max(0.0, std::floor(touched_[1]));
    const double x1 = std::min(static_cast<double>(frame_.width()), std::ceil(touched_[2]));
    const double y1 = std::min(frameHeight_, std::ceil(touched_[3]));
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}

void Renderer::touch(double x, double y, double width, double height, double margin) {
    double xs[4] = {x, x + width, x, x + width};
    double ys[4] = {y, y, y + height, y + height};
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr_, &xs[i], &ys[i]);
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i]))
            return;
    }
    const double x0 = *std::min_element(xs, xs + 4) - margin;
    const double x1 = *std::max_element(xs, xs + 4) + margin;
    const double y0 = *std::min_element(ys, ys + 4) - margin;
    const double y1 = *std::max_element(ys, ys + 4) + margin;
    if (!touchedAny_) {
        touched_[0] = x0, touched_[1] = y0, touched_[2] = x1, touched_[3] = y1;
        touchedAny_ = true;
        return;
    }
    touched_[0] = std::min(touched_[0], x0);
    touched_[1] = std::min(touched_[1], y0);
    touched_[2] = std::max(touched_[2], x1);
    touched_[3] = std::max(touched_[3], y1);
}

void Renderer::addDamage(const PixelBox& box) {
    if (!box.empty())
        damage_.push_back(box);
}

void Renderer::settleDamage() {
    mergeDamage();
    // A turned picture is drawn in spans whose sampling starts where each span starts; a box
    // edge across it would cut its spans elsewhere than a whole frame does. Such a node is drawn
    // again whole or not at all.
    for (bool grown = true; grown && !damage_.empty();) {
        grown = false;
        for (const auto& [serial, record] : records_) {
            if (!record.turned || record.bounds.empty())
                continue;
            const bool cut = std::any_of(
                damage_.begin(), damage_.end(), [bounds = record.bounds](const PixelBox& d) {
                    return d.intersects(bounds) && !(unite(d, bounds) == d);
                });
            if (cut) {
                damage_.push_back(record.bounds);
                grown = true;
            }
        }
        if (grown)
            mergeDamage();
    }
}

void Renderer::mergeDamage() {
    const int w = frame_.width(), h = frame_.height();
    for (PixelBox& b : damage_) {
        const int x0 = std::clamp(b.x, 0, w), y0 = std::clamp(b.y, 0, h);
        const int x1 = std::clamp(b.x + b.width, 0, w), y1 = std::clamp(b.y + b.height, 0, h);
        b = {x0, y0, x1 - x0, y1 - y0};
    }
    damage_.erase(
        std::remove_if(damage_.begin(), damage_.end(), [](const PixelBox& b) { return b.empty(); }),
        damage_.end());
    if (damage_.size() > 4 * kMaxDamageBoxes) {
        PixelBox all = damage_.front();
        for (const PixelBox& b : damage_) all = unite(all, b);
        damage_.assign(1, all);
    }
    // Overlapping boxes (a node's old and new place, mostly) become one.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < damage_.size() && !merged; ++i)
            for (size_t j = i + 1; j < damage_.size(); ++j)
                if (damage_[i].intersects(damage_[j])) {
                    damage_[i] = unite(damage_[i], damage_[j]);
                    damage_.erase(damage_.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
    }
    double area = 0;
    for (const PixelBox& b : damage_) area += static_cast<double>(b.width) * b.height;
    if (damage_.size() > kMaxDamageBoxes || area > kWholeFrameShare * w * h)
        damage_.assign(1, {0, 0, w, h});
}

bool Renderer::touchesDamage(const PixelBox& box) const {
    return std::any_of(damage_.begin(), damage_.end(),
                       [&](const PixelBox& d) { return d.intersects(box); });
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

const Renderer::Picture* Renderer::decoded(const std::string& name) {
    const std::string& path = pathOf(name);
    if (path.empty()) {
        // Logs the missing name once, as every other user of the picture does.
        ImageInfo::shared().sizeOf(name);
        return nullptr;
    }
    if (auto it = pictures_.find(path); it != pictures_.end())
        return it->second.get();
    if (undecodable_.count(path))
        return nullptr;

    int w = 0, h = 0, comp = 0;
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
    return pictures_.emplace(path, std::move(pic)).first->second.get();
}

const Renderer::Picture* Renderer::picture(const std::string& name, Color3B tint) {
    const Picture* plain = decoded(name);
    if (!plain || isWhite(tint))
        return plain;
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
        std::reverse_copy(in, in + pic.width, out);
    }
    cairo_surface_mark_dirty(s);
    pic.mirrored = std::make_unique<Picture>();
    pic.mirrored->surface = s;
    pic.mirrored->width = pic.width;
    pic.mirrored->height = pic.height;
    return *pic.mirrored;
}

bool Renderer::fillTurned(const Rect& dest, double alpha) {
    cairo_matrix_t ctm;
    cairo_get_matrix(cr_, &ctm);
    if ((ctm.xy == 0 && ctm.yx == 0) || clipDepth_ > 0 ||
        cairo_get_antialias(cr_) != CAIRO_ANTIALIAS_DEFAULT ||
        cairo_get_group_target(cr_) != cairo_get_target(cr_))
        return false;
    cairo_surface_t* target = cairo_get_target(cr_);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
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

void Renderer::drawNineSlice(const Scale9Sprite& sprite) {
    if (!cr_ || !enterNodeSpace(sprite))
        return;
    const double alpha = sprite.opacity() / 255.0;
    const float W = sprite.contentSize().width, H = sprite.contentSize().height;
    const Picture* pic = picture(sprite.textureFile(), sprite.color());
    if (!pic) {
        drawPlaceholder({0, 0, W, H}, alpha);
        return;
    }
    // Cap insets are the centre rectangle in picture pixels from the top left.
    const float pw = static_cast<float>(pic->width), ph = static_cast<float>(pic->height);
    const Rect in = sprite.capInsets();
    const float left = std::clamp(in.minX(), 0.0f, pw);
    const float right = std::clamp(pw - in.maxX(), 0.0f, pw - left);
    const float top = std::clamp(in.minY(), 0.0f, ph);
    const float bottom = std::clamp(ph - in.maxY(), 0.0f, ph - top);
    // Corners keep their size unless the sprite is smaller than both together.
    float dl = left, dr = right, dt = top, db = bottom;
    if (dl + dr > W && dl + dr > 0) {
        const float f = W / (dl + dr);
        dl *= f;
        dr *= f;
    }
    if (dt + db > H && dt + db > 0) {
        const float f = H / (dt + db);
        dt *= f;
        db *= f;
    }
    const float srcX[3] = {0, left, pw - right}, srcW[3] = {left, pw - left - right, right};
    const float srcY[3] = {0, top, ph - bottom}, srcH[3] = {top, ph - top - bottom, bottom};
    const float dstX[3] = {0, dl, W - dr}, dstW[3] = {dl, W - dl - dr, dr};
    // Picture rows run top-down, node space bottom-up.
    const float dstY[3] = {H - dt, db, 0}, dstH[3] = {dt, H - dt - db, db};

    // Pieces meet on shared edges; without antialiasing they tile the seams exactly instead of
    // letting the background show through half-covered pixels.
    cairo_save(cr_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            if (srcW[col] > 0 && srcH[row] > 0)
                paint(*pic, {srcX[col], srcY[row], srcW[col], srcH[row]},
                      {dstX[col], dstY[row], dstW[col], dstH[row]}, alpha);
    cairo_restore(cr_);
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

void Renderer::drawLabel(const Label& label) {
    if (!cr_ || !enterNodeSpace(label))
        return;
    const double alpha = label.opacity() / 255.0;
    if (alpha <= 0 || label.string().empty())
        return;
    if (label.isBitmapFont())
        drawBitmapLabel(label, alpha);
    else
        drawSystemLabel(label, alpha);
}

void Renderer::drawSystemLabel(const Label& label, double alpha) {
    PangoLayout* layout = label.layout();
    if (!layout)
        return;
    const Size box = label.contentSize();
    const Size text = Fonts::layoutSize(layout);
    double x = 0, y = 0;
    // With a wrap width pango aligns the lines itself; otherwise align the block in the box.
    if (label.dimensions().width <= 0) {
        if (label.hAlign() == TextHAlign::Center)
            x = (box.width - text.width) / 2;
        if (label.hAlign() == TextHAlign::Right)
            x = box.width - text.width;
    }
    if (label.vAlign() == TextVAlign::Center)
        y = (box.height - text.height) / 2;
    if (label.vAlign() == TextVAlign::Bottom)
        y = box.height - text.height;

    const Color3B c = label.color();
    cairo_save(cr_);
    // Text runs down the page: flip to y-down from the box's top edge.
    cairo_translate(cr_, 0, box.height);
    cairo_scale(cr_, 1, -1);
    if (measuring_) {
        PangoRectangle ink, logical;
        pango_layout_get_pixel_extents(layout, &ink, &logical);
        // Hinting moves glyph edges by up to a pixel from where the extents put them.
        touch(x + ink.x, y + ink.y, ink.width, ink.height, 2);
        touch(x + logical.x, y + logical.y, logical.width, logical.height, 2);
        cairo_restore(cr_);
        return;
    }
    cairo_move_to(cr_, x, y);
    cairo_set_source_rgba(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
    pango_cairo_show_layout(cr_, layout);
    cairo_restore(cr_);
}

void Renderer::drawBitmapLabel(const Label& label, double alpha) {
    const Size box = label.contentSize();
    const auto font = label.bitmapFont();
    const Picture* page = font ? picture(font->page, label.color()) : nullptr;
    if (!page) {
        drawPlaceholder({0, 0, box.width, box.height}, alpha);
        return;
    }
    const auto lines = splitLines(utf8ToUtf32(label.string()));
    for (size_t i = 0; i < lines.size(); ++i) {
        const float width = font->lineWidth(lines[i]);
        float pen = 0;
        if (label.hAlign() == TextHAlign::Center)
            pen = (box.width - width) / 2;
        if (label.hAlign() == TextHAlign::Right)
            pen = box.width - width;
        const float top = box.height - static_cast<float>(i) * font->lineHeight;
        for (char32_t ch : lines[i]) {
            const BitmapFont::Glyph* g = font->glyph(ch);
            if (!g)
                continue;
            const Rect& src = g->source;
            if (!src.empty())
                paint(*page, src,
                      {pen + g->xOffset, top - g->yOffset - src.size.height, src.size.width,
                       src.size.height},
                      alpha);
            pen += g->xAdvance;
        }
    }
}

}  // namespace engine
