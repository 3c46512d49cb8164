#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/canvas.h"
#include "engine/geometry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_matrix cairo_matrix_t;
typedef struct _cairo_surface cairo_surface_t;

namespace engine {

class Node;
struct TextLayout;
class Scene;

// One drawn frame. The pixels are cairo's opaque 32-bit layout (0xXXRRGGBB words in native byte
// order, rows from the top), which a window can blit as is; pixel() and rgba() give plain
// colours for everything else.
class Frame {
  public:
    Frame() = default;
    // An opaque black frame; empty when the size is not drawable.
    Frame(int width, int height);
    ~Frame();
    Frame(Frame&& other) noexcept;
    Frame& operator=(Frame&& other) noexcept;
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    bool empty() const { return surface_ == nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    // x from the left, y from the top, in pixels; black outside the frame.
    Color4B pixel(int x, int y) const;
    // Red, green, blue, alpha bytes, rows from the top.
    std::vector<uint8_t> rgba() const;
    const unsigned char* data() const;
    int stride() const;

    // The frame as PNG file bytes; nothing when it is empty or cannot be encoded.
    std::optional<std::string> encodePng() const;
    // Writes the PNG through a temporary file, so a failed write leaves no half file behind.
    bool writePng(const std::string& path) const;

    cairo_surface_t* surface() const { return surface_; }

  private:
    friend class Renderer;
    // With alpha: premultiplied, transparent black to begin with. Read as the opaque layout, such
    // a frame gives its pixels over black.
    Frame(int width, int height, bool withAlpha);

    cairo_surface_t* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// A box of frame pixels: x from the left, y from the top.
struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool intersects(const PixelBox& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    constexpr bool operator==(const PixelBox&) const = default;
};

// One row of a premultiplied picture (`over`) composited OVER an opaque one (`under`) through an
// opacity of 0..255, into `out` (which may be `under`): cairo's paint_with_alpha() of the one
// over the other, in pixman's arithmetic, as the renderer blends a cross-fade.
void blendRow(const uint32_t* over, const uint32_t* under, uint32_t* out, int n, uint32_t opacity);

// Draws the director's scenes with cairo and pango. Design units become frame pixels through
// the director's content scale, with the design origin at the lower left. Nodes are visited in
// draw order (children with negative z before their parent, the rest after); a hidden node hides
// its subtree, and a node that clips its children clips them to its content rectangle.
// Decoded pictures, their parts and laid-out text are kept between frames.
class Renderer : public Canvas {
  public:
    static Renderer& shared();
    ~Renderer() override;

    // A fresh frame with the whole scene drawn: the running scene at the frame size; during a
    // cross-fade the outgoing scene, then the incoming one at the transition's progress. Black
    // where nothing is drawn. For screenshots and captures.
    Frame renderFrame();

    // The renderer's own frame, brought up to date for a window: only what changed since the
    // last call is drawn again (the old and new places of every changed node), clipped so the
    // pixels are those renderFrame() gives. Nothing is drawn when nothing visible changed; the
    // whole frame after a reset, a new scene or frame size. During a cross-fade each scene is
    // kept in a frame of its own, redrawn the same way, and the two are blended at the
    // transition's progress; the incoming scene's frame then carries on as the running one's.
    // The frame stays valid until the next call or reset().
    const Frame& refresh();
    // The pixels the last refresh() changed: what it drew again, or the whole frame during a
    // cross-fade and at its end; empty when it changed nothing.
    const std::vector<PixelBox>& damage() const { return damage_; }
    // Whether refresh() has anything to draw.
    bool hasChanges() const;

    // A cross-fade handed to a window that blends it itself, at the size it shows it.
    struct FadeScene {
        const Frame* frame = nullptr;
        // What changed in the frame since the last hand-out: the whole frame when the caller has
        // not seen this one before (a new fade, a new size, a refresh() in between).
        std::vector<PixelBox> damage;
    };
    struct FadeFrames {
        FadeScene outgoing;    // opaque
        FadeScene incoming;    // premultiplied alpha, to go over the outgoing one
        uint32_t opacity = 0;  // of the incoming one, 0..255, as blendRow() takes it
    };
    // During a cross-fade short of its end (0 <= progress < 1): both scenes' frames brought up
    // to date as refresh() does, without blending them; blendRow() of the incoming over the
    // outgoing at the opacity gives refresh()'s frame. Null at any other time, when refresh() is
    // the way. The frames stay valid until the next call, refresh() or reset().
    const FadeFrames* refreshFade();

    // Forgets decoded pictures, laid-out text and the window's frame (pictures may have changed
    // on disk).
    void reset();

    // Canvas, for nodes' draw() during renderFrame(); they do nothing outside it. Pictures and
    // text are drawn at the node's opacity and tinted by its colour; fillRect's colour carries
    // its own alpha.
    void drawPicture(const Node& node, const std::string& file, const Rect& dest,
                     const Rect& source = {}) override;
    void drawNineSlice(const Scale9Sprite& sprite) override;
    void fillRect(const Node& node, const Rect& rect, Color4B color) override;
    void drawLabel(const Label& label) override;

  private:
    struct Picture {
        cairo_surface_t* surface = nullptr;
        int width = 0;
        int height = 0;
        // Parts (nine-slice pieces, glyphs, animation frames) as their own surfaces, by their
        // integer rectangle.
        mutable std::unordered_map<uint64_t, cairo_surface_t*> parts;
        // The picture mirrored left to right, made the first time it is drawn mirrored.
        mutable std::unique_ptr<Picture> mirrored;
        Picture() = default;
        Picture(const Picture&) = delete;
        Picture& operator=(const Picture&) = delete;
        ~Picture();
    };
    // What refresh() last drew of a node: at which revision, where, and which pixels it touched.
    struct Record {
        uint64_t revision = 0;
        Transform world;
        PixelBox bounds;
        uint64_t seen = 0;
        bool turned = false;  // rotated: not along the frame's axes
    };

    friend class Context;
    Renderer() = default;
    void drawScenes(bool damagedOnly);
    void visit(const Node& node, const Transform& parentWorld, bool damagedOnly);
    // Finds the changed nodes of the running scene and records where they draw now.
    void collect(const Node& node, const Transform& parentWorld);
    PixelBox measure(const Node& node, const Transform& world);
    void addDamage(const PixelBox& box);
    void settleDamage();
    void mergeDamage();
    bool touchesDamage(const PixelBox& box) const;
    // Whether the first thing the scene draws is an opaque colour over the whole frame, which
    // makes clearing the frame first needless.
    bool opaqueBackdrop(const Scene& scene) const;
    // Ends drawing into `target` through cr_: a failure is logged, and the pixels are flushed for
    // whoever reads them next.
    void finishDrawing(cairo_surface_t* target);
    // Sets cairo's matrix to the node's space; false when that space is degenerate (scale 0).
    bool enterNodeSpace(const Node& node);
    const Picture* picture(const std::string& name, Color3B tint);
    const Picture* decoded(const std::string& name);
    const std::string& pathOf(const std::string& name);
    void paint(const Picture& picture, Rect source, const Rect& dest, double alpha);
    // Draws the pixels x0..x1, y0..y1 of the picture into dest; mirrored, from the mirrored copy
    // of the picture (dest's left edge then shows x1).
    void paintFrom(const Picture& picture, float x0, float y0, float x1, float y1, const Rect& dest,
                   double alpha, bool mirrored);
    // The picture mirrored left to right; the picture itself where no memory is left for a copy.
    const Picture& mirroredOf(const Picture& picture);
    // A turned picture (the source already set) drawn at `alpha` through its rectangle's
    // coverage in one composite, which costs far less than a fill's row-by-row spans and gives
    // the same pixels; false, drawing nothing, where that cannot be told to hold.
    bool fillTurned(const Rect& dest, double alpha);
    // Blends the source set on cairo (a whole decoded picture) through the coverage in the frame
    // box x0..x1, y0..y1 the way cairo would, without it; false where it cannot.
    bool blendTurnedSource(const cairo_matrix_t& ctm, int x0, int y0, int x1, int y1, double alpha);
    // Whether the frame box x0..x1, y0..y1 lies wholly inside the current clip.
    bool insideClip(int x0, int y0, int x1, int y1);
    // In measuring, widens the touched box by a rectangle of the current user space.
    void touch(double x, double y, double width, double height, double margin);
    void drawPlaceholder(const Rect& dest, double alpha);
    void drawPlaceholder(const Node& node, const Rect& dest) override;
    void drawSystemLabel(const Label& label, double alpha);
    // The laid-out glyphs from the current point, as pango's own drawing of the layout shows them.
    void showGlyphs(const TextLayout& laid);
    void drawBitmapLabel(const Label& label, double alpha);

    cairo_t* cr_ = nullptr;
    double scale_ = 1;
    double frameHeight_ = 0;
    const Node* current_ = nullptr;
    Transform currentWorld_;
    // Drawing only to find out which pixels a node touches.
    bool measuring_ = false;
    double touched_[4] = {0, 0, 0, 0};
    bool touchedAny_ = false;

    // By full path, so a name that resolves elsewhere after the search paths change is reloaded.
    std::unordered_map<std::string, std::unique_ptr<Picture>> pictures_;
    std::unordered_map<std::string, std::unique_ptr<Picture>> tinted_;
    // Names resolved for the search paths below.
    std::unordered_map<std::string, std::string> paths_;
    std::vector<std::string> pathsFor_;
    std::unordered_set<std::string> undecodable_;

    cairo_surface_t* measureSurface_ = nullptr;
    // Coverage of a turned picture's rectangle, the size of the frame being drawn.
    cairo_surface_t* turnedMask_ = nullptr;
    // Inside how many clipping nodes the node being drawn is.
    int clipDepth_ = 0;
    std::vector<PixelBox> damage_;
    uint64_t refreshes_ = 0;

    // --- The window's frames: each scene drawn into one of its own and redrawn only where it
    // changed, so that a cross-fade costs a blend of two frames and what moves in either.
    struct SceneFrame {
        Frame frame;
        bool withAlpha = false;
        std::unordered_map<uint64_t, Record> records;
        uint64_t drawnRevision = 0;
        uint64_t drawnScene = 0;
        double drawnScale = 0;
        bool mustRedrawAll = true;
        // Handed out by refreshFade() and not changed since but by what it reported.
        bool handed = false;
        // Whether drawing `scene` at this size and scale would change anything.
        bool changed(uint64_t scene, int width, int height, double scale) const;
        void forget();
    };
    // Brings the frame up to date with the scene; damage_ then holds what was drawn again.
    void update(SceneFrame& target, const Scene* scene, int width, int height, bool withAlpha);
    // Both scenes' frames of a cross-fade up to date, what was drawn again in each; its progress.
    // The incoming scene is left alone at progress 0 unless `incomingAtZero`.
    float updateFade(int width, int height, std::vector<PixelBox>* outgoingDamage,
                     std::vector<PixelBox>* incomingDamage, bool incomingAtZero);
    // The incoming scene's opacity at this progress as cairo hands it to pixman.
    static uint32_t fadeOpacity(float progress);
    // The outgoing scene as it is, the incoming one over it at the progress, into blend_.
    void blendScenes(float progress);
    // `to` carries on with `from`'s drawing and records, in the opaque layout.
    void takeOver(SceneFrame& to, SceneFrame& from);
    // The running scene, when no cross-fade runs.
    SceneFrame still_;
    // During a cross-fade: the outgoing scene (the still frame as the fade began), the incoming
    // one with alpha, as the group it is blended from in renderFrame(), and the two blended.
    SceneFrame outgoing_;
    SceneFrame incoming_;
    Frame blend_;
    float blendedProgress_ = -1;
    // False while refreshFade() left the blend to its caller: blend_ is then behind the scenes.
    bool blendCurrent_ = true;
    // Whether refreshFade() has handed out a frame of the fade, which ends as a blended one does.
    bool fadeHanded_ = false;
    // Whether a cross-fade was shown, blended here or handed out, since the still frame was last
    // brought up to date.
    bool fadeShown() const { return !blend_.empty() || fadeHanded_; }
    FadeFrames fade_;
    // The frame being brought up to date, whose records collect() and visit() use.
    SceneFrame* drawing_ = &still_;
    double frameWidth_ = 0;
};

}  // namespace engine
