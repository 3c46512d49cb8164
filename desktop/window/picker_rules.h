#pragma once

#include <optional>
#include <string>
#include <string_view>

// The time picker's desktop habits as plain rules: how a held arrow repeats, and what typed
// digits mean.
namespace desktop::picker {

// A held arrow (mouse button or key) steps once when pressed, again after kFirstRepeat seconds,
// then every kRepeatEvery seconds: the usual desktop keyboard's repeat (half a second of grace
// against a press held a little long, then about 16 steps a second, which runs a minute's wheel
// round in under four seconds).
constexpr double kFirstRepeat = 0.45;
constexpr double kRepeatEvery = 0.06;

// How many steps a press held this long has made, the press's own included. Never less than 1.
int stepsHeldFor(double seconds);

struct Time {
    int hour = 0;
    int minute = 0;
    bool operator==(const Time&) const = default;
};

// A field stepped by delta, wrapping round its wheel (hours 0-23, minutes 0-59) as a picker's
// wheel does; the other field stays.
Time stepHour(Time t, int delta);
Time stepMinute(Time t, int delta);

// Digits typed as a clock reads: "2145" is 21:45. Fewer digits read as the hour first: "9" and
// "09" are 9:00, "21" is 21:00, "945" is 9:45. Nullopt for no digits, more than four, anything
// but digits, or a time no clock shows ("2575", "24", "960").
std::optional<Time> typedTime(std::string_view digits);

// Digits typed into the picker, up to four. The fourth completes the entry: a time is set from it
// or, when it is no time, the entry is refused and the time shown stays as it was.
class DigitEntry {
  public:
    enum class Result { Pending, Set, Refused };

    // Adds a digit (0-9). Set or Refused when it was the fourth; the entry is then empty again.
    Result type(int digit, Time& time);
    // Enter with digits pending: sets the time they read as, or refuses them and leaves the time
    // as it was; either way the entry is empty again. Set with nothing pending.
    Result finish(Time& time);
    // Takes the last digit back; false when there was none.
    bool erase();
    void clear() { digits_.clear(); }
    bool empty() const { return digits_.empty(); }
    const std::string& digits() const { return digits_; }
    // What the picker shows while digits are pending: the typed ones in their places of "HH:MM",
    // the rest as dashes ("2" -> "2-:--", "214" -> "21:4-").
    std::string shown() const;

  private:
    std::string digits_;
};

}  // namespace desktop::picker
