/*
 * Draws the director's scenes with cairo into frames in memory. renderFrame() draws a new frame in
 * full, while refresh() and refreshFade() keep one frame per scene and redraw only damaged boxes
 * where they can. For each kept frame update() first measures what the nodes cover, then draws
 * inside the boxes that changed. In a cross-fade updateFade() does this for both scenes; refresh()
 * then blends them, and refreshFade() hands them out with an opacity. The context, scale and frame
 * size are members that must be set before nodes are visited.
 */
#include "engine/renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>
#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// cairo calls this with each piece of the PNG in turn; `closure` is the string in which
// encodePng() gathers them.
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}
}  // namespace

// --- Frame

Frame::Frame(int width, int height) : Frame(width, height, false) {}

// The members are set only once the surface is known to be good, so a refused size or a lack of
// memory leaves an empty frame. Callers have to test for that before they draw.
Frame::Frame(int width, int height, bool withAlpha) {
    if (width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide)
        return;
    cairo_surface_t* s = cairo_image_surface_create(
        withAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        log("renderer: cannot make a %d x %d frame", width, height);
        return;
    }
    // A new surface is all zeros: opaque black, or transparent with alpha.
    surface_ = s;
    width_ = width;
    height_ = height;
}

Frame::~Frame() {
    if (surface_)
        cairo_surface_destroy(surface_);
}

// The other frame is left with no surface and a size of 0 x 0, so its destructor frees nothing and
// the size check in update() finds that it must be made anew.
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

// A place outside the frame reads as opaque black. The alpha is given as 255 for a frame with
// alpha too; its colours are premultiplied, so they read as the scene over black.
Color4B Frame::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_)
        return {0, 0, 0, 255};
    const auto* row = reinterpret_cast<const uint32_t*>(data() + static_cast<size_t>(y) * stride());
    const uint32_t p = row[x];
    return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
            255};
}

// Takes each 0xAARRGGBB word apart into bytes, so 0xff102030 becomes 10 20 30 ff. The last byte is
// written as 255 and not read, since the top byte of an RGB24 word has no defined value.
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

// When encoding fails nothing is written, and a file already at the path is left alone.
bool Frame::writePng(const std::string& path) const {
    const auto png = encodePng();
    return png && writeFileAtomically(path, *png);
}

// --- Renderer

Renderer::Picture::~Picture() {
    // The map holds one reference to each part that paintFrom() cut from the picture and kept.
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

// Drops the cached pictures, paths and kept frames, so the next refresh() decodes and draws from
// nothing. A blended progress of -1 lies outside 0 to 1 and so matches no step of a fade.
// turnedMask_ may stay, as fillTurned() clears the area it uses.
void Renderer::reset() {
    pictures_.clear();
    tinted_.clear();
    paths_.clear();
    pathsFor_.clear();
    undecodable_.clear();
    still_.forget();
    outgoing_.forget();
    incoming_.forget();
    blend_ = Frame();
    blendedProgress_ = -1;
    blendCurrent_ = true;
    fadeHanded_ = false;
    damage_.clear();
}

namespace {
// No scene counts as 0, so changed() can also compare when the director has none.
uint64_t serialOf(const Scene* scene) {
    return scene ? scene->serial() : 0;
}

// The director's frame size in whole pixels: the size of every frame the renderer draws.
std::pair<int, int> framePixels(const Director& director) {
    const Size size = director.frameSize();
    return {static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height))};
}
}  // namespace

// Draws both scenes from scratch into a frame the caller owns and leaves the kept frames and their
// records alone. scale_ and the frame size come before drawScenes(), because enterNodeSpace()
// builds its matrix from them.
Frame Renderer::renderFrame() {
    const Director& director = Director::shared();
    const auto [w, h] = framePixels(director);
    Frame frame(w, h);
    if (frame.empty())
        return frame;

    cr_ = cairo_create(frame.surface());
    scale_ = director.contentScale();
    frameWidth_ = frame.width();
    frameHeight_ = frame.height();
    drawScenes(false);
    finishDrawing(frame.surface());
    return frame;
}

