/*
 * Taps the buttons of the menu bar in a bare host scene and checks which scene runs afterwards,
 * which sounds were played and what was logged. Buttons and target scenes are paired by number,
 * and a bar is created with a number of its own. Three things can stop a tap from leading away:
 * the bar's own number, a cleared touch flag, and unsaved changes, which open a question first.
 */
#include "app/menu_layer.h"

#include <gtest/gtest.h>

#include "app/scene_frame.h"
#include "app/sound.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "engine/testing.h"

using engine::testing::Harness;

namespace {
// Slot 0 is unused so that a button's number, 1 to 6, is its index here and in the scene names
// below.
const char* const kButtons[7] = {nullptr,
                                 "button_menu/button_menu_01_off.png",
                                 "button_menu/button_menu_02_off.png",
                                 "button_menu/button_menu_03_off.png",
                                 "button_menu/button_menu_04_off.png",
                                 "button_menu/button_menu_05_off.png",
                                 "button_menu/button_menu_06_off.png"};
const char* const kScenes[7] = {nullptr,       "MyPageScene", "SettingScene", "ClothesScene",
                                "RosterScene", "ShopScene",   "HelpScene"};

// A bare host scene with only a bar of the given number.
app::MenuLayer* hostWithBar(int number) {
    auto* layer = engine::Layer::create();
    auto* bar = app::MenuLayer::createWithParam(number);
    layer->addChild(bar, 7);
    engine::Director::shared().runWithScene(app::sceneWith(layer));
    return bar;
}

// Gives an empty string when no main layer runs, so a comparison fails with a readable message
// instead of reading through null.
std::string runningLayer(Harness& h) {
    return h.mainLayer() ? h.mainLayer()->className() : std::string();
}

bool tapButton(Harness& h, int number) {
    return h.tapNode(h.findMenuItem(kButtons[number]));
}

// Compares by file, so other clips, such as music, do not enter the count.
int buttonSounds() {
    int n = 0;
    for (const auto& c : engine::AudioEngine::shared().clips())
        if (c.file == app::kButtonSoundFile)
            ++n;
    return n;
}
}  // namespace

TEST(AppMenuLayer, OwnButtonAndClearedTouchFlagDoNothing) {
    Harness h;
    app::MenuLayer* bar = hostWithBar(5);
    ASSERT_TRUE(tapButton(h, 5));
    h.frame();
    // "Layer" is the class name of the bare host, so reading it means that no other scene has
    // taken over.
    EXPECT_EQ(runningLayer(h), "Layer");
    EXPECT_EQ(buttonSounds(), 0) << "own button: no sound";

    bar->setTouchFlag(false);
    ASSERT_TRUE(tapButton(h, 1));
    h.frame();
    EXPECT_EQ(runningLayer(h), "Layer");
    EXPECT_TRUE(h.logged("touchFlag でダメ"));
    // The log names the bar's own number, 5, and not the tapped button, 1.
    EXPECT_TRUE(h.logged("mButton_id:5"));
}

TEST(AppMenuLayer, EveryButtonOfTheAlbumBarLeadsAway) {
    for (int target = 1; target <= 6; ++target) {
        // A new harness for each target, so every round begins with the bare host and must end
        // with exactly one button sound.
        Harness h;
        // No button has the number 7, so none of the six counts as the bar's own.
        hostWithBar(7);
        ASSERT_TRUE(tapButton(h, target)) << target;
        h.frame();
        EXPECT_EQ(runningLayer(h), kScenes[target]);
        EXPECT_EQ(buttonSounds(), 1);
    }
}

TEST(AppMenuLayer, UnsavedChangesAskBeforeLeaving) {
    Harness h;
    app::MenuLayer* bar = hostWithBar(2);
    bar->setEditFlag(true);

    ASSERT_TRUE(tapButton(h, 5));
    EXPECT_TRUE(h.logged("editFlag でダメ"));
    EXPECT_TRUE(bar->dialogOpen());
    h.advance(1.0);  // the question has grown in
    EXPECT_NE(h.findLabel("設定は保存されていません\n\nよろしいですか？"), nullptr);

    // A second question while one is open is refused.
    bar->showDialog("again");
    EXPECT_TRUE(h.logged("ダイアログ二重表示"));

    // No: closes and stays; the asked number is kept, so the same button then does nothing.
    ASSERT_TRUE(h.tapNode(h.findMenuItem("button_no_off.png")));
    // The dialog counts as open until its closing animation has ended, hence the wait before the
    // flag is read.
    h.advance(1.0);
    EXPECT_FALSE(bar->dialogOpen());
    EXPECT_EQ(h.findLabel("設定は保存されていません\n\nよろしいですか？"), nullptr);
    EXPECT_EQ(runningLayer(h), "Layer");
    ASSERT_TRUE(tapButton(h, 5));
    h.frame();
    EXPECT_FALSE(bar->dialogOpen()) << "the shop button is now the bar's own number";

    // Another button asks again; yes opens it without the button sound.
    const int soundsBefore = buttonSounds();
    // The bar was created with number 2, but the refused question left it at 5, so button 2 now
    // counts as another scene and asks.
    ASSERT_TRUE(tapButton(h, 2));
    EXPECT_TRUE(bar->dialogOpen());
    h.advance(1.0);
    ASSERT_TRUE(h.tapNode(h.findMenuItem("button_yes_off.png")));
    h.frame();
    EXPECT_EQ(runningLayer(h), "SettingScene");
    // The count was taken before the tap, so neither the question nor the yes added a button
    // sound.
    EXPECT_EQ(buttonSounds(), soundsBefore);
}
