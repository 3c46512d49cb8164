/*
 * Turns touches into button presses. Menu has a touch listener registered between onEnter() and
 * onExit(), hit-tests its children and keeps the item under the finger in selected_; a release
 * over that same item calls activate(), which runs the callback. Sprite items pick which of their
 * child images to show from the enabled and selected flags. Toggle items hold a list of items, of
 * which the current one is their child, and step to the next on activation.
 */
#include "engine/menu.h"

#include <algorithm>

#include "engine/sprite.h"

namespace engine {

MenuItem::MenuItem() {
    // The align methods of Menu place items by their centres, which relies on this anchor.
    setAnchorPoint({0.5f, 0.5f});
}

void MenuItem::activate() {
    if (!enabled_ || !callback_)
        return;
    RefPtr<MenuItem> keep(this);  // the callback may remove the menu
    // Run from a copy, so a callback that replaces this item's callback does not destroy the
    // function being executed.
    auto cb = callback_;
    cb(this);
}

// --- sprite items

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* pressed, Node* disabled,
                                       MenuCallback cb) {
    auto* item = autoreleased(new MenuItemSprite());
    item->setNormalImage(normal);
    item->setSelectedImage(pressed);
    item->setDisabledImage(disabled);
    item->setCallback(std::move(cb));
    return item;
}

// Takes the member pointer by reference so that the three image setters share one swap. The old
// child has to be removed before the slot is overwritten, as the slot is what identifies it. A
// null image just empties the slot.
void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    if (slot == image)
        return;
    if (slot)
        removeChild(slot, true);
    slot = image;
    if (image) {
        addChild(image);
        image->setAnchorPoint({0, 0});
        image->setPosition(0, 0);
    }
    // The new image may belong to a state that is not showing now, so visibility is worked out
    // again at once.
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image);
    // The normal image alone decides the item's size; clearing it leaves the last size in place.
    if (normal_)
        setContentSize(normal_->contentSize());
}
void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(pressed_, image);
}
void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabled_, image);
}

void MenuItemSprite::updateImagesVisibility() {
    // A state without a picture of its own falls back to the normal one: a disabled item with no
    // disabled image keeps showing normal_, even while selected.
    const bool showDisabled = !enabled_ && disabled_;
    const bool showPressed = enabled_ && selected_ && pressed_;
    if (normal_)
        normal_->setVisible(!showDisabled && !showPressed);
    if (pressed_)
        pressed_->setVisible(showPressed);
    if (disabled_)
        disabled_->setVisible(showDisabled);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

std::string MenuItemSprite::normalImageFile() const {
    if (auto* s = dynamic_cast<Sprite*>(normal_))
        return s->textureFile();
    if (auto* s = dynamic_cast<Scale9Sprite*>(normal_))
        return s->textureFile();
    return {};
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& pressed,
                                     MenuCallback cb) {
    return create(normal, pressed, "", std::move(cb));
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& pressed,
                                     const std::string& disabled, MenuCallback cb) {
    auto* item = autoreleased(new MenuItemImage());
    item->setNormalImageFile(normal);
    // An empty pressed name reuses the normal file but still gets a sprite of its own, since each
    // slot adds and removes its node separately.
    item->setSelectedImageFile(pressed.empty() ? normal : pressed);
    if (!disabled.empty())
        item->setDisabledImageFile(disabled);
    item->setCallback(std::move(cb));
    return item;
}

void MenuItemImage::setNormalImageFile(const std::string& file) {
    setNormalImage(Sprite::create(file));
}
void MenuItemImage::setSelectedImageFile(const std::string& file) {
    setSelectedImage(Sprite::create(file));
}
void MenuItemImage::setDisabledImageFile(const std::string& file) {
    setDisabledImage(Sprite::create(file));
}

// --- toggle

MenuItemToggle* MenuItemToggle::create(std::vector<MenuItem*> items, MenuCallback cb) {
    auto* t = autoreleased(new MenuItemToggle());
    for (MenuItem* i : items) {
        if (!i)
            continue;
        // Items not currently shown have no parent here to keep them alive, so the toggle holds a
        // reference to each until its destructor.
        i->retain();
        t->items_.push_back(i);
    }
    t->setCallback(std::move(cb));
    t->setSelectedIndex(0);
    return t;
}

MenuItemToggle::~MenuItemToggle() {
    for (MenuItem* i : items_) i->release();
}

MenuItem* MenuItemToggle::selectedItem() const {
    return items_.empty() ? nullptr : items_[static_cast<size_t>(index_)];
}

// Shows the item at the index without running the callback. Out-of-range values are clamped: with
// three items, 7 becomes 2 and -1 becomes 0.
void MenuItemToggle::setSelectedIndex(int index) {
    if (items_.empty())
        return;
    index = std::clamp(index, 0, static_cast<int>(items_.size()) - 1);
    // Must come before index_ changes, because selectedItem() looks the old item up through it.
    if (MenuItem* old = selectedItem(); old && old->parent() == this)
        removeChild(old, false);
    index_ = index;
    MenuItem* item = selectedItem();
    addChild(item);
    item->setAnchorPoint({0, 0});
    item->setPosition(0, 0);
    setContentSize(item->contentSize());
}

void MenuItemToggle::activate() {
    if (!enabled_)
        return;
    // Steps before the callback runs, so the callback sees the new state. The index wraps: with
    // two items, 1 goes to (1 + 1) % 2 = 0.
    if (!items_.empty())
        setSelectedIndex((index_ + 1) % static_cast<int>(items_.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* i = selectedItem())
        i->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* i = selectedItem())
        i->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Hidden items are updated too, so whichever one is shown next already has the right state.
    for (MenuItem* i : items_) i->setEnabled(enabled);
}

std::string MenuItemToggle::normalImageFile() const {
    MenuItem* i = selectedItem();
    return i ? i->normalImageFile() : std::string();
}

// --- menu

Menu::Menu() {
    listener_ = TouchListener::create();
    listener_->swallowTouches = true;
    listener_->onBegan = [this](Touch& t) { return onTouchBegan(t); };
    listener_->onMoved = [this](Touch& t) { onTouchMoved(t); };
    listener_->onEnded = [this](Touch& t) { onTouchEnded(t); };
    listener_->onCancelled = [this](Touch& t) { onTouchCancelled(t); };
}

Menu* Menu::create(std::vector<MenuItem*> items) {
    auto* m = autoreleased(new Menu());
    for (MenuItem* i : items)
        if (i)
            m->addChild(i);
    return m;
}

void Menu::onEnter() {
    Node::onEnter();
    EventDispatcher::shared().addTouchListener(listener_.get(), this);
}

void Menu::onExit() {
    EventDispatcher::shared().removeListener(listener_.get());
    // With the listener removed, the end of the touch is not awaited; a pressed item is let go
    // here.
    if (MenuItem* s = selected_.get())
        s->unselected();
    selected_ = {};
    Node::onExit();
}

void Menu::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Disabling in mid-press drops the highlight, and a release while disabled activates nothing
    // because itemAt() then finds no item.
    if (MenuItem* s = selected_.get(); !enabled && s) {
        s->unselected();
        selected_ = {};
    }
}