// Tells whether anything the kept drawing rests on is different now. The scene revision is one
// number for all scenes, so a change in one makes the other's frame look changed as well; update()
// then measures it, and may find nothing to draw.
bool Renderer::SceneFrame::changed(uint64_t scene, int width, int height, double scale) const {
    return mustRedrawAll || scene != drawnScene || Node::sceneRevision() != drawnRevision ||
           scale != drawnScale || frame.width() != width || frame.height() != height;
}

void Renderer::SceneFrame::forget() {
    frame = Frame();
    withAlpha = false;
    records.clear();
    mustRedrawAll = true;
    handed = false;
}

bool Renderer::hasChanges() const {
    const Director& director = Director::shared();
    const auto [w, h] = framePixels(director);
    const double scale = director.contentScale();
    // A cross-fade that just ended still shows its last blend.
    if (!director.isInTransition())
        return fadeShown() || still_.changed(serialOf(director.runningScene()), w, h, scale);
    const float progress = director.transitionProgress();
    // A window that blends for itself needs no blend frame, only the scenes' frames.
    const bool blendSize = blend_.width() == w && blend_.height() == h;
    // The incoming scene counts only while its frame is in use: above 0, or from 0 on once frames
    // were handed out, since refreshFade() draws it there already. At 1 blendScenes() draws that
    // scene directly and not from its frame.
    return progress != blendedProgress_ || (!blendSize && !fadeHanded_) ||
           outgoing_.changed(serialOf(director.outgoingScene()), w, h, scale) ||
           ((progress > 0 || fadeHanded_) && progress < 1 &&
            incoming_.changed(serialOf(director.runningScene()), w, h, scale));
}

// Brings the frame to show up to date and leaves in damage_ what changed on it, which is nothing
// when the old one still holds. The reference is to a kept frame, so a later call may redraw or
// replace what it shows.
const Frame& Renderer::refresh() {
    damage_.clear();
    const Director& director = Director::shared();
    // After refreshFade() the scenes are ahead of the blend, even with nothing new to draw.
    const bool blendBehind = !blendCurrent_ && director.isInTransition();
    if (!hasChanges() && !blendBehind)
        return director.isInTransition() ? blend_ : still_.frame;
    const auto [w, h] = framePixels(director);
    scale_ = director.contentScale();
    blendCurrent_ = true;

    if (!director.isInTransition()) {
        const Scene* running = director.runningScene();
        // At the end of a cross-fade the incoming scene's frame and records carry on as the
        // running scene's: only what changed since its last blend is drawn again.
        const bool fadeEnded = fadeShown();
        // The frame can be carried over only if it holds the scene that is running now. Otherwise
        // update() below draws the running scene in full.
        if (fadeEnded && !incoming_.frame.empty() && incoming_.drawnScene == serialOf(running)) {
            // The outgoing scene's frame, done with, takes the incoming one's pixels: no new
            // frame to fault in.
            if (still_.frame.empty() && !outgoing_.withAlpha)
                still_.frame = std::move(outgoing_.frame);
            takeOver(still_, incoming_);
        }
        fadeHanded_ = false;
        outgoing_.forget();
        incoming_.forget();
        blend_ = Frame();
        blendedProgress_ = -1;
        update(still_, running, w, h, false);
        // update() reports what changed in the scene, but the last thing shown was a blend of two
        // scenes, so the whole frame is new to whoever shows it.
        if (fadeEnded && !still_.frame.empty())
            damage_.assign(1, {0, 0, w, h});
        return still_.frame;
    }

    // The damage of each scene is not asked for, since a new opacity can change every pixel and
    // the whole blend is reported below. At progress 0 the incoming scene is left undrawn.
    const float progress = updateFade(w, h, nullptr, nullptr, false);
    // What this draws is not what a window that blends for itself was last told of.
    outgoing_.handed = incoming_.handed = false;
    if (blend_.width() != w || blend_.height() != h)
        blend_ = Frame(w, h);
    if (blend_.empty() || outgoing_.frame.empty())
        return blend_;
    blendScenes(progress);
    blendedProgress_ = progress;
    damage_.assign(1, {0, 0, w, h});
    return blend_;
}

