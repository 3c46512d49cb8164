/*
 * Tells the time, real or virtual, and converts between instants and local calendar fields.
 * ZoneRules::load builds the rules for a zone from a TZif file or a POSIX rule string; both end up
 * as a list of transitions plus an optional footer rule for the time after the last one. Clock
 * holds the current rules behind a mutex and hands out shared pointers to them. toLocal asks
 * offsetAt for the offset of an instant, while fromLocal tries each offset the zone uses and keeps
 * those that offsetAt confirms. Offsets are seconds east of Greenwich throughout.
 */
#include "engine/clock.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/context.h"

namespace engine {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr std::int64_t kDay = 86400;
// Far enough for any date the app shows and well inside what the calendar types hold.
constexpr double kFarest = 6e11;
// Larger zone files do not exist; a file this big is not one.
constexpr std::size_t kMaxTzifBytes = 1 << 20;

// C++ division rounds toward zero, which would put -1 s on day 0. This rounds down: -1 / 86400 is
// 0, less 1 for the unlike signs, so day -1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01, with months from 1 to 12; 1970-01-02 gives 1.
std::int64_t daysFromCivil(int year, int month1, int day) {
    const sys_days d{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month1)} /
                     std::chrono::day{static_cast<unsigned>(day)}};
    return d.time_since_epoch().count();
}

bool isLeap(int year) {
    return std::chrono::year{year}.is_leap();
}

int daysInMonth(int year, int month1) {
    const auto last = std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month1)} /
                      std::chrono::last;
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

// --- reading TZif files (RFC 8536)

class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    // The readers below do no checking, so each run of reads needs has first. Subtracting avoids
    // the overflow that at_ + n could have, and holds as long as at_ stays within the bytes.
    bool has(std::size_t n) const { return n <= bytes_.size() - at_; }
    // TZif numbers are big-endian, so each byte read moves the earlier ones up by eight bits.
    std::uint32_t u32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes_[at_++]);
        return v;
    }
    std::int64_t s64() {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v = (v << 8) | static_cast<unsigned char>(bytes_[at_++]);
        return static_cast<std::int64_t>(v);
    }
    std::uint8_t u8() { return static_cast<unsigned char>(bytes_[at_++]); }
    void skip(std::size_t n) { at_ += n; }
    std::string_view rest() const { return bytes_.substr(at_); }

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

struct TzifHeader {
    char version = 0;
    std::uint32_t isUtCount = 0, isStdCount = 0, leapCount = 0, timeCount = 0, typeCount = 0,
                  charCount = 0;
    // Size of the block after a header. With 8-byte times, 2 transitions, 2 types and 8
    // abbreviation characters it is 16 + 2 + 12 + 8 = 38 bytes. The counts are widened to size_t
    // before multiplying.
    std::size_t dataBytes(std::size_t timeSize) const {
        return std::size_t{timeCount} * timeSize + timeCount + std::size_t{typeCount} * 6 +
               charCount + std::size_t{leapCount} * (timeSize + 4) + isStdCount + isUtCount;
    }
};

std::optional<TzifHeader> readHeader(Reader& in) {
    // 4 bytes of magic, 1 of version, 15 unused and six 4-byte counts make 44.
    if (!in.has(44))
        return std::nullopt;
    const std::string_view magic = in.rest().substr(0, 4);
    if (magic != "TZif")
        return std::nullopt;
    in.skip(4);
    TzifHeader h;
    h.version = static_cast<char>(in.u8());
    in.skip(15);
    h.isUtCount = in.u32();
    h.isStdCount = in.u32();
    h.leapCount = in.u32();
    h.timeCount = in.u32();
    h.typeCount = in.u32();
    h.charCount = in.u32();
    // A file this large in any count is damaged; the limits also keep the sums below small.
    const std::uint32_t counts[] = {h.isUtCount, h.isStdCount, h.leapCount,
                                    h.timeCount, h.typeCount,  h.charCount};
    for (std::uint32_t c : counts)
        if (c > kMaxTzifBytes)
            return std::nullopt;
    // Transitions name their type in one byte, so more than 256 could not be addressed; with none
    // there would be no offset at all.
    if (h.typeCount == 0 || h.typeCount > 256)
        return std::nullopt;
    return h;
}

