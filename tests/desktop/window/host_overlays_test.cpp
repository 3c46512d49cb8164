/*
 * Drives HostOverlays as a window would and checks what the app hears back. A test raises a
 * request through the bridges, or hands a message or link straight to the overlays, and update()
 * then brings the matching overlay up. Clicks, keys and ticks follow; a true result means the
 * overlay took the input, false that it did not. Answers are read from recording delegates after
 * harness.frame(), and a further update() clears or replaces the overlay that was answered.
 * Delegates, pending requests and file paths sit in static or shared objects outside the fixture,
 * so they are not rebuilt with it.
 */
#include "window/host_overlays.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bridges/native_callbacks.h"
#include "bridges/picker_delegate.h"
#include "bridges/picker_manager.h"
#include "bridges/social_delegate.h"
#include "bridges/social_module.h"
#include "engine/files.h"
#include "engine/main_queue.h"
#include "engine/testing.h"
#include "host/channel.h"
#include "host/host_activity.h"

namespace desktop {
namespace {

using Kind = HostOverlays::Kind;
using ButtonId = HostOverlays::ButtonId;
using Request = host::HostActivity::Request;

// The drawing tests create 720x1280 surfaces and sample column 360 by hand, so a change of this
// size has to be carried over to them.
constexpr engine::Size kFrame{720, 1280};

// Both times start at -1, which is no hour or minute, so an answer of 0:00 can be told from no
// answer at all.
struct PickerAnswers : bridges::PickerDelegate {
    int hour = -1, minute = -1, cancels = 0;
    void onSuccessPicker(int h, int m) override { hour = h, minute = m; }
    void onCancelPicker() override { ++cancels; }
};

// Counters rather than flags, so that an answer delivered twice would show as 2. Cancelling the
// composer also arrives through onFailTwitter.
struct PostAnswers : bridges::SocialDelegate {
    int posted = 0, failed = 0;
    void onSuccessTwitter() override { ++posted; }
    void onFailTwitter() override { ++failed; }
};

// GoogleTest builds a new fixture for each test, so the harness and the overlays start fresh,
// while SetUp points the shared Files object at a new directory.
class DesktopHostOverlays : public ::testing::Test {
  protected:
    void SetUp() override {
        // Posts are written to the outbox of the data directory.
        dataDir_ = engine::testing::makeTempDirectory("pomuta-overlays");
        // A failure here leaves SetUp before the empty path can become the writable path, and
        // GoogleTest then skips the test body.
        ASSERT_FALSE(dataDir_.empty());
        engine::Files::shared().setWritablePath(dataDir_);
        bridges::installNativeCallbacks();
    }
    void TearDown() override {
        // The overload taking an error code reports a failed removal there instead of throwing out
        // of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    // Clicks the centre of a button the overlay shows now.
    void press(ButtonId id) {
        // Needs an update() beforehand, so that the buttons of the overlay under test are up. A
        // missing button is a non-fatal failure: the test runs on without the click.
        for (const auto& b : overlays.buttons())
            if (b.id == id) {
                EXPECT_TRUE(overlays.click(b.rect.center()));
                // Stops at the first match, so one call is one click even though that click may
                // take the overlay down.
                return;
            }
        ADD_FAILURE() << "no such button up";
    }

    // Finds the button without clicking it, for tests that press, hold or move the pointer
    // themselves. If the button is missing, the test fails and goes on with a default point.
    engine::Vec2 centreOf(ButtonId id) {
        for (const auto& b : overlays.buttons())
            if (b.id == id)
                return b.rect.center();
        ADD_FAILURE() << "no such button up";
        return {};
    }

    // A picker up at 8:30 whose answers go to `answers`.
    void openPicker(PickerAnswers& answers, int hour = 8, int minute = 30) {
        bridges::PickerManager::setDelegate(&answers);
        bridges::PickerManager::getTimePicker(2, hour, minute);
        // The request alone shows nothing; update() is what turns it into the current overlay.
        overlays.update(kFrame);
        // A fatal assertion in a helper returns from the helper only, so the calling test still
        // carries on after a failure here.
        ASSERT_EQ(overlays.current(), Kind::Picker);
    }

    // Frames of 1/60 s through `seconds` of a hold, as the window runs them.
    void holdFor(double seconds) {
        // Adding 0.5 rounds to the nearest frame, since plain truncation could lose one when the
        // product lands just below a whole number. So 0.4 s is 24 frames, 0.5 s is 30 and 1.0 / 60
        // is exactly one.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            overlays.update(kFrame);
            overlays.tick(1.0 / 60);
        }
    }

