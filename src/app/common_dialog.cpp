/*
 * Opens and closes the pop-up shared by the scenes. openDialog returns the layer and the board at
 * once, while the board is still at scale 0, so the caller can add labels and buttons that then
 * grow with it. closeDialog shrinks the whole layer, board included, and removes it before telling
 * the caller.
 */
#include "app/common_dialog.h"

#include "engine/action.h"
#include "engine/director.h"
#include "engine/event.h"

namespace app {

DialogParts openDialog(engine::Node* host, int z, int tag) {
    const auto& director = engine::Director::shared();
    const engine::Size visible = director.visibleSize();
    const engine::Vec2 origin = director.visibleOrigin();
    DialogParts parts;
    parts.layer = engine::Layer::create();
    host->addChild(parts.layer, z, tag);
    makeModal(parts.layer);
    parts.board = engine::Sprite::create(kDialogPicture);
    parts.board->setPosition(origin.x + visible.width * 0.5f, origin.y + visible.height * 0.545f);
    parts.board->setScale(0);
    parts.board->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.3f), engine::EaseBackOut::create(engine::EaseOut::create(
                                             engine::ScaleTo::create(0.5f, 1.0f), 1.0f))));
    parts.layer->addChild(parts.board);
    return parts;
}

void makeModal(engine::Node* layer) {
    // The scene beneath waits for the dialog's answer: a tap beside the board, or through it,
    // must not change what the dialog is asking about.
    engine::EventDispatcher::shared().addTouchListener(engine::TouchListener::createModal(), layer);
}

void closeDialog(engine::Node* layer, std::function<void()> closed) {
    // With no layer nothing is scheduled and `closed` is not called, so callers must not rely on
    // it then.
    if (!layer)
        return;
    layer->runAction(
        engine::Sequence::create(engine::EaseBackIn::create(engine::EaseIn::create(
                                     engine::ScaleTo::create(0.5f, 0.0f), 1.0f)),
                                 engine::CallFunc::create([layer, closed = std::move(closed)] {
                                     // Removal may drop the last other reference to the layer
                                     // while its own action is still running; this one holds it
                                     // until `closed` has returned.
                                     engine::RefPtr<engine::Node> keep(layer);
                                     layer->removeFromParent();
                                     if (closed)
                                         closed();
                                 })));
}

}  // namespace app
