// The window's own pop-ups with the Java host behind them: they open from the Java host's
// pending requests and their buttons answer it, the answers coming back through JNI.
#include "tests/platform/jni_host/jni_fixture.h"
#include "window/host_overlays.h"

using desktop::HostOverlays;

namespace {
// Used for every update in the test, so the button rectangles and the clicks computed from them
// refer to the same frame.
constexpr engine::Size kFrame{720, 1280};

// Clicks the middle of the first button with this id, since click takes a point and not an id. A
// missing button is recorded as a failure, but the test runs on.
void pressButton(HostOverlays& overlays, HostOverlays::ButtonId id) {
    for (const auto& b : overlays.buttons())
        if (b.id == id) {
            overlays.click({b.rect.origin.x + b.rect.size.width / 2,
                            b.rect.origin.y + b.rect.size.height / 2});
            // Leaving here means the loop never touches the button list again after a click.
            return;
        }
    ADD_FAILURE() << "no such button";
}
}  // namespace

TEST_F(JniTest, TheWindowsPickerAndComposerAnswerTheJavaHost) {
    JniProbe probe;
    probe.registerEverywhere();
    HostOverlays overlays;

    bridges::PickerManager::getTimePicker(2, 19, 15);
    overlays.update(kFrame);
    ASSERT_EQ(overlays.current(), HostOverlays::Kind::Picker);
    EXPECT_EQ(overlays.pickerHour(), 19);
    EXPECT_EQ(overlays.pickerMinute(), 15);
    // One step up from 19:15 gives the 19:16 expected below.
    pressButton(overlays, HostOverlays::ButtonId::MinuteUp);
    pressButton(overlays, HostOverlays::ButtonId::Ok);
    // Pressing Ok does not deliver the answer by itself; the probe hears it only after nextFrame.
    EXPECT_TRUE(probe.heard.empty());
    nextFrame();
    EXPECT_EQ(probe.heard, std::vector<std::string>{"picker 19:16"});
    overlays.update(kFrame);
    EXPECT_EQ(overlays.current(), HostOverlays::Kind::None);

    // Emptied so that the exact comparison below sees the tweet's answer alone.
    probe.heard.clear();
    bridges::SocialModule::openTweetDialog1("残業おつかれ🐶", "/data/shot.png", "https://l");
    overlays.update(kFrame);
    ASSERT_EQ(overlays.current(), HostOverlays::Kind::Composer);
    pressButton(overlays, HostOverlays::ButtonId::Post);
    nextFrame();
    EXPECT_EQ(probe.heard, std::vector<std::string>{"tweet ok"});
    EXPECT_EQ(javaHost().lastCall("tweet")->toString(),
              "tweet \"残業おつかれ🐶\" \"/data/shot.png\" \"https://l\"");
}