// Brings both scenes of a cross-fade up to date but leaves the blending to the caller. Null means
// there is no fade, its progress is not from 0 up to but not including 1, or a frame could not be
// made. The result points into the renderer's own members, so it must be used before the next
// refresh.
const Renderer::FadeFrames* Renderer::refreshFade() {
    const Director& director = Director::shared();
    if (!director.isInTransition())
        return nullptr;
    const float progress = director.transitionProgress();
    // At 0 the blend is the outgoing scene alone; the incoming one is drawn there already, as
    // the next frame needs it.
    if (!(progress >= 0 && progress < 1))
        return nullptr;
    const auto [w, h] = framePixels(director);
    scale_ = director.contentScale();
    updateFade(w, h, &fade_.outgoing.damage, &fade_.incoming.damage, true);
    if (outgoing_.frame.empty() || incoming_.frame.empty())
        return nullptr;
    for (auto [scene, handed] :
         {std::pair{&outgoing_, &fade_.outgoing}, std::pair{&incoming_, &fade_.incoming}}) {
        // The caller has not followed this frame's changes since it was last forgotten or drawn by
        // refresh(), so the boxes update() found are not enough and the whole frame is reported.
        if (!scene->handed)
            handed->damage.assign(1, {0, 0, w, h});
        scene->handed = true;
        handed->frame = &scene->frame;
    }
    fade_.opacity = fadeOpacity(progress);
    // Noting the progress keeps hasChanges() from reporting the same step again, although blend_
    // was not drawn; the flag below records that it lags behind.
    blendedProgress_ = progress;
    blendCurrent_ = false;
    fadeHanded_ = true;
    return &fade_;
}

// Updates the outgoing scene and, when it is needed, the incoming one, and returns the progress
// used. damage_ serves one scene at a time, so it is copied out after each; a null vector means
// the caller does not want it. On return damage_ is empty.
float Renderer::updateFade(int w, int h, std::vector<PixelBox>* outgoingDamage,
                           std::vector<PixelBox>* incomingDamage, bool incomingAtZero) {
    const Director& director = Director::shared();
    // The outgoing scene is most often the one the still frame shows as the fade begins, or the
    // incoming one of a fade that another cut short.
    const uint64_t leaving = serialOf(director.outgoingScene());
    if (outgoing_.drawnScene != leaving || outgoing_.frame.empty()) {
        // If a fade from A to B is cut short by one to C, incoming_ holds B, which is now leaving.
        // Its frame has alpha and outgoing_ must be opaque, hence takeOver(); the still frame is
        // opaque and can simply be moved.
        if (!incoming_.frame.empty() && incoming_.drawnScene == leaving) {
            takeOver(outgoing_, incoming_);
        } else if (!still_.frame.empty() && still_.drawnScene == leaving) {
            outgoing_ = std::move(still_);
            still_.forget();
        }
    }
    // still_ stays empty during a fade; refresh() fills it from incoming_ when the fade ends.
    still_.forget();
    update(outgoing_, director.outgoingScene(), w, h, false);
    if (outgoingDamage)
        *outgoingDamage = damage_;
    const float progress = director.transitionProgress();
    // The update below may be skipped, and the outgoing scene's boxes would then be reported as
    // the incoming scene's.
    damage_.clear();
    if ((progress > 0 || incomingAtZero) && progress < 1)
        update(incoming_, director.runningScene(), w, h, true);
    if (incomingDamage)
        *incomingDamage = damage_;
    damage_.clear();
    return progress;
}

