// Which pixels a refresh draws again: the old and new places of every node that changed.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/renderer_internal.h"

namespace engine {

using renderer_detail::drawable;

namespace {
// Compares exactly, so the smallest change in any component counts as a move. A NaN would never
// equal itself, but collect() has already dropped transforms that are not finite.
bool sameTransform(const Transform& x, const Transform& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}

// More boxes than this cost more in clipping than the pixels they spare.
constexpr size_t kMaxDamageBoxes = 16;
// Past this share of the frame a partial redraw saves little.
constexpr double kWholeFrameShare = 0.6;

// Gives the smallest box holding both, gap included: {0,0,10,10} and {20,5,10,10} give
// {0,0,30,15}. An empty box would still pull the result towards its position, so empty ones must
// be dropped first.
PixelBox unite(const PixelBox& a, const PixelBox& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width);
    const int y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

// Walks the tree parent first, since each child's world transform builds on its parent's. An early
// return skips the whole subtree, whose records then keep an older `seen`.
void Renderer::collect(const Node& node, const Transform& parentWorld) {
    if (!node.isVisible())
        return;
    const Transform world = parentWorld * node.nodeToParentTransform();
    if (!drawable(world))
        return;
    Record& record = drawing_->records[node.serial()];
    // A `seen` of 0 is taken as never drawn, with no old place to redraw, so refreshes_ must be
    // above 0 here.
    const bool fresh = record.seen == 0;
    if (fresh || record.revision != node.revision() || !sameTransform(record.world, world)) {
        // The old box has to be added before measure() overwrites it, or the pixels the node has
        // left would keep its picture.
        if (!fresh)
            addDamage(record.bounds);
        record.bounds = measure(node, world);
        addDamage(record.bounds);
        record.revision = node.revision();
        record.world = world;
        record.turned = world.b != 0 || world.c != 0;
    }
    // Set for unchanged nodes too, so that `seen` tells which nodes this walk reached.
    record.seen = refreshes_;
    for (const Node* child : node.children()) collect(*child, world);
}

// Runs the node's own draw() and reads back the extent that touch() gathered, rounded outwards to
// whole pixels: 10.3 to 20.6 becomes x 10, width 11. Children are left out, as collect() gives
// them their own records.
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
    const double x1 = std::min(frameWidth_, std::ceil(touched_[2]));
    const double y1 = std::min(frameHeight_, std::ceil(touched_[3]));
    // A node off the frame ends here: an extent from -30 to -5 is clamped to x0 = 0 and x1 = -5.
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}

// Maps all four corners through cairo's current matrix, because under a rotation any of them can
// be the outermost. The margin is added afterwards, so it is in device pixels whatever the node's
// scale.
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
    // The first rectangle replaces touched_, which still holds the previous node's extent.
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

// Repeats until no box cuts a turned node, since a box grown for one may cut another. With damage
// {0,0,50,50} and a turned node at {40,40,30,30}, the union {0,0,70,70} differs from the damage,
// so the node's bounds are added and merging yields that union.
void Renderer::settleDamage() {
    mergeDamage();
    // A turned picture is drawn in spans whose sampling starts where each span starts; a box
    // edge across it would cut its spans elsewhere than a whole frame does. Such a node is drawn
    // again whole or not at all.
    for (bool grown = true; grown && !damage_.empty();) {
        grown = false;
        for (const auto& [serial, record] : drawing_->records) {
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
    const int w = static_cast<int>(frameWidth_), h = static_cast<int>(frameHeight_);
    for (PixelBox& b : damage_) {
        // Clamping both edges leaves a box outside the frame with no width or height, and the
        // erase below removes it.
        const int x0 = std::clamp(b.x, 0, w), y0 = std::clamp(b.y, 0, h);
        const int x1 = std::clamp(b.x + b.width, 0, w), y1 = std::clamp(b.y + b.height, 0, h);
        b = {x0, y0, x1 - x0, y1 - y0};
    }
    damage_.erase(
        std::remove_if(damage_.begin(), damage_.end(), [](const PixelBox& b) { return b.empty(); }),
        damage_.end());
    // Above 64 boxes the repeated pairwise search is skipped and one box around them all is used.
    if (damage_.size() > 4 * kMaxDamageBoxes) {
        PixelBox all = damage_.front();
        for (const PixelBox& b : damage_) all = unite(all, b);
        damage_.assign(1, all);
    }
    // Overlapping boxes (a node's old and new place, mostly) become one.
    for (bool merged = true; merged;) {
        // The search restarts after each merge, because the grown box may now overlap one already
        // passed.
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
    // The boxes no longer overlap, so no pixel is counted twice. In a 1000 by 500 frame, more than
    // 300000 damaged pixels turn into a whole redraw.
    double area = 0;
    for (const PixelBox& b : damage_) area += static_cast<double>(b.width) * b.height;
    if (damage_.size() > kMaxDamageBoxes || area > kWholeFrameShare * w * h)
        damage_.assign(1, {0, 0, w, h});
}

bool Renderer::touchesDamage(const PixelBox& box) const {
    return std::any_of(damage_.begin(), damage_.end(),
                       [&](const PixelBox& d) { return d.intersects(box); });
}

}  // namespace engine
