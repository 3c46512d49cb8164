#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/message_box.h"
#include "window/picker_rules.h"

typedef struct _cairo cairo_t;

namespace desktop {

// The host's own pop-ups in the window, drawn over the frame: the message box (title, text, OK),
// the address of a web page that no browser could open (closed by a click), the time picker
// (hours and minutes, OK and Cancel) and the post composer (text, picture and link, Post and
// Cancel). They answer the host activity's oldest pending request. While one is
// up it takes every press and key; the app sees none. Coordinates are frame pixels from the top
// left. Main thread only.
//
// The picker keeps a desktop's habits: an arrow held down, by the mouse or as a key, repeats
// (picker_rules.h has the timing); the up and down keys step the field in focus and left and
// right move the focus; typed digits set the time as a clock reads ("2145" is 21:45); Enter
// answers as OK does, digits still pending included, and Escape as Cancel does.
class HostOverlays {
  public:
    enum class Kind { None, Message, Link, Picker, Composer };
    enum class Arrow { Up, Down, Left, Right };
    enum class Field { Hour, Minute };
    enum class ButtonId {
        Ok,
        Cancel,
        Post,
        HourUp,
        HourDown,
        MinuteUp,
        MinuteDown,
        Close,
    };
    struct Button {
        ButtonId id;
        engine::Rect rect;  // frame pixels, y down
        std::string caption;
    };

    // The message box presenter: boxes wait in turn, the oldest shown first.
    void showMessage(const engine::MessageBoxRecord& box);
    // A web view or outside link where no browser launcher is installed: the address, so the
    // user can open it elsewhere. Links wait in turn like message boxes.
    void showLink(const std::string& url);
    // Grows whenever what the overlays show changes, so the window redraws only then.
    uint64_t revision() const { return revision_; }

    // Follows the host's pending requests; call once per frame before drawing. `frame` is the
    // frame size in pixels, which places the buttons.
    void update(engine::Size frame);
    Kind current() const { return kind_; }
    bool active() const { return kind_ != Kind::None; }
    const std::vector<Button>& buttons() const { return buttons_; }
    // The picker's time as now set.
    int pickerHour() const { return hour_; }
    int pickerMinute() const { return minute_; }
    // The field the up and down keys step.
    Field pickerField() const { return field_; }
    // Digits typed and not yet set, and what the last entry refused ("" when none).
    const std::string& pickerDigits() const { return entry_.digits(); }
    const std::string& pickerRefused() const { return refused_; }

    // A press going down at this frame pixel: an arrow of the picker steps at once and repeats
    // while held; everything else waits for the release. True when an overlay took it.
    bool pressDown(engine::Vec2 framePixel);
    // The pointer moved while pressed: a held arrow repeats only while the pointer is on it.
    void pointerMoved(engine::Vec2 framePixel);
    // A press released at this frame pixel; true when an overlay took it (whether or not it hit
    // a button). The release of a held arrow only ends its hold.
    bool click(engine::Vec2 framePixel);
    // Enter confirms, Escape (the back key) cancels; true when an overlay took the key.
    bool confirmKey();
    bool cancelKey();
    // An arrow key pressed or released (held keys repeat on the picker's own timing, so the
    // system's repeats are to be left out); true when an overlay took it.
    bool arrowKey(Arrow arrow, bool pressed);
    // A digit typed; true when an overlay took it.
    bool digitKey(int digit);
    // Backspace takes back a digit typed into the picker; false when there was none to take.
    bool eraseKey();
    // Time passing for a held arrow's repeats; call once per frame.
    void tick(double seconds);
    // An arrow is held: its repeats need the frames to go on.
    bool repeating() const { return held_.has_value(); }

    void draw(cairo_t* cr, engine::Size frame) const;

  private:
    void press(ButtonId id);
    // One step of an arrow of the picker.
    void step(ButtonId id);
    void hold(ButtonId id, bool byKey);
    void endHold();
    const Button* buttonAt(engine::Vec2 p) const;
    void layout(engine::Size frame);

    std::deque<engine::MessageBoxRecord> messages_;
    std::deque<std::string> links_;
    uint64_t revision_ = 0;
    Kind kind_ = Kind::None;
    // The picker's own state, preset from the request when it opens.
    bool pickerOpen_ = false;
    int hour_ = 0;
    int minute_ = 0;
    Field field_ = Field::Hour;
    picker::DigitEntry entry_;
    std::string refused_;
    // The arrow held down, how long, and the steps its hold has made.
    std::optional<ButtonId> held_;
    bool heldByKey_ = false;
    bool heldOnButton_ = true;
    double heldFor_ = 0;
    int heldSteps_ = 0;
    // What the composer shows.
    std::string postText_, postImage_, postLink_;
    std::vector<Button> buttons_;
};

}  // namespace desktop
