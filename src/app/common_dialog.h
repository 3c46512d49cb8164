#pragma once

#include <functional>

#include "engine/scene.h"
#include "engine/sprite.h"

namespace app {

// The pop-up every scene builds the same way: an empty layer holding "dialog_dog_01.png" at the
// board position, which grows from nothing after 0.3 s and shrinks away when closed.
struct DialogParts {
    engine::Layer* layer = nullptr;
    engine::Sprite* board = nullptr;
};

inline constexpr const char* kDialogPicture = "dialog_dog_01.png";

// Adds the dialog layer to `host` at z and tag, with the board at (visible width × 0.5,
// visible height × 0.545) from the visible origin, starting its opening animation. The layer is
// modal (makeModal) until it is removed, its closing included.
DialogParts openDialog(engine::Node* host, int z, int tag);

// Makes `layer` hold every touch that its own buttons do not take, for as long as it is in the
// scene; the menu bar alone still hears its taps and follows its touch flag. For a dialog built
// without openDialog.
void makeModal(engine::Node* layer);

// Shrinks the layer over 0.5 s, removes it, then calls `closed`.
void closeDialog(engine::Node* layer, std::function<void()> closed);

}  // namespace app
