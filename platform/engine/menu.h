#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/node.h"

namespace engine {

class Sprite;
using MenuCallback = std::function<void(Ref* sender)>;

// A touch target inside a Menu. It highlights while a touch that began on it stays on it, and
// fires when that touch ends on it.
class MenuItem : public Node {
  public:
    std::string className() const override { return "MenuItem"; }
    void setCallback(MenuCallback cb) { callback_ = std::move(cb); }
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The picture shown now in the normal state, for finders; empty when the item has none.
    virtual std::string normalImageFile() const { return {}; }
    // The rectangle that takes touches, in this item's own space.
    Rect touchRect() const { return {0, 0, contentSize().width, contentSize().height}; }

  protected:
    MenuItem();
    MenuCallback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// An item drawn by up to three sprites: normal, pressed (selected) and disabled.
class MenuItemSprite : public MenuItem {
  public:
    static MenuItemSprite* create(Node* normal, Node* pressed, Node* disabled = nullptr,
                                  MenuCallback cb = nullptr);
    std::string className() const override { return "MenuItemSprite"; }
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    Node* normalImage() const { return normal_; }
    Node* selectedImage() const { return pressed_; }
    Node* disabledImage() const { return disabled_; }
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    std::string normalImageFile() const override;

  protected:
    MenuItemSprite() = default;
    void updateImagesVisibility();
    void replaceImage(Node*& slot, Node* image);
    Node* normal_ = nullptr;
    Node* pressed_ = nullptr;
    Node* disabled_ = nullptr;
};

// An item made from picture files. A missing pressed picture falls back to the normal one.
class MenuItemImage : public MenuItemSprite {
  public:
    static MenuItemImage* create(const std::string& normal, const std::string& pressed,
                                 MenuCallback cb = nullptr);
    static MenuItemImage* create(const std::string& normal, const std::string& pressed,
                                 const std::string& disabled, MenuCallback cb = nullptr);
    std::string className() const override { return "MenuItemImage"; }
    // Replaces the pictures in place (content size follows the normal picture).
    void setNormalImageFile(const std::string& file);
    void setSelectedImageFile(const std::string& file);
    void setDisabledImageFile(const std::string& file);
};

// Cycles through its items: each activation selects the next one, then runs the callback.
class MenuItemToggle : public MenuItem {
  public:
    static MenuItemToggle* create(std::vector<MenuItem*> items, MenuCallback cb = nullptr);
    std::string className() const override { return "MenuItemToggle"; }
    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    int selectedIndex() const { return index_; }
    void setSelectedIndex(int index);
    MenuItem* selectedItem() const;
    const std::vector<MenuItem*>& subItems() const { return items_; }
    std::string normalImageFile() const override;
    ~MenuItemToggle() override;

  private:
    MenuItemToggle() = default;
    std::vector<MenuItem*> items_;
    int index_ = 0;
};

// Holds menu items and routes touches to them; items react only while the menu is enabled and
// the menu, the item and all their ancestors are visible.
class Menu : public Node {
  public:
    static Menu* create(std::vector<MenuItem*> items = {});
    template <typename... I>
    static Menu* createWith(I*... items) {
        return create(std::vector<MenuItem*>{items...});
    }
    std::string className() const override { return "Menu"; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Keeps taking touches while a modal node is open (see TouchListener::overModal).
    void setOverModal(bool on) { listener_->overModal = on; }
    void onEnter() override;
    void onExit() override;
    // Lays the items out in a row or a column, centred on the menu's origin.
    void alignItemsHorizontally(float padding = 5);
    void alignItemsVertically(float padding = 5);
    // The item under a point in world space, front-most first; null when none may take it.
    MenuItem* itemAt(Vec2 world) const;

  private:
    Menu();
    bool canTakeTouches() const;
    bool onTouchBegan(Touch& t);
    void onTouchMoved(Touch& t);
    void onTouchEnded(Touch& t);
    void onTouchCancelled(Touch& t);
    bool enabled_ = true;
    WeakRef<MenuItem> selected_;  // the item a touch is on
    RefPtr<TouchListener> listener_;
};

}  // namespace engine