// Works in two passes. The first walks the scene with measuring_ set, so the paint methods report
// their areas through touch() and draw nothing; a surface of one pixel is enough for that. The
// second draws the scene inside the boxes in damage_. On return damage_ holds what was redrawn and
// is empty when nothing was.
void Renderer::update(SceneFrame& target, const Scene* scene, int w, int h, bool withAlpha) {
    damage_.clear();
    if (target.frame.width() != w || target.frame.height() != h || target.withAlpha != withAlpha) {
        target.frame = Frame(w, h, withAlpha);
        target.withAlpha = withAlpha;
        target.mustRedrawAll = true;
    }
    const uint64_t sceneSerial = serialOf(scene);
    if (target.frame.empty() || !target.changed(sceneSerial, w, h, scale_))
        return;
    drawing_ = &target;
    frameWidth_ = w;
    frameHeight_ = h;
    // Each measuring pass has its own number. A record whose `seen` does not match it afterwards
    // belongs to a node the pass did not reach.
    ++refreshes_;

    const bool whole =
        target.mustRedrawAll || sceneSerial != target.drawnScene || scale_ != target.drawnScale;
    // Records from another scene or scale say nothing about this drawing, so they must not be
    // compared with it.
    if (whole)
        target.records.clear();
    if (scene) {
        if (!measureSurface_)
            measureSurface_ = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cr_ = cairo_create(measureSurface_);
        measuring_ = true;
        collect(*scene, Transform{});
        // This must be off again before the drawing pass, or paint() and fillRect() would go on
        // reporting areas and draw nothing.
        measuring_ = false;
        cairo_destroy(cr_);
        cr_ = nullptr;
        for (auto it = target.records.begin(); it != target.records.end();) {
            if (it->second.seen == refreshes_) {
                ++it;
            } else {
                // The node no longer shows, so the place it last covered has to be redrawn without
                // it.
                addDamage(it->second.bounds);
                it = target.records.erase(it);
            }
        }
    }
    // One box for the full frame takes the place of those gathered while measuring, and the test
    // for `partial` below then sets no clip.
    if (whole)
        damage_.assign(1, {0, 0, w, h});
    settleDamage();

    if (!damage_.empty()) {
        cr_ = cairo_create(target.frame.surface());
        const bool partial = !(damage_.size() == 1 && damage_[0] == PixelBox{0, 0, w, h});
        if (partial) {
            for (const PixelBox& b : damage_) cairo_rectangle(cr_, b.x, b.y, b.width, b.height);
            cairo_clip(cr_);
        }
        // The damaged boxes still hold the old drawing and are emptied first, or see-through nodes
        // would pile up on it. Only a full redraw that begins with an opaque layer over the whole
        // frame can do without this.
        if (partial || !scene || !opaqueBackdrop(*scene)) {
            // Where the incoming scene of a fade draws nothing, the outgoing one shows through.
            if (withAlpha)
                cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
            else
                cairo_set_source_rgb(cr_, 0, 0, 0);
            cairo_paint(cr_);
            cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
        }
        if (scene)
            visit(*scene, Transform{}, partial);
        finishDrawing(target.frame.surface());
    }
    // Noted even when there was nothing to draw, so that changed() stays false until something
    // differs again.
    target.mustRedrawAll = false;
    target.drawnScene = sceneSerial;
    target.drawnScale = scale_;
    target.drawnRevision = Node::sceneRevision();
}