// --- POSIX TZ rules

class RuleParser {
  public:
    // Each method consumes text from the left. A failed one may leave the position part way
    // through, so the caller must give up the whole rule and not try another form.
    explicit RuleParser(std::string_view s) : s_(s) {}
    bool done() const { return at_ == s_.size(); }
    bool eat(char c) {
        if (at_ < s_.size() && s_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    char peek() const { return at_ < s_.size() ? s_[at_] : '\0'; }

    // "EST" or "<+09>": at least three characters.
    bool name() {
        const std::size_t from = at_;
        if (eat('<')) {
            while (at_ < s_.size() && s_[at_] != '>') ++at_;
            if (!eat('>'))
                return false;
            // Both brackets are taken off the count: "<+09>" spans 5 characters and leaves 3.
            return at_ - from - 2 >= 3;
        }
        while (at_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[at_]))) ++at_;
        return at_ - from >= 3;
    }
    // Reads four digits at most, which keeps v from overflowing; a fifth digit stays unread and
    // makes the next step of the parse fail.
    std::optional<int> number(int max) {
        const std::size_t from = at_;
        long v = 0;
        while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_])) &&
               at_ - from < 4)
            v = v * 10 + (s_[at_++] - '0');
        if (at_ == from || v > max)
            return std::nullopt;
        return static_cast<int>(v);
    }
    // [+-]hh[:mm[:ss]] in seconds; hours up to `maxHours`.
    std::optional<int> clockTime(int maxHours) {
        // The sign covers the whole time, so it is applied at the end: "-3:30" gives -(10800 +
        // 1800) = -12600.
        int sign = 1;
        if (eat('-'))
            sign = -1;
        else
            eat('+');
        const auto h = number(maxHours);
        if (!h)
            return std::nullopt;
        int seconds = *h * 3600;
        if (eat(':')) {
            const auto m = number(59);
            if (!m)
                return std::nullopt;
            seconds += *m * 60;
            if (eat(':')) {
                const auto s = number(59);
                if (!s)
                    return std::nullopt;
                seconds += *s;
            }
        }
        return sign * seconds;
    }
    // Reads one of three forms: "J60" counts days from 1 and leaves out 29 February, "59" counts
    // from 0 and includes it, and "M3.2.0" is the second Sunday of March. An optional "/time"
    // follows.
    std::optional<ZoneRules::ChangeDay> changeDay() {
        ZoneRules::ChangeDay c;
        using Kind = ZoneRules::ChangeDay::Kind;
        if (eat('J')) {
            const auto d = number(365);
            if (!d || *d < 1)
                return std::nullopt;
            c.kind = Kind::JulianNoLeap;
            c.day = *d;
        } else if (eat('M')) {
            const auto m = number(12);
            if (!m || *m < 1 || !eat('.'))
                return std::nullopt;
            const auto w = number(5);
            if (!w || *w < 1 || !eat('.'))
                return std::nullopt;
            const auto d = number(6);
            if (!d)
                return std::nullopt;
            c.kind = Kind::MonthWeekDay;
            c.month = *m;
            c.week = *w;
            c.weekday = *d;
        } else {
            const auto d = number(365);
            if (!d)
                return std::nullopt;
            c.kind = Kind::ZeroBasedDay;
            c.day = *d;
        }
        if (eat('/')) {
            // Version 3 files allow -167 to 167 hours here.
            const auto t = clockTime(167);
            if (!t)
                return std::nullopt;
            c.secondsIntoDay = *t;
        }
        return c;
    }

  private:
    std::string_view s_;
    std::size_t at_ = 0;
};

