// What `expect-layout` counts as a fault: texts over one another, out of the visible area, or cut
// by a picture's edge; what it leaves alone: texts hidden under a picture, not drawn yet, or on
// top of a picture that covers the text beneath.
#include "runner/layout_check.h"

#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/testing.h"

namespace {

constexpr engine::Rect kScreen{0, 0, 640, 1137.8f};

class DesktopLayoutCheck : public ::testing::Test {
  protected:
    engine::testing::Harness harness;
    engine::Scene* scene = engine::Scene::create();

    void SetUp() override { engine::Director::shared().runWithScene(scene); }

    // A 30-unit system-font text centred on (x, y).
    engine::Label* text(engine::Node* parent, const std::string& s, float x, float y) {
        auto* l = engine::Label::createWithSystemFont(s, "HiraKakuProN-W1", 30);
        l->setPosition(x, y);
        parent->addChild(l);
        return l;
    }
    // The dog dialog's picture (600 x 640) centred on (x, y).
    engine::Sprite* picture(float x, float y) {
        auto* s = engine::Sprite::create("dialog_dog_01.png");
        s->setPosition(x, y);
        scene->addChild(s);
        return s;
    }
    std::vector<std::string> faults() { return desktop::layoutFaults(scene, kScreen); }
};

TEST_F(DesktopLayoutCheck, TextsApartAndInsideAreFine) {
    text(scene, "出勤", 200, 600);
    text(scene, "退勤", 200, 500);
    EXPECT_TRUE(faults().empty());
}

TEST_F(DesktopLayoutCheck, OverlappingTextsAndATextOffTheScreenAreFaults) {
    text(scene, "本日の残業時間", 320, 600);
    text(scene, "骨ポイント", 330, 610);
    text(scene, "10", 320, 1130);
    const auto found = faults();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].rfind("10 (", 0), 0u) << found[0];
    EXPECT_NE(found[0].find("leaves the visible area"), std::string::npos) << found[0];
    EXPECT_NE(found[1].find("overlaps"), std::string::npos) << found[1];
}

TEST_F(DesktopLayoutCheck, ATextOnADialogOverATextHiddenUnderTheDialogIsFine) {
    text(scene, "3000", 320, 600);
    auto* dialog = picture(320, 600);
    // On the dialog picture, over the middle of the text under it.
    text(dialog, "このアイテムを購入しますか？", 300, 320);
    EXPECT_TRUE(faults().empty());
}

TEST_F(DesktopLayoutCheck, APictureBesideTheTextsHidesNothing) {
    text(scene, "3000", 320, 600);
    picture(320, 200);
    text(scene, "購入条件", 330, 605);
    EXPECT_EQ(faults().size(), 1u);
}

TEST_F(DesktopLayoutCheck, ADialogEdgeAcrossATextCutsIt) {
    // The dialog's board starts 7 % below the picture's top (room for the dog peeking over):
    // at y = 600 + 320 - 45 = 875.
    text(scene, "3000", 100, 876);
    picture(320, 600);
    const auto found = faults();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("is cut by dialog_dog_01.png"), std::string::npos) << found[0];
}

TEST_F(DesktopLayoutCheck, TheClearPartsOfAPictureHideNothing) {
    // Two texts over the clear strip above the dialog's board, beside the dog.
    text(scene, "3000", 100, 900);
    picture(320, 600);
    text(scene, "骨ポイント", 110, 905);
    const auto found = faults();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("overlaps"), std::string::npos) << found[0];
}

TEST_F(DesktopLayoutCheck, TextsNotDrawnDoNotCount) {
    text(scene, "本日の残業時間", 320, 600);
    text(scene, "", 320, 600);
    text(scene, "非表示", 320, 600)->setVisible(false);
    // A dialog still at scale 0, before it pops open.
    auto* dialog = picture(320, 300);
    dialog->setScale(0);
    text(dialog, "はい", 300, 320);
    EXPECT_TRUE(faults().empty());
}

}  // namespace
