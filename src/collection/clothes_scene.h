#pragma once

#include "app/menu_layer.h"
#include "app/scene_frame.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/table_view.h"

namespace collection {

// The wardrobe's tabs. The number is the one `sceneWithParam` takes and `tabIndex` holds.
enum class ClothesTab : int {
    Looks = 1,
    Weathers = 2,
    Album = 3,
};

constexpr int clothesTabNumber(ClothesTab tab) {
    return static_cast<int>(tab);
}

// The wardrobe: the dog's look and My Page's weather backdrop are chosen here among the items
// bought in the shop, and the album of overtime scenes is browsed.
class ClothesScene : public engine::Layer,
                     public engine::TableViewDataSource,
                     public engine::TableViewDelegate {
  public:
    static engine::Scene* scene() { return sceneWithParam(1); }
    static engine::Scene* sceneWithParam(int tabIndex);
    static engine::Scene* sceneWithParam(ClothesTab tab) {
        return sceneWithParam(clothesTabNumber(tab));
    }
    std::string className() const override { return "ClothesScene"; }
    bool init(int tabIndex);
    void initView();
    void onEnter() override;

    // Looks and weathers boards (clothes_scene.cpp).
    void viewChara();
    void viewWeather();
    void buttonTab1Callback(engine::Ref* sender);
    void buttonTab2Callback(engine::Ref* sender);
    void buttonTab3Callback(engine::Ref* sender);

    // The change of look or weather (clothes_dialog.cpp). `value` is the button's number.
    void buttonCharaCallback(int value);
    void buttonWeatherCallback(int value);
    void confirmDialog(bool isChara);
    void buttonYesCallback(engine::Ref* sender);
    void buttonNoCallback(engine::Ref* sender);
    void closeDialog(bool changed);
    void sePlay();

    // The album tab (album_tab.cpp).
    void viewAlbum();
    static int getAnimType(int weather, int level);
    int numberOfCells(engine::TableView* table) override;
    engine::Size cellSizeForIndex(engine::TableView* table, int index) override;
    engine::TableViewCell* cellAtIndex(engine::TableView* table, int index) override;
    void cellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

    app::MenuLayer* menuLayer() const { return menuLayer_; }
    int tabIndex() const { return tabIndex_; }
    int selectItem() const { return selectItem_; }
    bool isDialogOpen() const { return isDialogOpen_; }
    engine::TableView* tableView() const { return tableView_; }
    // The animated marker on the current choice of the looks or weathers board.
    engine::Sprite* marker() const { return marker_; }

    static constexpr int kBoardTag = 0;
    static constexpr int kRowMeasureTag = 1;
    static constexpr int kDialogTag = 2;
    static constexpr int kAlbumPictureTagBase = 2000;

  private:
    template <typename T, typename... A>
    friend T* app::createLayer(A&&... args);
    ClothesScene() = default;

    void showTab(ClothesTab tab);
    void buildButtonBoard(bool isChara);
    void itemTapped(bool isChara, int value);

    int tabIndex_ = 1;
    int selectItem_ = 99;
    bool isDialogOpen_ = false;
    app::MenuLayer* menuLayer_ = nullptr;
    engine::Menu* dialogMenu = nullptr;
    engine::Label* dialogLabel = nullptr;
    int cellCount = 0;
    engine::TableView* tableView_ = nullptr;
    engine::Sprite* marker_ = nullptr;
    // A row was tapped and its scene opens after a short pause; further taps wait for it.
    bool albumOpening_ = false;
};

}  // namespace collection