// The local midnight (counted as if local time were UTC) starting the day a change falls on.
std::int64_t changeDayStart(int year, const ZoneRules::ChangeDay& c) {
    using Kind = ZoneRules::ChangeDay::Kind;
    const std::int64_t jan1 = daysFromCivil(year, 1, 1);
    std::int64_t day = jan1;
    switch (c.kind) {
        case Kind::JulianNoLeap:
            // J60 is 1 March in every year, so from day 60 on a leap year needs one day more: in
            // 2024, 1 January + 60 - 1 + 1.
            day = jan1 + c.day - 1 + (isLeap(year) && c.day >= 60 ? 1 : 0);
            break;
        case Kind::ZeroBasedDay:
            day = jan1 + c.day;
            break;
        case Kind::MonthWeekDay: {
            const std::int64_t first = daysFromCivil(year, c.month, 1);
            const int firstWeekday =
                static_cast<int>(std::chrono::weekday{sys_days{days{first}}}.c_encoding());
            // Finds the first such weekday of the month, then adds weeks. For M3.2.0 in 2024, 1
            // March is a Friday (5), so 1 + (0 - 5 + 7) % 7 + 7 = 10 March.
            int dom = 1 + (c.weekday - firstWeekday + 7) % 7 + (c.week - 1) * 7;
            // Week 5 means the last one, so a date past the month's end steps back. M10.5.0 in
            // 2024 first gives 34, then 27 October.
            const int last = daysInMonth(year, c.month);
            while (dom > last) dom -= 7;
            day = first + dom - 1;
            break;
        }
    }
    return day * kDay;
}

std::optional<std::string> readSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes;
    char buf[8192];
    // The last short read sets the stream's fail state but still delivers bytes, which gcount
    // catches.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        bytes.append(buf, static_cast<std::size_t>(in.gcount()));
        // Checked while reading, so a path that yields bytes without end is given up just past the
        // limit.
        if (bytes.size() > kMaxTzifBytes)
            return std::nullopt;
    }
    return bytes;
}

}  // namespace

// --- ZoneRules

std::shared_ptr<const ZoneRules> ZoneRules::utc() {
    // This rule always parses, so the result is never null and setTimeZone can fall back on it.
    return fromPosix("UTC0");
}

// Tries a zone file first and reads the name as a POSIX rule only if that fails, so "EST5EDT" uses
// the file of that name where there is one. Null means that neither worked.
std::shared_ptr<const ZoneRules> ZoneRules::load(const std::string& zone) {
    std::string name = zone;
    if (!name.empty() && name[0] == ':')
        name.erase(0, 1);
    std::string path;
    if (name.empty()) {
        path = "/etc/localtime";
    } else if (name[0] == '/') {
        path = name;
    } else {
        // Read once per zone change on the thread that sets the zone; only writing the
        // environment races with other threads.
        const char* dir = std::getenv("TZDIR");
        path = std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + name;
    }
    if (const auto bytes = readSmallFile(path))
        if (auto rules = fromTzif(*bytes))
            return rules;
    // An empty name asked for the system's zone and has no rule text to parse.
    if (name.empty())
        return nullptr;
    return fromPosix(name);
}