    engine::testing::Harness harness;
    HostOverlays overlays;
    std::string dataDir_;
};

// With no request pending, update() must leave nothing up, and both the click and the back key
// must come back as not taken.
TEST_F(DesktopHostOverlays, NothingIsUpWithoutARequestAndClicksGoToTheApp) {
    overlays.update(kFrame);
    EXPECT_EQ(overlays.current(), Kind::None);
    EXPECT_FALSE(overlays.click({360, 640}));
    EXPECT_FALSE(overlays.cancelKey());
}

TEST_F(DesktopHostOverlays, ThePickerOpensAtTheOfferedTimeAndAnswersWhatWasSet) {
    PickerAnswers answers;
    bridges::PickerManager::setDelegate(&answers);
    bridges::PickerManager::getTimePicker(2, 23, 59);
    overlays.update(kFrame);
    ASSERT_EQ(overlays.current(), Kind::Picker);
    EXPECT_EQ(overlays.pickerHour(), 23);
    EXPECT_EQ(overlays.pickerMinute(), 59);

    // Both wheels wrap around.
    press(ButtonId::HourUp);
    press(ButtonId::MinuteUp);
    press(ButtonId::MinuteDown);
    press(ButtonId::MinuteDown);
    EXPECT_EQ(overlays.pickerHour(), 0);
    EXPECT_EQ(overlays.pickerMinute(), 58);
    // A click beside every button is still the overlay's.
    EXPECT_TRUE(overlays.click({2, 2}));

    press(ButtonId::Ok);
    // The request stops pending as soon as OK is clicked, before the frame after which the
    // delegate's values are checked.
    EXPECT_EQ(host::HostActivity::shared().pendingCount(Request::Picker), 0u);
    harness.frame();
    EXPECT_EQ(answers.hour, 0);
    EXPECT_EQ(answers.minute, 58);
    overlays.update(kFrame);
    EXPECT_EQ(overlays.current(), Kind::None);
}

TEST_F(DesktopHostOverlays, BackCancelsThePickerAndAClosedPickerGoesAway) {
    PickerAnswers answers;
    bridges::PickerManager::setDelegate(&answers);
    bridges::PickerManager::getTimePicker(0, 9, 0);
    overlays.update(kFrame);
    // The back key counts as an answer: it reaches the delegate as one cancel, and the picker can
    // then be requested again.
    EXPECT_TRUE(overlays.cancelKey());
    harness.frame();
    EXPECT_EQ(answers.cancels, 1);

    bridges::PickerManager::getTimePicker(1, 18, 30);
    overlays.update(kFrame);
    EXPECT_EQ(overlays.current(), Kind::Picker);
    // Here the app withdraws its own request, without any input to the overlay. The next update()
    // has to notice that and take the picker down.
    bridges::PickerManager::deleteTimePicker();
    overlays.update(kFrame);
    EXPECT_EQ(overlays.current(), Kind::None);
}

TEST_F(DesktopHostOverlays, AHeldArrowButtonRepeatsUntilReleasedAndOnlyWhileOnIt) {
    PickerAnswers answers;
    openPicker(answers);
    const engine::Vec2 up = centreOf(ButtonId::MinuteUp);
    EXPECT_TRUE(overlays.pressDown(up));
    // The step belongs to the press, before any tick. The later click() at the same spot is the
    // release and must not step again.
    EXPECT_EQ(overlays.pickerMinute(), 31) << "the press itself steps";
    holdFor(0.4);
    EXPECT_EQ(overlays.pickerMinute(), 31) << "no repeat before the first delay";
    // Brings the hold to 24 + 30 = 54 frames, or 0.9 s. The expected count comes from
    // picker::stepsHeldFor, so it follows changes to the repeat timing.
    holdFor(0.5);
    // Held 0.9 s: the press, the first repeat and one every interval after it.
    const int expected = 30 + picker::stepsHeldFor(0.9);
    EXPECT_EQ(overlays.pickerMinute(), expected);
    // Guards against a vacuous match: more than 35 from a start of 30 means at least six steps, so
    // the repeat really ran.
    EXPECT_GT(expected, 35);

    // Off the button the hold steps nothing, and back on it goes on without a jump.
    overlays.pointerMoved({2, 2});
    holdFor(0.5);
    EXPECT_EQ(overlays.pickerMinute(), expected);
    overlays.pointerMoved(up);
    holdFor(1.0 / 60);
    // One frame back on the button may bring one step at most. Counting the 0.5 s spent away would
    // add several at once.
    EXPECT_LE(overlays.pickerMinute(), expected + 1);

    // The release only ends the hold.
    const int released = overlays.pickerMinute();
    EXPECT_TRUE(overlays.click(up));
    EXPECT_EQ(overlays.pickerMinute(), released);
    holdFor(1);
    EXPECT_EQ(overlays.pickerMinute(), released);
    EXPECT_EQ(overlays.pickerHour(), 8);
    // A press on no arrow starts nothing.
    EXPECT_TRUE(overlays.pressDown({2, 2}));
    holdFor(1);
    EXPECT_EQ(overlays.pickerMinute(), released);
}

TEST_F(DesktopHostOverlays, ArrowKeysStepTheFieldInFocusAndRepeatWhileHeld) {
    PickerAnswers answers;
    openPicker(answers, 22, 0);
    EXPECT_EQ(overlays.pickerField(), HostOverlays::Field::Hour);
    // The revision is compared before and after a step, because a change that leaves it alone
    // would give no sign that a redraw is due.
    const uint64_t before = overlays.revision();
    EXPECT_TRUE(overlays.arrowKey(HostOverlays::Arrow::Up, true));
    EXPECT_EQ(overlays.pickerHour(), 23);
    EXPECT_GT(overlays.revision(), before) << "each step is drawn";
    // The system's own repeat of the held key adds nothing of its own.
    EXPECT_TRUE(overlays.arrowKey(HostOverlays::Arrow::Up, true));
    EXPECT_EQ(overlays.pickerHour(), 23);
    // Half a second must hold the first repeat and no second one: 22 becomes 23 on the press, then
    // 0. A third step would show 1.
    holdFor(0.5);
    EXPECT_EQ(overlays.pickerHour(), 0) << "the first repeat wraps round";
    EXPECT_TRUE(overlays.arrowKey(HostOverlays::Arrow::Up, false));
    holdFor(1);
    EXPECT_EQ(overlays.pickerHour(), 0);

    // Right and Left only move the focus between the fields. Down then takes minute 0 to 59 with
    // the hour untouched, and later hour 0 to 23.
    EXPECT_TRUE(overlays.arrowKey(HostOverlays::Arrow::Right, true));
    EXPECT_EQ(overlays.pickerField(), HostOverlays::Field::Minute);
    overlays.arrowKey(HostOverlays::Arrow::Down, true);
    overlays.arrowKey(HostOverlays::Arrow::Down, false);
    EXPECT_EQ(overlays.pickerMinute(), 59);
    EXPECT_EQ(overlays.pickerHour(), 0);
    overlays.arrowKey(HostOverlays::Arrow::Left, true);
    overlays.arrowKey(HostOverlays::Arrow::Down, true);
    overlays.arrowKey(HostOverlays::Arrow::Down, false);
    EXPECT_EQ(overlays.pickerHour(), 23);

    // A key held when the picker is answered repeats no more.
    overlays.arrowKey(HostOverlays::Arrow::Up, true);
    EXPECT_TRUE(overlays.confirmKey());
    holdFor(1);
    harness.frame();
    EXPECT_EQ(answers.hour, 0);
    EXPECT_EQ(answers.minute, 59);
    EXPECT_FALSE(overlays.arrowKey(HostOverlays::Arrow::Up, true)) << "nothing up: the app's";
}

TEST_F(DesktopHostOverlays, FourTypedDigitsSetTheTimeAndEnterAnswersIt) {
    PickerAnswers answers;
    openPicker(answers);
    // Three digits would already read as a time, 2:14, but typing sets nothing until the fourth,
    // which makes it 21:45.
    for (int d : {2, 1, 4}) EXPECT_TRUE(overlays.digitKey(d));
    EXPECT_EQ(overlays.pickerDigits(), "214");
    EXPECT_EQ(overlays.pickerHour(), 8) << "nothing set before the fourth digit";
    EXPECT_TRUE(overlays.digitKey(5));
    EXPECT_EQ(overlays.pickerHour(), 21);
    EXPECT_EQ(overlays.pickerMinute(), 45);
    EXPECT_EQ(overlays.pickerDigits(), "");

    // No time: refused, said so, the time kept.
    for (int d : {2, 5, 7, 5}) overlays.digitKey(d);
    EXPECT_EQ(overlays.pickerRefused(), "2575");
    EXPECT_EQ(overlays.pickerHour(), 21);
    EXPECT_EQ(overlays.pickerMinute(), 45);
    overlays.digitKey(0);
    EXPECT_EQ(overlays.pickerRefused(), "") << "the next digit starts afresh";
    // Takes back the 0 just typed. With the entry empty the second call returns false, which
    // leaves the key free for its other use.
    EXPECT_TRUE(overlays.eraseKey());
    EXPECT_FALSE(overlays.eraseKey()) << "nothing left to take back: Backspace is the back key";

    // With no digits pending, Enter answers the time on the wheels, 21:45.
    EXPECT_TRUE(overlays.confirmKey());
    harness.frame();
    EXPECT_EQ(answers.hour, 21);
    EXPECT_EQ(answers.minute, 45);
    EXPECT_EQ(answers.cancels, 0);
}

// Enter and the OK button give the app the same answer, digits still pending included; a
// pending entry that is no time keeps the picker up; Escape cancels whatever was typed.
TEST_F(DesktopHostOverlays, PendingDigitsAreAnsweredAlikeByEnterAndByOk) {
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Enter" : "OK");
        // Declared inside the loop so that each pass starts from -1 and cannot succeed on the
        // answer of the pass before.
        PickerAnswers answers;
        openPicker(answers);
        overlays.digitKey(2);
        overlays.digitKey(4);
        byKey ? overlays.confirmKey() : overlays.click(centreOf(ButtonId::Ok));
        overlays.update(kFrame);
        EXPECT_EQ(overlays.current(), Kind::Picker) << "24 is no hour";
        EXPECT_EQ(overlays.pickerRefused(), "24");
        // A refused entry must leave the request pending; the app has been told nothing yet.
        EXPECT_EQ(host::HostActivity::shared().pendingCount(Request::Picker), 1u);

        // The refusal also emptied the entry, so these three digits stand alone and read as 9:45
        // instead of following the 2 and 4.
        overlays.digitKey(9);
        overlays.digitKey(4);
        overlays.digitKey(5);
        byKey ? overlays.confirmKey() : overlays.click(centreOf(ButtonId::Ok));
        harness.frame();
        EXPECT_EQ(answers.hour, 9);
        EXPECT_EQ(answers.minute, 45);
        overlays.update(kFrame);
        EXPECT_EQ(overlays.current(), Kind::None);
    }
    PickerAnswers answers;
    openPicker(answers);
    overlays.digitKey(1);
    EXPECT_TRUE(overlays.cancelKey());
    harness.frame();
    EXPECT_EQ(answers.cancels, 1);
    // Still -1, so the pending 1 was dropped and not answered as one o'clock.
    EXPECT_EQ(answers.hour, -1);
    // A new picker starts with nothing typed.
    openPicker(answers, 7, 5);
    EXPECT_EQ(overlays.pickerDigits(), "");
    EXPECT_EQ(overlays.pickerMinute(), 5);
}

TEST_F(DesktopHostOverlays, TheComposerPostsOrCancels) {
    PostAnswers answers;
    bridges::SocialModule::setDelegate(&answers);
    // The picture's path does not exist, and posting must succeed all the same.
    bridges::SocialModule::openTweetDialog1("残業 1:30", "/nonexistent/shot.png",
                                            "https://pomuta.example/app");
    overlays.update(kFrame);
    ASSERT_EQ(overlays.current(), Kind::Composer);
    press(ButtonId::Post);
    harness.frame();
    EXPECT_EQ(answers.posted, 1);

    bridges::SocialModule::openTweetDialog2("またね", "share.png");
    overlays.update(kFrame);
    press(ButtonId::Cancel);
    harness.frame();
    EXPECT_EQ(answers.failed, 1);
    // The delegate is a local of this test, so it is detached before it goes out of scope.
    bridges::SocialModule::setDelegate(nullptr);
}

TEST_F(DesktopHostOverlays, MessageBoxesComeFirstAndInTurn) {
    PickerAnswers answers;
    bridges::PickerManager::setDelegate(&answers);
    bridges::PickerManager::getTimePicker(2, 19, 15);
    // Both boxes are raised after the picker was requested and still come up before it. The
    // request waits underneath and keeps its offered time.
    overlays.showMessage({"一つ目", "a"});
    overlays.showMessage({"二つ目", "b"});
    for (int i = 0; i < 2; ++i) {
        // Closing a box does not raise the next one by itself; each turn needs its own update().
        overlays.update(kFrame);
        ASSERT_EQ(overlays.current(), Kind::Message);
        press(ButtonId::Ok);
    }
    overlays.update(kFrame);
    EXPECT_EQ(overlays.current(), Kind::Picker);
    EXPECT_EQ(overlays.pickerHour(), 19);
}

TEST_F(DesktopHostOverlays, DrawsItsPanelOverTheFrame) {
    overlays.showMessage({"ネットワーク未接続", "ネットワークを有効にして下さい"});
    overlays.update(kFrame);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 720, 1280);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    overlays.draw(cr, kFrame);
    cairo_destroy(cr);
    // Cairo asks for a flush before the pixels of a surface are read directly.
    cairo_surface_flush(surface);
    const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
    // The stride is in bytes and a pixel takes four, so this is the row length in pixels. RGB24
    // leaves the top byte unused, hence the masks below.
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    // The corner is the frame, dimmed; the middle of the panel is white.
    EXPECT_EQ(pixels[0] & 0xffff00, 0u);
    // Full blue is 255, so 115 means about 45% of the frame shows through. The margin of 2 allows
    // for rounding.
    EXPECT_NEAR(static_cast<int>(pixels[0] & 0xff), 115, 2);
    const auto ok = overlays.buttons().front().rect;
    // Samples column 360, the middle of the frame, four rows outside the OK button's minY edge,
    // where the panel itself shows.
    EXPECT_EQ(pixels[static_cast<int>(ok.minY() - 4) * stride + 360] & 0xffffff, 0xffffffu);
    cairo_surface_destroy(surface);
}

