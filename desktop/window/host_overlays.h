#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/message_box.h"

typedef struct _cairo cairo_t;

namespace desktop {

// The host's own pop-ups in the window, drawn over the frame: the message box (title, text, OK),
// the address of a web page that no browser could open (closed by a click), the time picker
// (hours and minutes, OK and Cancel) and the post composer (text, picture and link, Post and
// Cancel). They answer the host activity's oldest pending request. While one is
// up it takes every press and key; the app sees none. Coordinates are frame pixels from the top
// left. Main thread only.
class HostOverlays {
  public:
    enum class Kind { None, Message, Link, Picker, Composer };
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

    // A press released at this frame pixel; true when an overlay took it (whether or not it hit
    // a button).
    bool click(engine::Vec2 framePixel);
    // Enter confirms, Escape (the back key) cancels; true when an overlay took the key.
    bool confirmKey();
    bool cancelKey();

    void draw(cairo_t* cr, engine::Size frame) const;

  private:
    void press(ButtonId id);
    void layout(engine::Size frame);

    std::deque<engine::MessageBoxRecord> messages_;
    std::deque<std::string> links_;
    uint64_t revision_ = 0;
    Kind kind_ = Kind::None;
    // The picker's own state, preset from the request when it opens.
    bool pickerOpen_ = false;
    int hour_ = 0;
    int minute_ = 0;
    // What the composer shows.
    std::string postText_, postImage_, postLink_;
    std::vector<Button> buttons_;
};

}  // namespace desktop
