#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The offsets of one time zone, read once (from its TZif file or a POSIX TZ rule) and then only
// read, so any number of threads may convert with the same rules at once. Nothing here reads or
// writes the process environment's TZ or calls tzset: other threads (libcurl's resolver among
// them) read the environment, and changing it under them is a data race.
class ZoneRules {
  public:
    // One daylight-saving change of a POSIX rule: the day it falls on and the local time of day
    // (in the offset in force before it) it happens at.
    struct ChangeDay {
        enum class Kind { JulianNoLeap, ZeroBasedDay, MonthWeekDay };
        Kind kind = Kind::MonthWeekDay;
        int day = 0;                           // Jn: 1-365 never counting 29 February; n: 0-365
        int month = 1, week = 1, weekday = 0;  // Mm.w.d: week 5 is the last such weekday
        int secondsIntoDay = 2 * 3600;
    };

    // An IANA name looked up under TZDIR (or /usr/share/zoneinfo), a name with a leading ':', an
    // absolute path to a TZif file, "" for the system's zone (/etc/localtime), or a POSIX rule
    // such as "JST-9". Null when it is none of these.
    static std::shared_ptr<const ZoneRules> load(const std::string& zone);
    // The contents of a TZif file (versions 1 to 4); null when they are not a valid one.
    static std::shared_ptr<const ZoneRules> fromTzif(std::string_view bytes);
    // A POSIX TZ rule ("EST5EDT,M3.2.0,M11.1.0"); null when it does not parse.
    static std::shared_ptr<const ZoneRules> fromPosix(std::string_view rule);
    static std::shared_ptr<const ZoneRules> utc();

    // Seconds east of UTC in force at the instant `utc` (seconds since the epoch).
    int offsetAt(std::int64_t utc) const;
    // Every offset the zone ever uses; a local time is read back by trying each of them.
    const std::vector<int>& offsets() const { return offsets_; }

  private:
    struct Posix {
        int standard = 0;  // seconds east of UTC
        bool daylight = false;
        int saving = 0;  // seconds east of UTC while daylight saving is in force
        ChangeDay start, end;
    };
    static std::optional<Posix> parsePosix(std::string_view rule);
    int posixOffsetAt(std::int64_t utc) const;
    void collectOffsets();

    std::vector<std::int64_t> transitions_;  // ascending instants
    std::vector<int> transitionOffsets_;     // the offset from each transition on
    int initialOffset_ = 0;                  // before the first transition
    std::optional<Posix> footer_;            // after the last transition
    std::vector<int> offsets_;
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
    // Seconds that only ever move forward with the frames (real: the system's monotonic clock,
    // which stands still while the machine is suspended; virtual: what advance() added). The
    // wall clock moving further than this between two frames is a jump of the device clock or a
    // suspend, never an idle: an idle moves both alike.
    double monotonic() const;
    // A virtual clock runs `scale` times faster than the ticks it is given (1 by default).
    void setScale(double scale) { scale_ = scale; }
    double scale() const { return scale_; }

    // IANA zone name such as "Asia/Tokyo" ("" for the system's zone); applies to every conversion
    // below. Its rules are read here, once; a name that is no zone converts as UTC, as the C
    // library does. Conversions may run on any thread, also while the zone changes.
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
    friend class Context;
    Clock();
    std::shared_ptr<const ZoneRules> rules() const;
    bool virtual_ = false;
    double virtualNow_ = 0;
    double virtualMonotonic_ = 0;
    double scale_ = 1;
    std::string zone_;
    mutable std::mutex rulesMutex_;
    std::shared_ptr<const ZoneRules> rules_;
};

}  // namespace engine
