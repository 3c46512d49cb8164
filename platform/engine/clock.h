#pragma once

#include <optional>
#include <string>

namespace engine {

// Broken-down local time. `month` is 0-11 and `weekday` 0 (Sunday) to 6, as the C library
// gives them; the store's date keys rely on that.
struct LocalTime {
    int year = 1970;
    int month = 0;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 4;
    int yearDay = 0;
};

// Wall time of the app. Real by default; virtual in tests and scripts, where only the director's
// tick (or an explicit set) moves it, so timers, actions and local time always agree.
class Clock {
  public:
    static Clock& shared();

    // Seconds since the epoch.
    double now() const;
    void useRealTime();
    void useVirtualTime(double epochSeconds);
    bool isVirtual() const { return virtual_; }
    // Moves virtual time forward (no effect on real time). Called by the director's tick.
    void advance(double seconds);
    // A virtual clock runs `scale` times faster than the ticks it is given (1 by default).
    void setScale(double scale) { scale_ = scale; }
    double scale() const { return scale_; }

    // IANA zone name such as "Asia/Tokyo"; applies to every conversion below.
    void setTimeZone(const std::string& zone);
    const std::string& timeZone() const { return zone_; }

    LocalTime localTime() const { return toLocal(now()); }
    LocalTime toLocal(double epochSeconds) const;
    // The instant of a local wall-clock time. A time skipped by a daylight-saving change gives
    // nullopt; one that occurs twice gives its first occurrence.
    std::optional<double> fromLocal(int year, int month0, int day, int hour, int minute,
                                    int second = 0) const;

    void reset();

  private:
    Clock();
    void applyZone() const;
    bool virtual_ = false;
    double virtualNow_ = 0;
    double scale_ = 1;
    std::string zone_;
};

}  // namespace engine