namespace {
// pixman's rounded product of two 8-bit values, x * y / 255.
inline uint32_t multiplyUn8(uint32_t x, uint32_t y) {
    // Divides by 255 without a division: 200 and 128 give 25600 + 128 = 25728, times 257 is
    // 6612096, and the shift leaves 100.
    return ((x * y + 0x80) * 0x101) >> 16;
}

// One row of a premultiplied picture composited OVER an opaque one through an opacity, into a
// third: pixman's arithmetic for cairo's paint_with_alpha(), which would take a copy of the
// opaque row first and a second pass over it.
#if defined(__x86_64__)
// The same, eight pixels at a time: AVX2 unpacks, multiplies and packs within each 128-bit half,
// so the pixels keep their order.
__attribute__((target("avx2"))) inline __m256i multiplyAvx2(__m256i a, __m256i b) {
    // The formula of multiplyUn8() in 16-bit lanes; taking the high half of the last product is
    // the shift by 16. The largest sum, 255 * 255 + 128 = 65153, still fits a lane.
    return _mm256_mulhi_epu16(_mm256_adds_epu16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(0x80)),
                              _mm256_set1_epi16(0x101));
}
__attribute__((target("avx2"))) inline __m256i inverseAlphasAvx2(__m256i v) {
    // Copies the alpha of each pixel, the last of its four lanes, over the other three. Flipping
    // the low eight bits then gives 255 - alpha, so 64 becomes 191.
    return _mm256_xor_si256(_mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xff), 0xff),
                            _mm256_set1_epi16(0xff));
}
// Returns how many pixels it wrote, a multiple of eight, and leaves the rest of the row to the
// caller. It may be called only where the processor has AVX2. Loads and stores are the unaligned
// kind, so rows may start anywhere.
__attribute__((target("avx2"))) int blendRowAvx2(const uint32_t* over, const uint32_t* under,
                                                 uint32_t* out, int n, uint32_t opacity) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i mask = _mm256_set1_epi16(static_cast<short>(opacity));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(over + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i));
        // The upper row is faded before its alpha is used, because the faded alpha decides how
        // much of the lower row shows through.
        const __m256i slo = multiplyAvx2(_mm256_unpacklo_epi8(s, zero), mask);
        const __m256i shi = multiplyAvx2(_mm256_unpackhi_epi8(s, zero), mask);
        const __m256i dlo = multiplyAvx2(_mm256_unpacklo_epi8(d, zero), inverseAlphasAvx2(slo));
        const __m256i dhi = multiplyAvx2(_mm256_unpackhi_epi8(d, zero), inverseAlphasAvx2(shi));
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(out + i),
            _mm256_packus_epi16(_mm256_adds_epu8(slo, dlo), _mm256_adds_epu8(shi, dhi)));
    }
    return i;
}
#endif

}  // namespace

// Each output channel is `over` times the opacity, plus `under` times what the faded alpha leaves.
// Wider loops go first and narrower ones finish: with AVX2 a row of 15 pixels is done as 8, 4 and
// 3. All of them round alike, so a colour does not depend on its place in the row. The opacity
// must lie in 0 to 255.
void blendRow(const uint32_t* over, const uint32_t* under, uint32_t* out, int n, uint32_t opacity) {
    int i = 0;
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        i = blendRowAvx2(over, under, out, n, opacity);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(0x80), spread = _mm_set1_epi16(0x101);
    const __m128i full = _mm_set1_epi16(0xff), mask = _mm_set1_epi16(static_cast<short>(opacity));
    auto multiply = [&](__m128i a, __m128i b) {
        return _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(a, b), half), spread);
    };
    auto alphas = [](__m128i v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xff), 0xff); };
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i));
        const __m128i slo = multiply(_mm_unpacklo_epi8(s, zero), mask);
        const __m128i shi = multiply(_mm_unpackhi_epi8(s, zero), mask);
        const __m128i dlo = multiply(_mm_unpacklo_epi8(d, zero), _mm_xor_si128(alphas(slo), full));
        const __m128i dhi = multiply(_mm_unpackhi_epi8(d, zero), _mm_xor_si128(alphas(shi), full));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(_mm_adds_epu8(slo, dlo), _mm_adds_epu8(shi, dhi)));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t s = over[i], d = under[i];
        // With s = 0x80400000 and opacity 128 the alpha becomes 64 and red 64 becomes 32. Over an
        // opaque red of 200, the lower row adds 200 * 191 / 255 = 150, which makes 182.
        const uint32_t alpha = multiplyUn8(s >> 24, opacity);
        uint32_t pixel = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t c = multiplyUn8((s >> shift) & 0xff, opacity) +
                               multiplyUn8((d >> shift) & 0xff, 255 - alpha);
            // The cap keeps a sum above 255 from running into the next channel.
            pixel |= std::min(c, 255u) << shift;
        }
        out[i] = pixel;
    }
}