// Builds rules from the bytes of a zone file, or returns null at the first inconsistency. The
// blocks are read in the order they are stored: times, type indices, types, then the skipped parts
// and the footer.
std::shared_ptr<const ZoneRules> ZoneRules::fromTzif(std::string_view bytes) {
    Reader in(bytes);
    auto header = readHeader(in);
    if (!header)
        return nullptr;
    std::size_t timeSize = 4;
    // The version is an ASCII digit, or a zero byte in the oldest form, which has only the 32-bit
    // data.
    if (header->version >= '2') {
        // Skip the 32-bit data for the 64-bit copy that follows it.
        if (!in.has(header->dataBytes(4)))
            return nullptr;
        in.skip(header->dataBytes(4));
        header = readHeader(in);
        if (!header)
            return nullptr;
        timeSize = 8;
    }
    const TzifHeader& h = *header;
    // This one check covers the reads of times, indices and types below, and the skip after them.
    if (!in.has(h.dataBytes(timeSize)))
        return nullptr;

    auto rules = std::shared_ptr<ZoneRules>(new ZoneRules());
    std::vector<std::int64_t> times(h.timeCount);
    // The cast to a signed 32-bit value keeps times before 1970 negative.
    for (auto& t : times) t = timeSize == 8 ? in.s64() : static_cast<std::int32_t>(in.u32());
    std::vector<std::uint8_t> indices(h.timeCount);
    for (auto& i : indices) {
        i = in.u8();
        // Checked here because the index is used on typeOffsets below without another test.
        if (i >= h.typeCount)
            return nullptr;
    }
    std::vector<int> typeOffsets(h.typeCount);
    for (auto& o : typeOffsets) {
        const auto utoff = static_cast<std::int32_t>(in.u32());
        in.skip(2);  // is-dst and the abbreviation: conversions need neither
        // RFC 8536 bars -2^31 and keeps offsets within a day or so.
        if (utoff <= -2 * kDay || utoff >= 2 * kDay)
            return nullptr;
        o = utoff;
    }
    // offsetAt searches the times by halving, which needs them in strictly rising order.
    for (std::size_t i = 1; i < times.size(); ++i)
        if (times[i] <= times[i - 1])
            return nullptr;
    // Leap-second records (the "right/" zones) are not applied: the app counts POSIX seconds.
    in.skip(h.charCount + std::size_t{h.leapCount} * (timeSize + 4) + h.isStdCount + h.isUtCount);

    // Type 0 applies before the first transition.
    rules->initialOffset_ = typeOffsets[0];
    rules->transitions_ = std::move(times);
    for (std::uint8_t i : indices) rules->transitionOffsets_.push_back(typeOffsets[i]);
    if (timeSize == 8) {
        // The 64-bit data ends with a POSIX rule between two newlines. An empty rule is allowed;
        // the offset of the last transition then holds from there on.
        const std::string_view rest = in.rest();
        if (rest.size() < 2 || rest[0] != '\n')
            return nullptr;
        const std::size_t close = rest.find('\n', 1);
        if (close == std::string_view::npos)
            return nullptr;
        const std::string_view footer = rest.substr(1, close - 1);
        if (!footer.empty()) {
            rules->footer_ = parsePosix(footer);
            if (!rules->footer_)
                return nullptr;
        }
    }
    // Set before collectOffsets, which appends to it, so types that no transition uses are tried
    // by fromLocal too.
    rules->offsets_ = typeOffsets;
    rules->collectOffsets();
    return rules;
}

std::shared_ptr<const ZoneRules> ZoneRules::fromPosix(std::string_view rule) {
    auto posix = parsePosix(rule);
    if (!posix)
        return nullptr;
    auto rules = std::shared_ptr<ZoneRules>(new ZoneRules());
    // There are no transitions here, so offsetAt goes straight to the footer for every instant.
    rules->initialOffset_ = posix->standard;
    rules->footer_ = posix;
    rules->collectOffsets();
    return rules;
}

// Accepts a rule only if all of it is understood. "EST5EDT,M3.2.0,M11.1.0" gives a standard offset
// of -18000 and a saving offset of -14400; "<+09>-9" gives 32400 and no daylight time.
std::optional<ZoneRules::Posix> ZoneRules::parsePosix(std::string_view rule) {
    RuleParser p(rule);
    Posix r;
    if (!p.name())
        return std::nullopt;
    // POSIX counts offsets west of Greenwich; we count them east.
    const auto standard = p.clockTime(24);
    if (!standard)
        return std::nullopt;
    r.standard = -*standard;
    if (p.done())
        return r;
    if (!p.name())
        return std::nullopt;
    r.daylight = true;
    // Daylight time is one hour ahead of standard unless the rule names its own offset.
    r.saving = r.standard + 3600;
    if (p.peek() != ',' && !p.done()) {
        const auto saving = p.clockTime(24);
        if (!saving)
            return std::nullopt;
        r.saving = -*saving;
    }
    if (p.done()) {
        // No dates given: the rule the C library assumes, that of the United States.
        r.start = {ChangeDay::Kind::MonthWeekDay, 0, 3, 2, 0, 2 * 3600};
        r.end = {ChangeDay::Kind::MonthWeekDay, 0, 11, 1, 0, 2 * 3600};
        return r;
    }
    if (!p.eat(','))
        return std::nullopt;
    const auto start = p.changeDay();
    if (!start || !p.eat(','))
        return std::nullopt;
    const auto end = p.changeDay();
    if (!end || !p.done())
        return std::nullopt;
    r.start = *start;
    r.end = *end;
    return r;
}

