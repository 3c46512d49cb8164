/*
 * Fills the wardrobe's album tab with a scrolling list of 75 rows and opens the scene of a tapped
 * row. viewAlbum sets up the board, the row count and a hidden measuring sprite, and then the
 * table asks this scene for sizes and cells. Drawing and tapping both turn the row index into a
 * scene with albumSceneAt and look up the same unlock key, so a row that looks locked also ignores
 * taps.
 */
#include "collection/album_rules.h"
#include "collection/album_scene.h"
#include "collection/clothes_scene.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/store.h"

namespace collection {
namespace {
// Every row is as high as this picture.
constexpr const char* kRowMeasurePicture = "button_album/button_album_01_01_01_off.png";
// The pressed row shows a moment before the fade starts.
constexpr float kPressedPause = 0.3f;
constexpr float kCrossFade = 0.8f;

bool isUnlocked(const AlbumEntry& entry) {
    // A key that was never stored reads as locked.
    return engine::Store::shared().getBool(albumUnlockKey(entry), false);
}
}  // namespace

int ClothesScene::getAnimType(int weather, int level) {
    return albumAnimType(weather, level);
}

void ClothesScene::viewAlbum() {
    const auto& director = engine::Director::shared();
    const engine::Vec2 origin = director.visibleOrigin();
    const engine::Size visible = director.visibleSize();

    auto* board = engine::Sprite::create("board_album.png");
    board->setPosition(origin.x + visible.width * 0.5f, origin.y + visible.height * 0.545f);
    // The same tag as the other tabs' boards, which lets showTab remove whichever board is up.
    addChild(board, 2, kBoardTag);
    // Row count and measuring sprite must be ready before the table loads, since numberOfCells and
    // cellSizeForIndex read them.
    cellCount = kAlbumCellCount;

    // The measure stays on the scene across tab switches; one is enough.
    if (!getChildByTag(kRowMeasureTag)) {
        auto* measure = engine::Sprite::create(kRowMeasurePicture);
        // Invisible because only its content size is needed.
        measure->setVisible(false);
        addChild(measure, 0, kRowMeasureTag);
    }

    const engine::Size size = board->contentSize();
    // The list covers 90% of the board's width and 80% of its height, starting 5% in from the left
    // and bottom edges.
    tableView_ = engine::TableView::create(this, {size.width * 0.9f, size.height * 0.8f});
    tableView_->setDelegate(this);
    tableView_->setPosition(size.width * 0.05f, size.height * 0.05f);
    board->addChild(tableView_, 3);
    tableView_->reloadData();
}

int ClothesScene::numberOfCells(engine::TableView*) {
    return cellCount;
}

engine::Size ClothesScene::cellSizeForIndex(engine::TableView* table, int) {
    const engine::Node* measure = getChildByTag(kRowMeasureTag);
    const float rowHeight = measure ? measure->contentSize().height : 0;
    // The extra 10 leaves a gap between rows. Without the measuring sprite a row would be just 10
    // high.
    return {table->viewSize().width, rowHeight + 10};
}

engine::TableViewCell* ClothesScene::cellAtIndex(engine::TableView* table, int index) {
    auto* cell = engine::TableViewCell::create();
    const AlbumEntry entry = albumSceneAt(index);
    auto* picture = engine::Sprite::create(isUnlocked(entry) ? albumCellPicture(entry, false)
                                                             : kAlbumLockedPicture);
    // Centred on the row's middle line, so the top row is not cut off by the list's edge.
    picture->setAnchorPoint({0, 0.5f});
    picture->setPosition(0, cellSizeForIndex(table, index).height * 0.5f);
    // The tag includes the row index, so cellTouched can find the picture again: row 37 has tag
    // 2037.
    cell->addChild(picture, 0, kAlbumPictureTagBase + index);
    return cell;
}

void ClothesScene::cellTouched(engine::TableView*, engine::TableViewCell* cell) {
    const int index = cell->index();
    engine::log("ClothesScene:tableCellTouched %d", index);
    // Once a scene is opening, further taps are ignored; otherwise a second row could be scheduled
    // during the pause.
    if (albumOpening_ || index < 0 || index >= cellCount)
        return;
    const AlbumEntry entry = albumSceneAt(index);
    if (!isUnlocked(entry))
        return;
    if (auto* picture = cell->getChildByTag<engine::Sprite>(kAlbumPictureTagBase + index))
        picture->setTexture(albumCellPicture(entry, true));
    // Stays set, because this scene is about to be replaced; coming back builds a new one with the
    // flag cleared.
    albumOpening_ = true;
    scheduleOnce(
        [entry](float) {
            engine::Director::shared().replaceScene(
                AlbumScene::sceneWithParam(entry.look, entry.weather, entry.level), kCrossFade);
        },
        "openAlbumScene", kPressedPause);
}

}  // namespace collection