TEST_F(DesktopHostOverlays, ALinkWithoutABrowserShowsItsAddressUntilAClick) {
    const uint64_t before = overlays.revision();
    overlays.showLink("https://pomuta.example/help");
    overlays.showLink("https://pomuta.example/shop");
    // showLink() raises the revision by itself, before any update().
    EXPECT_GT(overlays.revision(), before);
    overlays.update(kFrame);
    ASSERT_EQ(overlays.current(), Kind::Link);
    ASSERT_EQ(overlays.buttons().size(), 1u);
    EXPECT_EQ(overlays.buttons().front().caption, "閉じる");
    // A click anywhere puts it away; the next address waits its turn.
    EXPECT_TRUE(overlays.click({5, 5}));
    // Nothing is up between the click and the next update(), although a second address is waiting.
    EXPECT_FALSE(overlays.active());
    overlays.update(kFrame);
    EXPECT_EQ(overlays.current(), Kind::Link);
    EXPECT_TRUE(overlays.cancelKey());
    overlays.update(kFrame);
    EXPECT_EQ(overlays.current(), Kind::None);
    // Following the host's requests when nothing changed changes nothing to draw.
    const uint64_t settled = overlays.revision();
    overlays.update(kFrame);
    EXPECT_EQ(overlays.revision(), settled);
}