// A progress of 0.5 becomes 32768, whose top eight bits are 128. It must not be negative, since
// the cast to an unsigned number would have no defined result; both callers check the range first.
uint32_t Renderer::fadeOpacity(float progress) {
    // cairo carries the opacity as a 16-bit channel and hands pixman its top eight bits.
    const auto alpha16 = static_cast<uint32_t>(static_cast<double>(progress) * 65535.0 + 0.5);
    return std::min<uint32_t>(alpha16, 65535) >> 8;
}

// Fills blend_ in one of three ways. Between 0 and 1 the two kept frames are blended row by row;
// at 0, or without an incoming frame, the outgoing one is copied; from 1 on the running scene is
// drawn over that copy.
void Renderer::blendScenes(float progress) {
    const int w = blend_.width(), h = blend_.height();
    if (progress > 0 && progress < 1 && !incoming_.frame.empty()) {
        const uint32_t opacity = fadeOpacity(progress);
        const unsigned char* over = incoming_.frame.data();
        const unsigned char* under = outgoing_.frame.data();
        unsigned char* out = cairo_image_surface_get_data(blend_.surface());
        cairo_surface_flush(blend_.surface());
        for (size_t y = 0; y < static_cast<size_t>(h); ++y)
            blendRow(reinterpret_cast<const uint32_t*>(over + y * incoming_.frame.stride()),
                     reinterpret_cast<const uint32_t*>(under + y * outgoing_.frame.stride()),
                     reinterpret_cast<uint32_t*>(out + y * blend_.stride()), w, opacity);
        cairo_surface_mark_dirty(blend_.surface());
        return;
    }
    cr_ = cairo_create(blend_.surface());
    // SOURCE replaces what the last step left in blend_. The operator goes back to OVER before any
    // node is drawn.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr_, outgoing_.frame.surface(), 0, 0);
    cairo_paint(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    if (progress >= 1) {
        // Drawn straight over the outgoing scene at full, as renderFrame() does; a fade never
        // shows this frame for long, so it is drawn whole.
        frameWidth_ = w;
        frameHeight_ = h;
        if (const Scene* running = Director::shared().runningScene())
            visit(*running, Transform{}, false);
    }
    finishDrawing(blend_.surface());
}

// Moves a scene's frame with its records, so the next update() draws only what changed since. The
// frame in `to` ends up opaque whatever it was before, and `from` is left forgotten. If no opaque
// frame can be made, both are forgotten and the scene will be drawn in full.
void Renderer::takeOver(SceneFrame& to, SceneFrame& from) {
    Frame opaque;
    if (!from.withAlpha) {
        opaque = std::move(from.frame);
    } else {
        const int w = from.frame.width(), h = from.frame.height();
        // Premultiplied pixels read in the opaque layout are the scene over black, which is how
        // the running scene is drawn: a copy of the bits, no blend.
        if (to.frame.width() == w && to.frame.height() == h && !to.withAlpha)
            opaque = std::move(to.frame);
        else if (blend_.width() == w && blend_.height() == h)
            opaque = std::move(blend_);
        else
            opaque = Frame(w, h);
        if (!opaque.empty()) {
            cairo_t* cr = cairo_create(opaque.surface());
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface(cr, from.frame.surface(), 0, 0);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairo_surface_flush(opaque.surface());
        }
    }
    // This has to wait until here, because the frame of `to` may just have been taken as the
    // buffer for the copy. It also clears withAlpha, which fits the opaque frame set below.
    to.forget();
    if (opaque.empty()) {
        from.forget();
        return;
    }
    to.frame = std::move(opaque);
    to.records = std::move(from.records);
    to.drawnRevision = from.drawnRevision;
    to.drawnScene = from.drawnScene;
    to.drawnScale = from.drawnScale;
    to.mustRedrawAll = from.mustRedrawAll;
    from.forget();
}

// Says whether the first thing drawn covers the whole frame with an opaque colour, which lets
// update() skip the black fill on a full redraw. A false answer costs no more than that fill, so
// every doubtful case gives false.
bool Renderer::opaqueBackdrop(const Scene& scene) const {
    if (!scene.isVisible() || scene.children().empty())
        return false;
    // The scene itself draws nothing; its first child in draw order is what is drawn first.
    const auto* layer = dynamic_cast<const LayerColor*>(scene.children().front());
    if (!layer || !layer->isVisible() || layer->fillColor().a != 255 || layer->opacity() != 255)
        return false;
    // visit() draws children with a negative z order before their parent, so they would be drawn
    // on whatever was in the frame before.
    for (const Node* child : layer->children())
        if (child->localZOrder() < 0)
            return false;
    // Its rectangle in frame pixels must hold the whole frame: every pixel then gets the opaque
    // colour in full, whatever was there before.
    const Transform t = scene.nodeToParentTransform() * layer->nodeToParentTransform();
    // A turned or skewed layer may leave corners of the frame bare even when its bounds hold the
    // whole frame.
    if (t.b != 0 || t.c != 0)
        return false;
    const Rect r = t.applyToRect({0, 0, layer->contentSize().width, layer->contentSize().height});
    // The frame's y runs down from the top, so the layer's upper edge is at frameHeight_ - maxY *
    // scale_: a height of 600, a scale of 2 and a maxY of 300 put it at 0.
    return r.minX() * scale_ <= 0 && r.maxX() * scale_ >= frameWidth_ &&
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
            // The scene is drawn into a group and faded as one picture. Fading each node by itself
            // would let nodes show through those that cover them.
            cairo_push_group(cr_);
            visit(*running, Transform{}, damagedOnly);
            cairo_pop_group_to_source(cr_);
            cairo_identity_matrix(cr_);
            cairo_paint_with_alpha(cr_, alpha);
        }
    }
}

