/*
 * Stands in for a renderer by appending draw calls to public lists in call order, which a test
 * reads after calling a node's draw.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/node.h"

namespace spinetest {

// Records what nodes draw, so tests see pictures, regions and rectangles without a renderer.
struct RecordingCanvas : engine::Canvas {
    struct Picture {
        // Not owned: it may only be followed while the drawn node is alive.
        const engine::Node* node;
        std::string file;
        engine::Rect dest;
        engine::Rect source;
    };
    struct Fill {
        const engine::Node* node;
        engine::Rect rect;
        engine::Color4B color;
    };
    std::vector<Picture> pictures;
    std::vector<Fill> fills;
    // Only the rectangle is kept, without the node that asked for it.
    std::vector<engine::Rect> placeholders;

    void drawPicture(const engine::Node& node, const std::string& file, const engine::Rect& dest,
                     const engine::Rect& source) override {
        pictures.push_back({&node, file, dest, source});
    }
    // Nine-slice sprites and labels leave no trace, so empty lists do not prove that nothing was
    // drawn.
    void drawNineSlice(const engine::Scale9Sprite&) override {}
    void fillRect(const engine::Node& node, const engine::Rect& rect,
                  engine::Color4B color) override {
        fills.push_back({&node, rect, color});
    }
    void drawLabel(const engine::Label&) override {}
    void drawPlaceholder(const engine::Node&, const engine::Rect& dest) override {
        placeholders.push_back(dest);
    }
};

}  // namespace spinetest
