/*
 * Plays a particle overlay as a scene node. create() reads and parses the file, update() advances
 * the play time, and draw() works out each particle's place from that time, so no per-particle
 * state is kept. Without data the node still exists, but has no size set, is not scheduled and
 * draws nothing.
 */
#include "lwf/lwf_node.h"

#include "engine/canvas.h"
#include "engine/files.h"
#include "engine/log.h"

namespace lwf {

namespace {
// Play time wraps after a day so that float positions keep their precision in long sessions.
constexpr double kTimeWrap = 86400;
}  // namespace

LWFNode* LWFNode::create(const std::string& file) {
    auto* node = engine::autoreleased(new LWFNode());
    node->file_ = file;
    node->setAnchorPoint({0, 1});
    if (const auto text = engine::Files::shared().readText(file)) {
        std::string error;
        node->data_ = parseOverlay(*text, file, error);
        if (!node->data_)
            engine::log("unreadable overlay %s: %s", file.c_str(), error.c_str());
    } else {
        engine::log("missing overlay: %s", file.c_str());
    }
    if (node->data_) {
        node->setContentSize(node->data_->stage);
        node->scheduleUpdate();
    }
    return node;
}

engine::Vec2 LWFNode::particleAt(size_t layer, int index) const {
    if (!data_ || layer >= data_->layers.size())
        return {};
    const auto& stage = data_->stage;
    const engine::Vec2 p = particlePosition(data_->layers[layer], stage, index, time_);
    // Flips the y axis, as particlePosition measures down from the stage's top: on a stage 480
    // high, 100 becomes 380.
    return {p.x, stage.height - p.y};
}

void LWFNode::update(float dt) {
    // Both time and wrap use double; one subtraction is enough for any step shorter than a day.
    time_ += dt;
    if (time_ >= kTimeWrap)
        time_ -= kTimeWrap;
    // The particles move with every step.
    if (dt > 0)
        markChanged();
}

void LWFNode::draw(engine::Canvas& canvas) const {
    if (!data_)
        return;
    for (size_t l = 0; l < data_->layers.size(); ++l) {
        const auto& layer = data_->layers[l];
        for (int i = 0; i < layer.count; ++i) {
            const engine::Vec2 c = particleAt(l, i);
            // The position is the particle's centre, while the rectangle starts at its corner.
            const engine::Rect r{c.x - layer.size.width / 2, c.y - layer.size.height / 2,
                                 layer.size.width, layer.size.height};
            if (layer.picture.empty())
                canvas.fillRect(*this, r, layer.color);
            else
                canvas.drawPicture(*this, layer.picture, r);
        }
    }
}

}  // namespace lwf
