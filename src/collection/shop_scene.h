#pragma once

#include "app/menu_layer.h"
#include "app/scene_frame.h"
#include "collection/shop_items.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/table_view.h"

namespace collection {

// The main scene where bone points buy the four extra looks and the five weather backdrops, one
// tab each. Tapping an item opens a dialog that offers the purchase or says why it cannot be had.
class ShopScene : public engine::Layer,
                  public engine::TableViewDataSource,
                  public engine::TableViewDelegate {
  public:
    static engine::Scene* createScene();
    std::string className() const override { return "ShopScene"; }
    bool init();
    void initView();
    void onEnter() override;

    // Boards (shop_scene.cpp).
    void viewChara();
    void viewWeather();
    void buttonTab1Callback(engine::Ref* sender);
    void buttonTab2Callback(engine::Ref* sender);

    // Table view.
    int numberOfCells(engine::TableView* table) override;
    engine::Size cellSizeForIndex(engine::TableView* table, int index) override;
    engine::TableViewCell* cellAtIndex(engine::TableView* table, int index) override;
    void cellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

    // The purchase dialog (shop_dialog.cpp).
    void buttonItemYesCallback(engine::Ref* sender);
    void buttonItemNoCallback(engine::Ref* sender);
    void dialogConfirmClosed(bool purchased);
    void sePlay();

    app::MenuLayer* menuLayer() const { return menuLayer_; }
    engine::TableView* tableView() const { return tableView_; }
    bool isCharaTab() const { return isCharaTab_; }
    bool touchEnabled() const { return touchEnabled_; }

    static constexpr int kBoardTag = 0;
    static constexpr int kDialogTag = 1;
    static constexpr int kPointLabelTag = 2;
    // How far the dialog's centre lies below the board's, in board heights.
    static constexpr float kDialogBelowBoard = 0.16f;
    static constexpr int kItemPictureTagBase = 50;

  private:
    template <typename T, typename... A>
    friend T* app::createLayer(A&&... args);
    ShopScene() = default;

    ShopTab tab() const { return isCharaTab_ ? ShopTab::Chara : ShopTab::Weather; }
    std::span<const bool> owned() const;
    void buildBoard();
    void viewPointBone(engine::Sprite* board);
    void switchTab(bool charaTab);
    void openItemDialog(const ShopVerdict& verdict);

    bool touchEnabled_ = true;
    app::MenuLayer* menuLayer_ = nullptr;
    bool isCharaTab_ = true;
    int pointBone = 0;
    int cellCount = 0;
    int selectedIndex = 0;
    int idxItem = 0;
    // The tapped cell's picture; a rebuilt board destroys it, so it is held weakly.
    engine::WeakRef<engine::Sprite> itemSprite;
    bool isItemChara[4] = {};
    bool isItemWeather[5] = {};
    engine::TableView* tableView_ = nullptr;
    engine::Size cellSize;
    engine::Menu* dialogMenu = nullptr;
};

}  // namespace collection