// Gathers the distinct offsets the zone can have, which are the candidates fromLocal tries.
void ZoneRules::collectOffsets() {
    offsets_.push_back(initialOffset_);
    offsets_.insert(offsets_.end(), transitionOffsets_.begin(), transitionOffsets_.end());
    if (footer_) {
        offsets_.push_back(footer_->standard);
        if (footer_->daylight)
            offsets_.push_back(footer_->saving);
    }
    // unique drops only equal neighbours, so the list must be sorted first.
    std::sort(offsets_.begin(), offsets_.end());
    offsets_.erase(std::unique(offsets_.begin(), offsets_.end()), offsets_.end());
}

// Requires footer_ to be set. The start and end of daylight time are worked out for the year that
// utc falls in by standard time.
int ZoneRules::posixOffsetAt(std::int64_t utc) const {
    const Posix& r = *footer_;
    if (!r.daylight)
        return r.standard;
    const std::int64_t localDays = floorDiv(utc + r.standard, kDay);
    const int year = static_cast<int>(year_month_day{sys_days{days{localDays}}}.year());
    // Each change happens at a local time of the offset in force before it.
    const std::int64_t start = changeDayStart(year, r.start) + r.start.secondsIntoDay - r.standard;
    // In New York in 2024, saving starts on 10 March at 02:00 + 5 h = 07:00 UTC and ends on 3
    // November at 02:00 + 4 h = 06:00 UTC.
    const std::int64_t end = changeDayStart(year, r.end) + r.end.secondsIntoDay - r.saving;
    // South of the equator the start comes later in the year than the end, so saving holds except
    // between the end and the start.
    const bool saving = start < end ? (utc >= start && utc < end) : !(utc >= end && utc < start);
    return saving ? r.saving : r.standard;
}

int ZoneRules::offsetAt(std::int64_t utc) const {
    if (transitions_.empty() || utc >= transitions_.back())
        return footer_ ? posixOffsetAt(utc)
                       : (transitionOffsets_.empty() ? initialOffset_ : transitionOffsets_.back());
    // The first transition after utc is found and the one before it applies, so a new offset holds
    // from its own instant. With transitions at 100 and 200, an instant of 100 finds 200 and uses
    // entry 0.
    const auto next = std::upper_bound(transitions_.begin(), transitions_.end(), utc);
    if (next == transitions_.begin())
        return initialOffset_;
    return transitionOffsets_[static_cast<std::size_t>(next - transitions_.begin() - 1)];
}

// --- Clock

Clock& Clock::shared() {
    return Context::current().clock();
}

Clock::Clock() {
    reset();
}

void Clock::reset() {
    virtual_ = false;
    virtualNow_ = 0;
    virtualMonotonic_ = 0;
    scale_ = 1;
    // The environment is read (never written) to start in the zone the user runs in.
    const char* tz = std::getenv("TZ");
    // Without TZ the name is empty, which load takes as /etc/localtime.
    setTimeZone(tz ? tz : "");
}

