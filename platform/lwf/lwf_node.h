#pragma once

#include <optional>
#include <string>

#include "engine/node.h"
#include "lwf/overlay_data.h"

namespace lwf {

// An overlay that plays by itself from the moment it is in a scene. Its position is the stage's
// top left (anchor (0, 1)); the stage hangs below it. Particle positions depend only on the
// overlay's own play time, never on the app's random source. A missing or unreadable file is
// logged and shows nothing.
class LWFNode : public engine::Node {
  public:
    static LWFNode* create(const std::string& file);
    std::string className() const override { return "LWFNode"; }

    const std::string& file() const { return file_; }
    bool isLoaded() const { return data_.has_value(); }
    const OverlayData* data() const { return data_ ? &*data_ : nullptr; }
    double playTime() const { return time_; }
    // Particle `index` of layer `layer` in the node's own space (y up, the stage below y = H).
    engine::Vec2 particleAt(size_t layer, int index) const;

    void update(float dt) override;
    void draw(engine::Canvas& canvas) const override;

  private:
    LWFNode() = default;
    std::string file_;
    std::optional<OverlayData> data_;
    double time_ = 0;
};

}  // namespace lwf