TEST_F(DesktopHostOverlays, TheComposerShowsAPackagedPictureFoundThroughTheSearchPaths) {
    // A packaged picture is named relative to the search paths, not to the working directory.
    const std::string assets = engine::testing::makeTempDirectory("pomuta-overlay-assets");
    ASSERT_FALSE(assets.empty());
    std::filesystem::create_directories(assets + "/icon");
    cairo_surface_t* red = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 100, 100);
    cairo_t* cr = cairo_create(red);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(red, (assets + "/icon/overlay_test_red.png").c_str()),
              CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(red);
    // Added before the composer opens, so that the relative name below can be found under this
    // directory.
    engine::Files::shared().addSearchPath(assets);

    bridges::SocialModule::openTweetDialog2("またね", "icon/overlay_test_red.png");
    overlays.update(kFrame);
    ASSERT_EQ(overlays.current(), Kind::Composer);
    // A new image surface starts out cleared and nothing is painted beneath the overlay, so any
    // pure red pixel comes from the picture.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 720, 1280);
    cr = cairo_create(surface);
    overlays.draw(cr, kFrame);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    int redPixels = 0;
    for (int y = 0; y < 1280; ++y)
        for (int x = 0; x < 720; ++x)
            if ((pixels[y * stride + x] & 0xffffff) == 0xff0000u)
                ++redPixels;
    cairo_surface_destroy(surface);
    // Scaled to fit its box: far more than any caption's worth of red.
    EXPECT_GT(redPixels, 20000);
    std::error_code ec;
    std::filesystem::remove_all(assets, ec);
}

}  // namespace
}  // namespace desktop