double Clock::now() const {
    if (virtual_)
        return virtualNow_;
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The steady clock has no defined starting point, so only differences between two readings mean
// anything.
double Clock::monotonic() const {
    if (virtual_)
        return virtualMonotonic_;
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Clock::useRealTime() {
    virtual_ = false;
}

void Clock::useVirtualTime(double epochSeconds) {
    virtual_ = true;
    // Only the wall time is set. The virtual monotonic time stays where it was, so intervals
    // measured with it do not jump.
    virtualNow_ = epochSeconds;
}

void Clock::advance(double seconds) {
    // Does nothing in real time, and the comparison also drops negative and NaN steps. With a
    // scale of 2, half a second moves both times by one second.
    if (virtual_ && seconds > 0) {
        virtualNow_ += seconds * scale_;
        virtualMonotonic_ += seconds * scale_;
    }
}

void Clock::setTimeZone(const std::string& zone) {
    // Loaded before the lock is taken, so readers of the rules do not wait for the file.
    auto rules = ZoneRules::load(zone);
    if (!rules)
        rules = ZoneRules::utc();
    // Keeps the name that was asked for, even when the rules fell back to UTC.
    zone_ = zone;
    std::lock_guard<std::mutex> lock(rulesMutex_);
    rules_ = std::move(rules);
}

// Returns a shared pointer copied under the lock, so a caller's rules stay alive and unchanged
// while setTimeZone puts in others.
std::shared_ptr<const ZoneRules> Clock::rules() const {
    std::lock_guard<std::mutex> lock(rulesMutex_);
    return rules_;
}

LocalTime Clock::toLocal(double epochSeconds) const {
    if (!std::isfinite(epochSeconds))
        epochSeconds = 0;
    // Converting a double outside the integer's range is undefined, so the value is limited before
    // the cast.
    epochSeconds = std::clamp(epochSeconds, -kFarest, kFarest);
    const auto t = static_cast<std::int64_t>(std::floor(epochSeconds));
    const std::int64_t local = t + rules()->offsetAt(t);
    const std::int64_t dayNumber = floorDiv(local, kDay);
    // Never negative, thanks to floorDiv: in UTC, -1 is day -1 and second 86399, which is
    // 1969-12-31 23:59:59.
    const std::int64_t secondOfDay = local - dayNumber * kDay;
    const sys_days day{days{dayNumber}};
    const year_month_day ymd{day};
    const int year = static_cast<int>(ymd.year());
    LocalTime lt;
    lt.year = year;
    // Months count from 0 here and in fromLocal, but from 1 in the calendar helpers.
    lt.month = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
    lt.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    lt.hour = static_cast<int>(secondOfDay / 3600);
    lt.minute = static_cast<int>(secondOfDay / 60 % 60);
    lt.second = static_cast<int>(secondOfDay % 60);
    // 0 is Sunday.
    lt.weekday = static_cast<int>(std::chrono::weekday{day}.c_encoding());
    lt.yearDay = static_cast<int>(dayNumber - daysFromCivil(year, 1, 1));
    return lt;
}

// Turns local fields into an instant, or nullopt when a field is out of range or the clocks
// skipped that time. The month is checked before daysInMonth uses it.
std::optional<double> Clock::fromLocal(int year, int month0, int day, int hour, int minute,
                                       int second) const {
    // Only a time as a calendar shows it has an instant; nothing is carried into the next field.
    if (year < -100000 / 4 || year > 100000 / 4 || month0 < 0 || month0 > 11 || day < 1 ||
        day > daysInMonth(year, month0 + 1) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return std::nullopt;
    const std::int64_t local =
        daysFromCivil(year, month0 + 1, day) * kDay + hour * 3600 + minute * 60 + second;
    // The instant is the local time less the offset in force then; trying every offset the zone
    // uses finds each reading. None: skipped by a change; two: the earlier comes first.
    const auto zone = rules();
    std::optional<std::int64_t> best;
    for (int offset : zone->offsets()) {
        const std::int64_t t = local - offset;
        // In New York on 10 March 2024, 02:30 gives 07:30 or 06:30 UTC, and neither has the offset
        // that produced it, so there is no result. On 3 November, 01:30 fits both 05:30 and 06:30
        // UTC, and 05:30 is kept.
        if (zone->offsetAt(t) == offset && (!best || t < *best))
            best = t;
    }
    if (!best)
        return std::nullopt;
    return static_cast<double>(*best);
}

}  // namespace engine
