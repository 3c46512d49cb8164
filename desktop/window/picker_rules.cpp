#include "window/picker_rules.h"

#include <cmath>

namespace desktop::picker {

int stepsHeldFor(double seconds) {
    if (!(seconds >= kFirstRepeat))
        return 1;
    // A whisker of slack, so that a hold of exactly one more interval (summed from frame
    // lengths in floating point) counts its step.
    const double repeats = std::floor((seconds - kFirstRepeat) / kRepeatEvery + 1e-9);
    // A hold of days still counts sensibly.
    return repeats > 1e6 ? 1000002 : 2 + static_cast<int>(repeats);
}

namespace {
int wrap(int value, int size) {
    const int r = value % size;
    return r < 0 ? r + size : r;
}
}  // namespace

Time stepHour(Time t, int delta) {
    t.hour = wrap(t.hour + delta % 24, 24);
    return t;
}

Time stepMinute(Time t, int delta) {
    t.minute = wrap(t.minute + delta % 60, 60);
    return t;
}

std::optional<Time> typedTime(std::string_view digits) {
    if (digits.empty() || digits.size() > 4)
        return std::nullopt;
    for (const char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    const auto number = [&](size_t from, size_t count) {
        int n = 0;
        for (size_t i = from; i < from + count; ++i) n = n * 10 + (digits[i] - '0');
        return n;
    };
    // The minutes are always the last two digits when there are more than two.
    const size_t hourDigits = digits.size() <= 2 ? digits.size() : digits.size() - 2;
    const Time t{number(0, hourDigits), digits.size() <= 2 ? 0 : number(hourDigits, 2)};
    if (t.hour > 23 || t.minute > 59)
        return std::nullopt;
    return t;
}

DigitEntry::Result DigitEntry::type(int digit, Time& time) {
    if (digit < 0 || digit > 9)
        return Result::Pending;
    digits_ += static_cast<char>('0' + digit);
    if (digits_.size() < 4)
        return Result::Pending;
    return finish(time);
}

DigitEntry::Result DigitEntry::finish(Time& time) {
    if (digits_.empty())
        return Result::Set;
    const auto typed = typedTime(digits_);
    digits_.clear();
    if (!typed)
        return Result::Refused;
    time = *typed;
    return Result::Set;
}

bool DigitEntry::erase() {
    if (digits_.empty())
        return false;
    digits_.pop_back();
    return true;
}

std::string DigitEntry::shown() const {
    std::string out = "--:--";
    static constexpr size_t kPlaces[] = {0, 1, 3, 4};
    for (size_t i = 0; i < digits_.size() && i < 4; ++i) out[kPlaces[i]] = digits_[i];
    return out;
}

}  // namespace desktop::picker