bool Menu::canTakeTouches() const {
    return enabled_ && isRunning() && isVisibleInTree();
}

MenuItem* Menu::itemAt(Vec2 world) const {
    if (!canTakeTouches())
        return nullptr;
    const auto& kids = children();
    // Walked from last to first, so where items overlap the later child wins.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled())
            continue;
        // A transform without an inverse, as from a scale of 0, cannot map the point into the
        // item's space.
        if (!item->nodeToWorldTransform().invertible())
            continue;
        if (item->touchRect().contains(item->convertToNodeSpace(world)))
            return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch& t) {
    MenuItem* item = itemAt(t.location);
    if (!item)
        return false;
    selected_ = item;
    item->selected();
    return true;
}

// The press follows the finger: sliding off an item unselects it and sliding onto another selects
// that one, so a release activates the item reached last, not the one where the touch began.
void Menu::onTouchMoved(Touch& t) {
    MenuItem* item = itemAt(t.location);
    MenuItem* was = selected_.get();
    if (item == was)
        return;
    if (was)
        was->unselected();
    selected_ = item;
    if (item)
        item->selected();
}

void Menu::onTouchEnded(Touch& t) {
    MenuItem* item = itemAt(t.location);
    MenuItem* was = selected_.get();
    // Cleared before activate(), so if the callback takes the menu off stage, onExit() finds
    // nothing left to unselect.
    selected_ = {};
    // Also ahead of activate() because a toggle changes its current item there; the inner item
    // that was selected has to be the one unselected.
    if (was)
        was->unselected();
    if (item && item == was)
        item->activate();
}

void Menu::onTouchCancelled(Touch&) {
    if (MenuItem* s = selected_.get())
        s->unselected();
    selected_ = {};
}

void Menu::alignItemsHorizontally(float padding) {
    // Starts one gap short because the loop adds a gap per child. Widths 100 and 50 with padding
    // 10 give -10 + 110 + 60 = 160, so x starts at -80 and the centres land at -30 and 55.
    float width = -padding;
    for (Node* c : children()) width += c->contentSize().width * c->scaleX() + padding;
    float x = -width / 2;
    for (Node* c : children()) {
        const float w = c->contentSize().width * c->scaleX();
        c->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

void Menu::alignItemsVertically(float padding) {
    float height = -padding;
    for (Node* c : children()) height += c->contentSize().height * c->scaleY() + padding;
    // The first child gets the largest y and later ones follow below. Heights 40 and 20 with
    // padding 10 total 70, so y starts at 35 and the centres land at 15 and -25.
    float y = height / 2;
    for (Node* c : children()) {
        const float h = c->contentSize().height * c->scaleY();
        c->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

}  // namespace engine
