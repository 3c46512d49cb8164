#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "engine/geometry.h"

namespace engine {

// Picture sizes read from the files' headers (PNG, JPEG), cached by name. A name that cannot be
// found or read is logged once and has no size.
class ImageInfo {
  public:
    static ImageInfo& shared();
    std::optional<Size> sizeOf(const std::string& name);
    void reset();

  private:
    struct Entry {
        std::optional<Size> size;
    };
    std::unordered_map<std::string, Entry> cache_;
};

// What a missing picture is drawn as, so a layout still shows where it should have been.
constexpr Size kPlaceholderSize{64, 64};

}  // namespace engine
