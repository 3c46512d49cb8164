/*
 * The shop screen is a fixed frame of header, tabs and menu around one board, which is thrown away
 * and rebuilt when the tab changes or a purchase succeeds. isCharaTab_ decides which list, flags
 * and pictures are used, so it is set before buildBoard runs. buildBoard then refreshes the
 * points, the owned flags and the row count from the store and the lists, and only afterwards lets
 * the table view ask for its cells. A rebuild expects the previous board to have been removed
 * already.
 */
#include "collection/shop_scene.h"

#include "app/sound.h"
#include "app/store_keys.h"
#include "bridges/google_analytics_tracker.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/store.h"

namespace collection {
namespace {
// Both lists size their rows by this one picture.
constexpr const char* kCellSizePicture = "button_shop/button_shop_weather_00_off.png";
}  // namespace

engine::Scene* ShopScene::createScene() {
    return app::sceneWith(app::createLayer<ShopScene>());
}

bool ShopScene::init() {
    app::endAppOnBackKey(this);
    touchEnabled_ = true;
    isCharaTab_ = true;
    cellCount = 0;
    initView();
    return true;
}

void ShopScene::initView() {
    const auto& director = engine::Director::shared();
    const engine::Vec2 origin = director.visibleOrigin();
    const engine::Size visible = director.visibleSize();

    app::addPageBackground(this);
    const engine::Sprite* header = app::addHeader(this, "header_shop.png");

    // The tabs hang by their top edge, 5 units under the header's height: with a visible height of
    // 1280 and a header of 100 that is origin.y + 1175.
    const float tabY = origin.y + visible.height - header->contentSize().height - 5;
    auto* charaTab =
        engine::MenuItemImage::create("button_tag_chara_off.png", "button_tag_chara_on.png",
                                      [this](engine::Ref* s) { buttonTab1Callback(s); });
    charaTab->setAnchorPoint({0.5f, 1});
    charaTab->setPosition(origin.x + visible.width * 0.2f, tabY);
    auto* weatherTab =
        engine::MenuItemImage::create("button_tag_weather_off.png", "button_tag_weather_on.png",
                                      [this](engine::Ref* s) { buttonTab2Callback(s); });
    weatherTab->setAnchorPoint({0.5f, 1});
    weatherTab->setPosition(origin.x + visible.width * 0.5f, tabY);
    auto* tabs = engine::Menu::createWith(charaTab, weatherTab);
    tabs->setPosition(0, 0);
    addChild(tabs, 4);

    // The pointer is kept because the purchase dialog switches this layer's touches off and on
    // again.
    menuLayer_ = app::MenuLayer::createWithParam(app::MenuScreen::Shop);
    addChild(menuLayer_, 5);

    viewChara();
}

void ShopScene::onEnter() {
    engine::Layer::onEnter();
    // The screen is reported on entering, not in init, so building the scene alone sends nothing.
    bridges::GoogleAnalyticsTracker::sendScreen("ShopScene");
}

void ShopScene::viewChara() {
    isCharaTab_ = true;
    buildBoard();
}

void ShopScene::viewWeather() {
    isCharaTab_ = false;
    buildBoard();
}

// The span looks straight into the member array, so later changes to a flag show through it. It
// stays on the list that was current at the call and does not follow a tab switch.
std::span<const bool> ShopScene::owned() const {
    if (isCharaTab_)
        return isItemChara;
    return isItemWeather;
}

void ShopScene::buildBoard() {
    const auto& director = engine::Director::shared();
    const engine::Vec2 origin = director.visibleOrigin();
    const engine::Size visible = director.visibleSize();

    auto* board = engine::Sprite::create(isCharaTab_ ? "board_chara.png" : "board_weather.png");
    board->setPosition(origin.x + visible.width * 0.5f, origin.y + visible.height * 0.545f);
    // The fixed tag is how the tab switch, the purchase and the dialog's placement find the board
    // again.
    addChild(board, 2, kBoardTag);
    viewPointBone(board);

    const auto items = shopItems(tab());
    cellCount = static_cast<int>(items.size());
    bool* flags = isCharaTab_ ? isItemChara : isItemWeather;
    const auto& store = engine::Store::shared();
    // A key that was never stored counts as not owned. The loop has to finish before reloadData,
    // since cellAtIndex picks each picture by these flags.
    for (int i = 0; i < cellCount; ++i) flags[i] = store.getBool(shopOwnedKey(tab(), i), false);

    // This sprite is never added to the scene; it only lends its size to cellSizeForIndex.
    engine::Sprite* measure = engine::Sprite::create(kCellSizePicture);
    cellSize = measure->contentSize();

    const engine::Size boardSize = board->contentSize();
    // Starting at 0.05 and 0.7 high, the list ends at 0.75 of the board's height, which leaves the
    // top quarter to the points row. The width of 0.9 leaves an equal margin on both sides.
    tableView_ = engine::TableView::create(this, {boardSize.width * 0.9f, boardSize.height * 0.7f});
    tableView_->setDelegate(this);
    tableView_->setPosition(boardSize.width * 0.05f, boardSize.height * 0.05f);
    board->addChild(tableView_, 3);
    // Loading comes last because it depends on cellCount, the flags and cellSize.
    tableView_->reloadData();
}

void ShopScene::viewPointBone(engine::Sprite* board) {
    // This reading is also the balance that later taps are judged against; without a stored value
    // it is 0.
    pointBone = engine::Store::shared().getInt(app::keys::kPointBone, 0);
    const engine::Size size = board->contentSize();
    auto* caption = engine::Sprite::create("text_bone_point.png");
    caption->setPosition(size.width * 0.2f, size.height * 0.85f);
    board->addChild(caption);
    auto* points = engine::Label::createWithBMFont("number_point_bone.fnt",
                                                   engine::stringFormat("%d", pointBone));
    // Anchored at the left edge, the number grows to the right and keeps clear of the caption
    // however many digits it has.
    points->setAnchorPoint({0, 0.5f});
    points->setPosition(size.width * 0.37f, size.height * 0.875f);
    board->addChild(points, 0, kPointLabelTag);
}

void ShopScene::switchTab(bool charaTab) {
    // An open dialog blocks the switch, as its selection belongs to the current list. A tap on the
    // tab already shown would only rebuild the same board.
    if (!touchEnabled_ || isCharaTab_ == charaTab)
        return;
    sePlay();
    removeChildByTag(kBoardTag, true);
    tableView_ = nullptr;
    if (charaTab)
        viewChara();
    else
        viewWeather();
}

void ShopScene::buttonTab1Callback(engine::Ref*) {
    switchTab(true);
}

void ShopScene::buttonTab2Callback(engine::Ref*) {
    switchTab(false);
}

int ShopScene::numberOfCells(engine::TableView*) {
    return cellCount;
}

engine::Size ShopScene::cellSizeForIndex(engine::TableView* table, int) {
    // The 10 extra units are the gap between rows: a picture 120 high gives a row of 130.
    return {table->viewSize().width, cellSize.height + 10};
}

engine::TableViewCell* ShopScene::cellAtIndex(engine::TableView* table, int index) {
    // Each call makes a new cell instead of reusing one, so the picture's tag always matches the
    // row's index.
    auto* cell = engine::TableViewCell::create();
    const bool isOwned = owned()[static_cast<size_t>(index)];
    auto* picture = engine::Sprite::create(shopItemPicture(tab(), index, isOwned));
    // Centred on the row's middle line, so the top row is not cut off by the list's edge.
    picture->setAnchorPoint({0, 0.5f});
    picture->setPosition(0, cellSizeForIndex(table, index).height * 0.5f);
    cell->addChild(picture, 0, kItemPictureTagBase + index);
    return cell;
}

void ShopScene::sePlay() {
    app::sePlay();
}

}  // namespace collection