// Draws children with a negative z order, then the node, then its other children. The list must be
// sorted by z order, as the first loop stops at the first child that is not negative. A hidden
// node hides everything below it.
void Renderer::visit(const Node& node, const Transform& parentWorld, bool damagedOnly) {
    if (!node.isVisible())
        return;
    const Transform world = parentWorld * node.nodeToParentTransform();
    // A node scaled to nothing shows nothing, and neither do its children.
    if (!drawable(world))
        return;

    const bool clips = node.clipsChildren();
    if (clips) {
        // While this is above 0 fillTurned() declines, and turned pictures are filled by cairo
        // inside the clip.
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
        const auto record = drawing_->records.find(node.serial());
        // A node without a record is drawn to be on the sure side, as the clip holds it to the
        // damaged boxes anyway. Skipping a node does not skip its children, which are tested by
        // their own records.
        draws = record == drawing_->records.end() || touchesDamage(record->second.bounds);
    }
    if (draws) {
        // Set again even for a clipping node, since the children visited above have put themselves
        // here.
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

// cairo keeps the first error in the context and ignores drawing after it, so one check at the end
// reports a failure from any step. The context is gone afterwards, and drawPicture() and
// fillRect() return at once without it.
void Renderer::finishDrawing(cairo_surface_t* target) {
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
        log("renderer: drawing failed: %s", cairo_status_to_string(cairo_status(cr_)));
    cairo_destroy(cr_);
    cr_ = nullptr;
    current_ = nullptr;
    cairo_surface_flush(target);
}

// Sets the context to the node's own coordinates, or returns false when there is nothing to draw.
// The node being visited uses the transform visit() has already multiplied up; any other node's is
// worked out anew. A matrix that cannot be inverted would put the context in an error state, so
// drawable() is asked first.
bool Renderer::enterNodeSpace(const Node& node) {
    const Transform t = &node == current_ ? currentWorld_ : node.nodeToWorldTransform();
    if (!drawable(t))
        return false;
    // Design space is y-up from the lower left; the frame is y-down from the top left.
    cairo_matrix_t m;
    // With a frame height of 600 and a scale of 2, a node whose origin is at (10, 50) in the world
    // lands at x = 20, y = 600 - 100 = 500.
    cairo_matrix_init(&m, scale_ * t.a, -scale_ * t.b, scale_ * t.c, -scale_ * t.d, scale_ * t.tx,
                      frameHeight_ - scale_ * t.ty);
    cairo_set_matrix(cr_, &m);
    return true;
}

}  // namespace engine
