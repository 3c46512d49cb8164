#include "engine/clock.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace engine {

Clock& Clock::shared() {
    static Clock clock;
    return clock;
}

Clock::Clock() {
    reset();
}

void Clock::reset() {
    virtual_ = false;
    virtualNow_ = 0;
    scale_ = 1;
    const char* tz = std::getenv("TZ");
    zone_ = tz ? tz : "";
}

double Clock::now() const {
    if (virtual_)
        return virtualNow_;
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void Clock::useRealTime() {
    virtual_ = false;
}

void Clock::useVirtualTime(double epochSeconds) {
    virtual_ = true;
    virtualNow_ = epochSeconds;
}

void Clock::advance(double seconds) {
    if (virtual_ && seconds > 0)
        virtualNow_ += seconds * scale_;
}

void Clock::setTimeZone(const std::string& zone) {
    zone_ = zone;
}

void Clock::applyZone() const {
    // The C library reads the zone from TZ; everything converting time goes through here, on the
    // main thread.
    if (zone_.empty())
        unsetenv("TZ");
    else
        setenv("TZ", zone_.c_str(), 1);
    tzset();
}

LocalTime Clock::toLocal(double epochSeconds) const {
    applyZone();
    const std::time_t t = static_cast<std::time_t>(std::floor(epochSeconds));
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon, tm.tm_mday, tm.tm_hour,
            tm.tm_min,         tm.tm_sec, tm.tm_wday, tm.tm_yday};
}

std::optional<double> Clock::fromLocal(int year, int month0, int day, int hour, int minute,
                                       int second) const {
    applyZone();
    // Try both daylight-saving readings and keep the earliest that reads back as asked.
    std::optional<double> best;
    for (int dst : {1, 0}) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month0;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_sec = second;
        tm.tm_isdst = dst;
        const std::time_t t = std::mktime(&tm);
        if (t == static_cast<std::time_t>(-1))
            continue;
        std::tm back{};
        localtime_r(&t, &back);
        if (back.tm_year != year - 1900 || back.tm_mon != month0 || back.tm_mday != day ||
            back.tm_hour != hour || back.tm_min != minute || back.tm_sec != second)
            continue;
        if (!best || static_cast<double>(t) < *best)
            best = static_cast<double>(t);
    }
    return best;
}

}  // namespace engine
