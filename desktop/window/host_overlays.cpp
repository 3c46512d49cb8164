/*
 * Draws the host's dialogs over the app and turns clicks and keys into answers: messages, an
 * address to open by hand, a time picker and a post composer. update picks the one to show from
 * its own queues and the host's pending requests, then lays out its buttons; draw paints that
 * state, and the input methods change it. Answers go through press, which takes the dialog down
 * until the next update finds what follows. Picker arrows instead step on the press and repeat
 * from tick while held. revision_ moves on when what is shown changes.
 */
#include "window/host_overlays.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>

#include "cairo_kit/cairo_kit.h"
#include "engine/files.h"
#include "engine/fonts.h"
#include "engine/log.h"
#include "host/host_activity.h"

namespace desktop {
namespace {
using Request = host::HostActivity::Request;

constexpr const char* kFont = "IPAGothic";

// An argument that is missing or of another type gives the fallback, so a short call from the app
// needs no check by the caller.
int intArg(const host::Call& call, size_t i, int fallback) {
    if (i < call.args.size())
        if (const int* v = std::get_if<int>(&call.args[i]))
            return *v;
    return fallback;
}

// Empty for an argument that is missing or not text: this is how a tweet2 call, which has no third
// argument, ends up without a link.
std::string textArg(const host::Call& call, size_t i) {
    if (i < call.args.size())
        if (const auto* v = std::get_if<std::string>(&call.args[i]))
            return *v;
    return {};
}

// The panel each kind draws on, centred in the frame.
engine::Rect panelRect(HostOverlays::Kind kind, engine::Size frame) {
    // Both layout and draw take the panel from here, so buttons and background agree as long as
    // they get the same frame. For a picker in a 640x960 frame it is 537.6 by 364.8, at (51.2,
    // 297.6).
    const float height = kind == HostOverlays::Kind::Composer ? 0.62f
                         : kind == HostOverlays::Kind::Picker ? 0.38f
                         : kind == HostOverlays::Kind::Link   ? 0.24f
                                                              : 0.3f;
    const float w = frame.width * 0.84f, h = frame.height * height;
    return {(frame.width - w) / 2, (frame.height - h) / 2, w, h};
}

void roundedRect(cairo_t* cr, const engine::Rect& r, double radius) {
    cairo_kit::roundRectPath(cr, r.origin.x, r.origin.y, r.size.width, r.size.height, radius);
}

// Text in a box from its top left (or centred across `width`); returns the height it took.
double text(cairo_t* cr, const std::string& s, double x, double y, double width, double size,
            bool centred) {
    PangoLayout* layout = engine::Fonts::shared().createLayout(
        s, kFont, static_cast<float>(size), static_cast<float>(width),
        centred ? engine::TextHAlign::Center : engine::TextHAlign::Left);
    // No layout takes no height, so what the caller stacks below simply moves up.
    if (!layout)
        return 0;
    const engine::Size measured = engine::Fonts::layoutSize(layout);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    // The layout is this function's to release; cairo has finished with it once it is shown.
    g_object_unref(layout);
    return measured.height;
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

// Fits the whole picture into the box, keeping its shape and enlarging a small one. A 400x200
// picture in a 300x300 box is scaled by 0.75 to 300x150 and starts 75 down; the grey painted first
// shows above and below it.
void drawPicture(cairo_t* cr, const std::string& name, const engine::Rect& box) {
    // The app names packaged pictures as it names every other file: through the search paths.
    const std::string path = name.empty() ? std::string() : engine::Files::shared().fullPath(name);
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> picture(
        path.empty() ? nullptr : cairo_image_surface_create_from_png(path.c_str()));
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    cairo_rectangle(cr, box.origin.x, box.origin.y, box.size.width, box.size.height);
    cairo_fill(cr);
    // cairo reports an unreadable file through the surface's status, not a null pointer, so both
    // are checked: null here means there was no path to load.
    if (!picture || cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) {
        cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
        text(cr, name.empty() ? "画像なし" : "画像を読めません", box.origin.x,
             box.origin.y + box.size.height / 2 - 12, box.size.width, 20, true);
        return;
    }
    const double pw = cairo_image_surface_get_width(picture.get());
    const double ph = cairo_image_surface_get_height(picture.get());
    const double scale = std::min(box.size.width / pw, box.size.height / ph);
    cairo_save(cr);
    cairo_translate(cr, box.origin.x + (box.size.width - pw * scale) / 2,
                    box.origin.y + (box.size.height - ph * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, picture.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}
}  // namespace

// Only queues the message. It shows at the next update, after those queued before it, so this may
// be called while another dialog is up.
void HostOverlays::showMessage(const engine::MessageBoxRecord& box) {
    messages_.push_back(box);
    ++revision_;
}

void HostOverlays::showLink(const std::string& url) {
    links_.push_back(url);
    ++revision_;
}

// Chooses by rank: message, link, picker, composer. To be called each frame, as it is what brings
// up the next dialog after an answer.
void HostOverlays::update(engine::Size frame) {
    const auto& host = host::Host::active();
    const host::Call* picker = host.oldestPending(Request::Picker);
    if (!picker) {
        // pickerOpen_ marks that the pending request's time has been taken over. While it is set
        // the time is not read again, so what the user chose survives a message shown on top; once
        // no request is pending it is cleared for the next one.
        pickerOpen_ = false;
    } else if (!pickerOpen_) {
        // getPicker(pickerId, hour, minute): the picker opens at the time the app offers.
        hour_ = std::clamp(intArg(*picker, 1, 0), 0, 23);
        minute_ = std::clamp(intArg(*picker, 2, 0), 0, 59);
        field_ = Field::Hour;
        entry_.clear();
        refused_.clear();
        endHold();
        pickerOpen_ = true;
    }
    const host::Call* post = host.oldestPending(Request::Post);
    // What was shown is kept for comparison below, so that a frame that changes nothing leaves
    // revision_ alone.
    const Kind before = kind_;
    const std::string text = postText_, image = postImage_, link = postLink_;
    if (!messages_.empty()) {
        kind_ = Kind::Message;
    } else if (!links_.empty()) {
        kind_ = Kind::Link;
    } else if (picker) {
        kind_ = Kind::Picker;
    } else if (post) {
        kind_ = Kind::Composer;
        // tweet(text, image, link); tweet2(text, image).
        postText_ = textArg(*post, 0);
        postImage_ = textArg(*post, 1);
        postLink_ = textArg(*post, 2);
    } else {
        kind_ = Kind::None;
    }
    if (kind_ != before || postText_ != text || postImage_ != image || postLink_ != link)
        ++revision_;
    // A hold ends with the picker, or when a message comes up over it.
    if (kind_ != Kind::Picker)
        endHold();
    layout(frame);
}

// Rebuilds the buttons from the frame's size alone, so they follow a change of size. Lengths are
// in fortieths of the frame's width: at 640 wide, u is 16 and a bottom button is 48 high, ending
// 19.2 above the panel's edge.
void HostOverlays::layout(engine::Size frame) {
    buttons_.clear();
    if (kind_ == Kind::None)
        return;
    const engine::Rect panel = panelRect(kind_, frame);
    const float u = frame.width / 40;
    const float bw = panel.size.width * 0.38f, bh = u * 3;
    const float by = panel.origin.y + panel.size.height - bh - u * 1.2f;
    const float left = panel.origin.x + panel.size.width * 0.08f;
    const float right = panel.origin.x + panel.size.width * 0.92f - bw;
    switch (kind_) {
        case Kind::Message:
            buttons_.push_back(
                {ButtonId::Ok, {panel.origin.x + (panel.size.width - bw) / 2, by, bw, bh}, "OK"});
            break;
        case Kind::Link:
            buttons_.push_back({ButtonId::Close,
                                {panel.origin.x + (panel.size.width - bw) / 2, by, bw, bh},
                                "閉じる"});
            break;
        case Kind::Picker: {
            buttons_.push_back({ButtonId::Ok, {left, by, bw, bh}, "OK"});
            buttons_.push_back({ButtonId::Cancel, {right, by, bw, bh}, "キャンセル"});
            // The columns stand at 0.3 and 0.7 of the panel, the same fractions draw uses for the
            // digits. In units of u from the panel's top, the up arrow ends at 7.1 and the down
            // arrow begins at 12.6, leaving 5.5 for the number between them.
            const float aw = u * 5, ah = u * 2.6f;
            const float cx[2] = {panel.origin.x + panel.size.width * 0.3f,
                                 panel.origin.x + panel.size.width * 0.7f};
            const float upY = panel.origin.y + u * 4.5f, downY = upY + ah + u * 5.5f;
            buttons_.push_back({ButtonId::HourUp, {cx[0] - aw / 2, upY, aw, ah}, "▲"});
            buttons_.push_back({ButtonId::HourDown, {cx[0] - aw / 2, downY, aw, ah}, "▼"});
            buttons_.push_back({ButtonId::MinuteUp, {cx[1] - aw / 2, upY, aw, ah}, "▲"});
            buttons_.push_back({ButtonId::MinuteDown, {cx[1] - aw / 2, downY, aw, ah}, "▼"});
            break;
        }
        case Kind::Composer:
            buttons_.push_back({ButtonId::Post, {left, by, bw, bh}, "ツイート"});
            buttons_.push_back({ButtonId::Cancel, {right, by, bw, bh}, "キャンセル"});
            break;
        case Kind::None:
            break;
    }
}

// The pointer is into buttons_, so it holds only until the next layout or an answer clears the
// list. Null when the point is on no button.
const HostOverlays::Button* HostOverlays::buttonAt(engine::Vec2 p) const {
    for (const Button& b : buttons_)
        if (b.rect.contains(p))
            return &b;
    return nullptr;
}

namespace {
bool isArrow(HostOverlays::ButtonId id) {
    using Id = HostOverlays::ButtonId;
    return id == Id::HourUp || id == Id::HourDown || id == Id::MinuteUp || id == Id::MinuteDown;
}
}  // namespace

// Only arrows act on the press; other buttons wait for click. True whenever a dialog is up, even
// beside its buttons, so that the press does not reach the app underneath.
bool HostOverlays::pressDown(engine::Vec2 p) {
    if (!active())
        return false;
    if (kind_ == Kind::Picker)
        if (const Button* b = buttonAt(p); b && isArrow(b->id))
            hold(b->id, false);
    return true;
}

// Only a hold by the mouse depends on where the pointer is. Sliding onto a different arrow counts
// as off the button: it pauses the hold and does not start the other one.
void HostOverlays::pointerMoved(engine::Vec2 p) {
    if (!held_ || heldByKey_)
        return;
    const Button* b = buttonAt(p);
    heldOnButton_ = b && b->id == *held_;
}

// The first step comes at once and is counted in heldSteps_, so that tick does not make it a
// second time.
void HostOverlays::hold(ButtonId id, bool byKey) {
    step(id);
    held_ = id;
    heldByKey_ = byKey;
    heldOnButton_ = true;
    heldFor_ = 0;
    heldSteps_ = 1;
}

void HostOverlays::endHold() {
    held_.reset();
    heldFor_ = 0;
    heldSteps_ = 0;
}

void HostOverlays::tick(double seconds) {
    // Written so that a NaN is turned away along with zero and negative times.
    if (!held_ || !(seconds > 0))
        return;
    heldFor_ += seconds;
    // due is the total for the whole hold, so only the difference is stepped: with 4 made and 7
    // due, 3 more. With 4 made and 100 due, 60 are made and the other 36 dropped, because
    // heldSteps_ moves to due regardless.
    const int due = picker::stepsHeldFor(heldFor_);
    // Off its button the hold keeps time but steps nothing, so coming back does not jump. A
    // stalled frame makes at most one wheel's round of steps.
    const int steps = std::min(due - heldSteps_, 60);
    heldSteps_ = due;
    if (heldOnButton_)
        for (int i = 0; i < steps; ++i) step(*held_);
}

// True means the key was used. Any dialog takes the arrows away from the app, though only the
// picker does something with them: left and right choose the field, up and down step it.
bool HostOverlays::arrowKey(Arrow arrow, bool pressed) {
    if (!active())
        return false;
    if (kind_ != Kind::Picker)
        return true;
    if (!pressed) {
        if (held_ && heldByKey_ && (arrow == Arrow::Up || arrow == Arrow::Down))
            endHold();
        return true;
    }
    if (arrow == Arrow::Left || arrow == Arrow::Right) {
        const Field field = arrow == Arrow::Left ? Field::Hour : Field::Minute;
        if (field != field_) {
            field_ = field;
            ++revision_;
        }
        return true;
    }
    const bool hours = field_ == Field::Hour;
    const ButtonId id = arrow == Arrow::Up ? (hours ? ButtonId::HourUp : ButtonId::MinuteUp)
                                           : (hours ? ButtonId::HourDown : ButtonId::MinuteDown);
    // The system's repeat of a key already held is left to the hold's own timing.
    if (!(held_ && heldByKey_ && *held_ == id))
        hold(id, true);
    return true;
}

bool HostOverlays::digitKey(int digit) {
    if (!active())
        return false;
    if (kind_ != Kind::Picker || digit < 0 || digit > 9)
        return true;
    // A hold left running would step at the next tick, and a step throws away the digits being
    // typed.
    endHold();
    // Noted before type() changes the entry, so that a refusal can show the digits as they were
    // typed.
    const std::string typed = entry_.digits() + static_cast<char>('0' + digit);
    picker::Time t{hour_, minute_};
    const auto result = entry_.type(digit, t);
    hour_ = t.hour;
    minute_ = t.minute;
    refused_ = result == picker::DigitEntry::Result::Refused ? typed : std::string();
    ++revision_;
    return true;
}

// False when there was no digit to take back, which leaves the caller free to give the key another
// meaning.
bool HostOverlays::eraseKey() {
    if (kind_ != Kind::Picker || !entry_.erase())
        return false;
    refused_.clear();
    ++revision_;
    return true;
}

// Steps the time by one and brings the rest of the picker's state into line. Any other button
// returns before something is touched.
void HostOverlays::step(ButtonId id) {
    picker::Time t{hour_, minute_};
    switch (id) {
        case ButtonId::HourUp:
            t = picker::stepHour(t, 1);
            break;
        case ButtonId::HourDown:
            t = picker::stepHour(t, -1);
            break;
        case ButtonId::MinuteUp:
            t = picker::stepMinute(t, 1);
            break;
        case ButtonId::MinuteDown:
            t = picker::stepMinute(t, -1);
            break;
        default:
            return;
    }
    hour_ = t.hour;
    minute_ = t.minute;
    // An arrow steps from the time shown: digits half typed are given up, and its field is the
    // one in focus.
    entry_.clear();
    refused_.clear();
    field_ = id == ButtonId::HourUp || id == ButtonId::HourDown ? Field::Hour : Field::Minute;
    ++revision_;
}

bool HostOverlays::click(engine::Vec2 p) {
    if (!active())
        return false;
    // The release of a held arrow: it stepped when pressed and while held.
    if (held_ && !heldByKey_) {
        endHold();
        return true;
    }
    // The address is only read: a click anywhere puts it away.
    if (kind_ == Kind::Link) {
        press(ButtonId::Close);
        return true;
    }
    if (const Button* b = buttonAt(p))
        press(b->id);
    return true;
}

// Enter does what the dialog's main button does; in the composer that is to post.
bool HostOverlays::confirmKey() {
    if (!active())
        return false;
    press(kind_ == Kind::Composer ? ButtonId::Post
          : kind_ == Kind::Link   ? ButtonId::Close
                                  : ButtonId::Ok);
    return true;
}

// A message has no Cancel button, so its OK stands in for it and the key still puts the message
// away.
bool HostOverlays::cancelKey() {
    if (!active())
        return false;
    press(kind_ == Kind::Message ? ButtonId::Ok
          : kind_ == Kind::Link  ? ButtonId::Close
                                 : ButtonId::Cancel);
    return true;
}

void HostOverlays::press(ButtonId id) {
    auto& host = host::Host::active();
    ++revision_;
    switch (kind_) {
        // The front may be popped unchecked: kind_ is Message only after update found the queue
        // filled, and it goes back to None with the pop. Links work the same way.
        case Kind::Message:
            if (id == ButtonId::Ok)
                messages_.pop_front();
            break;
        case Kind::Link:
            if (id == ButtonId::Close)
                links_.pop_front();
            break;
        case Kind::Picker:
            switch (id) {
                case ButtonId::Ok: {
                    // Digits still pending are what the user means: they set the time first,
                    // and when they are no time the picker stays up to say so.
                    const std::string typed = entry_.digits();
                    picker::Time t{hour_, minute_};
                    // finish works on a copy, so a refusal leaves the shown time as it was.
                    // Returning here also skips the closing at the end, which is what keeps the
                    // picker up.
                    if (entry_.finish(t) == picker::DigitEntry::Result::Refused) {
                        refused_ = typed;
                        return;
                    }
                    hour_ = t.hour;
                    minute_ = t.minute;
                    endHold();
                    host.answerPicker(hour_, minute_);
                    // Makes the next update read the offered time of a further picker request,
                    // instead of carrying this answer over.
                    pickerOpen_ = false;
                    break;
                }
                case ButtonId::Cancel:
                    endHold();
                    host.cancelPicker();
                    pickerOpen_ = false;
                    break;
                default:
                    // An arrow clicked without a hold steps once, and the picker stays up.
                    step(id);
                    break;
            }
            break;
        case Kind::Composer:
            if (id == ButtonId::Post || id == ButtonId::Cancel)
                host.answerPost(id == ButtonId::Post);
            break;
        case Kind::None:
            break;
    }
    // The next request, if any, shows at the next update; until then nothing is up.
    if (id == ButtonId::Ok || id == ButtonId::Cancel || id == ButtonId::Post ||
        id == ButtonId::Close) {
        // Until the next update a second press finds no dialog, so a quick double click cannot
        // answer or dismiss the one that follows.
        kind_ = Kind::None;
        buttons_.clear();
    }
}

// Paints what update and the input methods left and changes nothing itself. It needs the frame
// size the last update had, or the panel would not lie under its buttons.
void HostOverlays::draw(cairo_t* cr, engine::Size frame) const {
    if (kind_ == Kind::None)
        return;
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_paint(cr);

    const engine::Rect panel = panelRect(kind_, frame);
    const double u = frame.width / 40;
    roundedRect(cr, panel, u);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);

    const double x = panel.origin.x + u * 1.5, w = panel.size.width - u * 3;
    double y = panel.origin.y + u * 1.2;
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    switch (kind_) {
        case Kind::Message: {
            const auto& box = messages_.front();
            // text returns the height it took, so a title that wraps onto two lines pushes the
            // body down instead of running into it.
            y += text(cr, box.title, x, y, w, u * 1.4, true) + u;
            text(cr, box.text, x, y, w, u * 1.1, true);
            break;
        }
        case Kind::Link: {
            y += text(cr, "ブラウザが見つかりません", x, y, w, u * 1.3, true) + u * 0.6;
            y += text(cr, "このアドレスを開いてください", x, y, w, u * 1.0, true) + u * 0.6;
            cairo_set_source_rgb(cr, 0.1, 0.35, 0.8);
            text(cr, links_.front(), x, y, w, u * 1.0, true);
            break;
        }
        case Kind::Picker: {
            text(cr, "時刻の設定", x, y, w, u * 1.4, true);
            const double numberY = panel.origin.y + u * 7.8;
            const double cw = u * 8;
            // Digits being typed show in their places; otherwise the time, its focus marked.
            const std::string typing = entry_.empty() ? std::string() : entry_.shown();
            const std::string hh =
                typing.empty() ? engine::stringFormat("%02d", hour_) : typing.substr(0, 2);
            // Relies on shown() giving two places for the hour, one character between and two for
            // the minute, each a single byte; with fewer than three characters substr would throw.
            const std::string mm =
                typing.empty() ? engine::stringFormat("%02d", minute_) : typing.substr(3, 2);
            // The mark is painted before the digits, or it would cover them. It is left out while
            // typing, when digits go through hour and minute in turn whatever the focus.
            if (typing.empty()) {
                const double fx =
                    panel.origin.x + panel.size.width * (field_ == Field::Hour ? 0.3 : 0.7);
                roundedRect(
                    cr,
                    {static_cast<float>(fx - u * 3.2), static_cast<float>(numberY - u * 0.3),
                     static_cast<float>(u * 6.4), static_cast<float>(u * 4.6)},
                    u * 0.6);
                cairo_set_source_rgb(cr, 1, 0.92, 0.82);
                cairo_fill(cr);
                cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            }
            text(cr, hh, panel.origin.x + panel.size.width * 0.3 - cw / 2, numberY, cw, u * 3.2,
                 true);
            text(cr, ":", panel.origin.x + panel.size.width * 0.5 - cw / 2, numberY, cw, u * 3.2,
                 true);
            text(cr, mm, panel.origin.x + panel.size.width * 0.7 - cw / 2, numberY, cw, u * 3.2,
                 true);
            // Below the down arrows, which end at 15.2 u. The hint and the refusal share this
            // place, so only one is drawn.
            const double noteY = panel.origin.y + u * 16.2;
            if (!refused_.empty()) {
                cairo_set_source_rgb(cr, 0.8, 0.15, 0.1);
                text(cr, "「" + refused_ + "」は時刻になりません", x, noteY, w, u * 1.0, true);
            } else {
                cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
                text(cr, "数字4けたでも入力できます（例 2145）", x, noteY, w, u * 0.9, true);
            }
            break;
        }
        case Kind::Composer: {
            y += text(cr, "ツイート", x, y, w, u * 1.4, true) + u;
            y += text(cr, postText_, x, y, w, u * 1.05, false) + u * 0.8;
            if (!postLink_.empty()) {
                cairo_set_source_rgb(cr, 0.1, 0.35, 0.8);
                y += text(cr, postLink_, x, y, w, u * 1.0, false) + u * 0.8;
            }
            // The picture gets what the text left above the buttons. At u = 16, a gap of 48 pixels
            // or less is too small and it is left out, so long text costs the picture and not the
            // buttons.
            const double bottom = buttons_.empty() ? panel.origin.y + panel.size.height
                                                   : buttons_.front().rect.origin.y - u;
            if (bottom - y > u * 3)
                drawPicture(cr, postImage_,
                            {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                             static_cast<float>(bottom - y)});
            break;
        }
        case Kind::None:
            break;
    }

    for (const Button& b : buttons_) {
        const bool primary = b.id == ButtonId::Ok || b.id == ButtonId::Post;
        roundedRect(cr, b.rect, u * 0.6);
        if (primary)
            cairo_set_source_rgb(cr, 0.95, 0.55, 0.2);
        else
            cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, primary ? 1 : 0.15, primary ? 1 : 0.15, primary ? 1 : 0.15);
        const double size = u * 1.2;
        // Centres the caption by taking a line as 1.3 times its size: at u = 16, a 19.2 caption
        // counts as 24.96 high and starts 11.52 down a button of 48.
        text(cr, b.caption, b.rect.origin.x,
             b.rect.origin.y + (b.rect.size.height - size * 1.3) / 2, b.rect.size.width, size,
             true);
    }
    cairo_restore(cr);
}

}  // namespace desktop
