#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/clock.h"
#include "engine/testing.h"

using engine::Clock;
using engine::ZoneRules;

namespace {

// The instant of a UTC calendar time, worked out apart from the code under test.
double utcInstant(int year, int month1, int day, int hour = 0, int minute = 0) {
    using namespace std::chrono;
    const sys_days d{std::chrono::year{year} / month{static_cast<unsigned>(month1)} /
                     std::chrono::day{static_cast<unsigned>(day)}};
    return static_cast<double>(d.time_since_epoch() / seconds{1}) + hour * 3600 + minute * 60;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keeps the process's TZ as it was around a test, which has an engine (and a clock) of its own.
class EngineClock : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        if (tz)
            savedTz_ = tz;
    }
    void TearDown() override {
        if (savedTz_)
            setenv("TZ", savedTz_->c_str(), 1);
        else
            unsetenv("TZ");
    }

  private:
    std::optional<std::string> savedTz_;
    engine::testing::FreshEngine engine_;
};

struct Local {
    int year, month1, day, hour, minute, weekday;
};

void expectLocal(const engine::LocalTime& t, const Local& want, const std::string& what) {
    EXPECT_EQ(t.year, want.year) << what;
    EXPECT_EQ(t.month, want.month1 - 1) << what;
    EXPECT_EQ(t.day, want.day) << what;
    EXPECT_EQ(t.hour, want.hour) << what;
    EXPECT_EQ(t.minute, want.minute) << what;
    EXPECT_EQ(t.weekday, want.weekday) << what;
}

}  // namespace

TEST_F(EngineClock, ConvertsToLocalTimeAcrossZonesAndYears) {
    struct Case {
        std::string zone;
        double utc;
        Local local;
    };
    const std::vector<Case> cases = {
        {"Asia/Tokyo", utcInstant(2026, 3, 8, 0, 0), {2026, 3, 8, 9, 0, 0}},
        {"Asia/Tokyo", utcInstant(2026, 12, 31, 15, 0), {2027, 1, 1, 0, 0, 5}},
        {"Asia/Kolkata", utcInstant(2026, 6, 1, 0, 0), {2026, 6, 1, 5, 30, 1}},
        {"America/New_York", utcInstant(2026, 1, 15, 12, 0), {2026, 1, 15, 7, 0, 4}},
        {"America/New_York", utcInstant(2026, 7, 1, 12, 0), {2026, 7, 1, 8, 0, 3}},
        // The minute before and the minute of the spring change (02:00 EST becomes 03:00 EDT).
        {"America/New_York", utcInstant(2026, 3, 8, 6, 59), {2026, 3, 8, 1, 59, 0}},
        {"America/New_York", utcInstant(2026, 3, 8, 7, 0), {2026, 3, 8, 3, 0, 0}},
        // Past the zone file's last listed change its closing rule decides.
        {"America/New_York", utcInstant(2040, 7, 1, 12, 0), {2040, 7, 1, 8, 0, 0}},
        {"America/New_York", utcInstant(2041, 3, 10, 7, 0), {2041, 3, 10, 3, 0, 0}},
        {"Europe/Berlin", utcInstant(2050, 7, 1, 12, 0), {2050, 7, 1, 14, 0, 5}},
        {"Europe/Berlin", utcInstant(2050, 12, 1, 12, 0), {2050, 12, 1, 13, 0, 4}},
        // The southern summer spans the new year.
        {"Australia/Sydney", utcInstant(2045, 1, 1, 0, 0), {2045, 1, 1, 11, 0, 0}},
        {"Australia/Sydney", utcInstant(2045, 7, 1, 0, 0), {2045, 7, 1, 10, 0, 6}},
        // Zones as POSIX rules, as TZ may hold them.
        {"JST-9", utcInstant(2026, 3, 8, 0, 0), {2026, 3, 8, 9, 0, 0}},
        {"<+0330>-3:30", utcInstant(2026, 3, 8, 0, 0), {2026, 3, 8, 3, 30, 0}},
        {"EST5EDT,M3.2.0,M11.1.0", utcInstant(2026, 7, 1, 12, 0), {2026, 7, 1, 8, 0, 3}},
        // A name that is no zone converts as UTC, as the C library does.
        {"Mars/Olympus", utcInstant(2026, 3, 8, 0, 0), {2026, 3, 8, 0, 0, 0}},
    };
    auto& clock = Clock::shared();
    for (const auto& c : cases) {
        clock.setTimeZone(c.zone);
        const auto t = clock.toLocal(c.utc + 0.75);
        expectLocal(t, c.local, c.zone);
        EXPECT_EQ(t.second, 0) << c.zone;
    }
    clock.setTimeZone("Asia/Tokyo");
    EXPECT_EQ(clock.toLocal(utcInstant(2028, 12, 31, 0, 0)).yearDay, 365);
}

TEST_F(EngineClock, LocalTimesSkippedGiveNothingAndRepeatedOnesTheirFirstInstant) {
    struct Case {
        std::string zone;
        Local local;
        std::optional<double> utc;
    };
    const std::vector<Case> cases = {
        {"America/New_York", {2026, 3, 8, 2, 30, 0}, std::nullopt},
        {"America/New_York", {2041, 3, 10, 2, 30, 0}, std::nullopt},
        {"Europe/Berlin", {2026, 3, 29, 2, 30, 0}, std::nullopt},
        // 01:30 comes first in EDT, then again in EST.
        {"America/New_York", {2026, 11, 1, 1, 30, 0}, utcInstant(2026, 11, 1, 5, 30)},
        {"Europe/Berlin", {2026, 10, 25, 2, 30, 0}, utcInstant(2026, 10, 25, 0, 30)},
        {"Australia/Sydney", {2026, 4, 5, 2, 30, 0}, utcInstant(2026, 4, 4, 15, 30)},
        {"America/New_York", {2026, 3, 9, 0, 30, 0}, utcInstant(2026, 3, 9, 4, 30)},
        {"Asia/Tokyo", {2026, 3, 8, 2, 30, 0}, utcInstant(2026, 3, 7, 17, 30)},
        // Fields out of their calendar range are no time at all.
        {"Asia/Tokyo", {2026, 2, 29, 9, 0, 0}, std::nullopt},
        {"Asia/Tokyo", {2026, 13, 1, 9, 0, 0}, std::nullopt},
        {"Asia/Tokyo", {2026, 3, 8, 24, 0, 0}, std::nullopt},
        {"Asia/Tokyo", {2026, 3, 0, 9, 0, 0}, std::nullopt},
        {"Asia/Tokyo", {2028, 2, 29, 9, 0, 0}, utcInstant(2028, 2, 29, 0, 0)},
    };
    auto& clock = Clock::shared();
    for (const auto& c : cases) {
        clock.setTimeZone(c.zone);
        const auto& l = c.local;
        const auto got = clock.fromLocal(l.year, l.month1 - 1, l.day, l.hour, l.minute);
        EXPECT_EQ(got, c.utc) << c.zone << ' ' << l.year << '-' << l.month1 << '-' << l.day << ' '
                              << l.hour << ':' << l.minute;
    }
    EXPECT_FALSE(clock.fromLocal(2026, 2, 8, 9, 0, 60).has_value());
}

// The C library is the reference here: it reads the same zone files. Setting TZ is this test's
// own doing, to ask it; the clock never does.
TEST_F(EngineClock, AgreesWithTheCLibraryFrom1970To2100) {
    auto& clock = Clock::shared();
    for (const char* zone : {"America/New_York", "Europe/Berlin", "Australia/Sydney",
                             "America/Santiago", "Australia/Lord_Howe", "Africa/Casablanca",
                             "America/St_Johns", "Asia/Tokyo", "Asia/Kolkata"}) {
        clock.setTimeZone(zone);
        setenv("TZ", zone, 1);
        tzset();
        int mismatches = 0;
        // An odd step, so every minute of the hour and every hour of the day comes round.
        for (std::time_t t = 0; t < 4102444800 && mismatches < 5; t += 3 * 3600 + 7 * 60 + 13) {
            std::tm tm{};
            localtime_r(&t, &tm);
            const auto ours = clock.toLocal(static_cast<double>(t));
            const bool same = ours.year == tm.tm_year + 1900 && ours.month == tm.tm_mon &&
                              ours.day == tm.tm_mday && ours.hour == tm.tm_hour &&
                              ours.minute == tm.tm_min && ours.second == tm.tm_sec &&
                              ours.weekday == tm.tm_wday && ours.yearDay == tm.tm_yday;
            if (!same) {
                ++mismatches;
                ADD_FAILURE() << zone << " at " << t << ": " << ours.year << '-' << ours.month + 1
                              << '-' << ours.day << ' ' << ours.hour << ':' << ours.minute
                              << ", the C library says " << tm.tm_year + 1900 << '-'
                              << tm.tm_mon + 1 << '-' << tm.tm_mday << ' ' << tm.tm_hour << ':'
                              << tm.tm_min;
            }
        }
    }
}

TEST_F(EngineClock, PosixRulesCountDaysAsTheirFormSays) {
    // Daylight saving on exactly one day: J counts 1-365 and never 29 February, a bare number
    // counts from 0 and does.
    struct Case {
        std::string rule;
        double utc;
        int offset;
    };
    const std::vector<Case> cases = {
        {"AAA0BBB,J60/0,J61/0", utcInstant(2028, 2, 29, 12), 0},
        {"AAA0BBB,J60/0,J61/0", utcInstant(2028, 3, 1, 12), 3600},
        {"AAA0BBB,J60/0,J61/0", utcInstant(2027, 3, 1, 12), 3600},
        {"AAA0BBB,60/0,61/0", utcInstant(2028, 3, 1, 12), 3600},
        {"AAA0BBB,60/0,61/0", utcInstant(2027, 3, 1, 12), 0},
        {"AAA0BBB,60/0,61/0", utcInstant(2027, 3, 2, 12), 3600},
        // Week 5 is the last such weekday: the last Sunday of March 2026 is the 29th.
        {"AAA0BBB,M3.5.0/0,M3.5.1/0", utcInstant(2026, 3, 29, 12), 3600},
        {"AAA0BBB,M3.5.0/0,M3.5.1/0", utcInstant(2026, 3, 22, 12), 0},
        // Daylight saving all year, written as a change at the start and one past the end.
        {"EST5EDT,0/0,J365/25", utcInstant(2026, 1, 1, 6), -4 * 3600},
        {"EST5EDT,0/0,J365/25", utcInstant(2026, 12, 31, 23), -4 * 3600},
        // An explicit saving offset and times after midnight of negative hours.
        {"<-03>3<-02>2,M3.5.0/-2,M10.5.0/-1", utcInstant(2026, 7, 1, 12), -2 * 3600},
        {"<-03>3<-02>2,M3.5.0/-2,M10.5.0/-1", utcInstant(2026, 12, 1, 12), -3 * 3600},
    };
    for (const auto& c : cases) {
        const auto rules = ZoneRules::fromPosix(c.rule);
        ASSERT_TRUE(rules) << c.rule;
        EXPECT_EQ(rules->offsetAt(static_cast<std::int64_t>(c.utc)), c.offset)
            << c.rule << " at " << static_cast<std::int64_t>(c.utc);
    }
    for (const char* bad : {"", "E5", "EST", "EST5EDT,M13.1.0,M11.1.0", "EST5EDT,M3.2.0",
                            "EST5EDT,M3.2.0,M11.1.0,", "<+09-9", "EST25", "EST5EDT,J0,J365"})
        EXPECT_FALSE(ZoneRules::fromPosix(bad)) << bad;
}

TEST_F(EngineClock, ADamagedZoneFileIsNoZone) {
    const std::string bytes = readFile("/usr/share/zoneinfo/America/New_York");
    ASSERT_GT(bytes.size(), 1000u) << "the tzdata package is missing";
    ASSERT_TRUE(ZoneRules::fromTzif(bytes));
    // Cut anywhere, the file never reads as a zone, and reading it stays within its bytes.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        ASSERT_FALSE(ZoneRules::fromTzif(std::string_view(bytes).substr(0, n))) << n;
    // A transition naming a type the file does not have, in the 64-bit block that is read.
    const auto count = [&](std::size_t at) {
        return std::size_t{static_cast<unsigned char>(bytes[at])} << 24 |
               std::size_t{static_cast<unsigned char>(bytes[at + 1])} << 16 |
               std::size_t{static_cast<unsigned char>(bytes[at + 2])} << 8 |
               std::size_t{static_cast<unsigned char>(bytes[at + 3])};
    };
    const auto dataBytes = [&](std::size_t header, std::size_t timeSize) {
        const std::size_t times = count(header + 32), types = count(header + 36);
        return times * timeSize + times + types * 6 + count(header + 40) +
               count(header + 28) * (timeSize + 4) + count(header + 24) + count(header + 20);
    };
    const std::size_t second = 44 + dataBytes(0, 4);
    ASSERT_EQ(bytes.substr(second, 4), "TZif");
    std::string wrongIndex = bytes;
    wrongIndex[second + 44 + count(second + 32) * 8] = static_cast<char>(count(second + 36));
    ASSERT_TRUE(ZoneRules::fromTzif(bytes));
    EXPECT_FALSE(ZoneRules::fromTzif(wrongIndex));
    EXPECT_FALSE(ZoneRules::fromTzif("TZif2 not a zone at all"));
}

TEST_F(EngineClock, ThreadsConvertTogetherAsOneDoesAndTheEnvironmentStaysAsItWas) {
    setenv("TZ", "Pomuta/Untouched", 1);
    const char* before = std::getenv("TZ");
    auto& clock = Clock::shared();
    clock.setTimeZone("America/New_York");

    // Instants every 97 minutes through two years with both changes, and local times on the
    // change days, converted first on this thread alone.
    std::vector<double> instants;
    for (double t = utcInstant(2026, 1, 1); t < utcInstant(2028, 1, 1); t += 97 * 60)
        instants.push_back(t);
    struct Wall {
        int month0, day, hour, minute;
    };
    std::vector<Wall> walls;
    for (int day : {7, 8, 9})
        for (int hour = 0; hour < 24; ++hour) walls.push_back({2, day, hour, 30});
    for (int hour = 0; hour < 24; ++hour) walls.push_back({10, 1, hour, 30});
    const auto convert = [&] {
        std::vector<engine::LocalTime> locals;
        std::vector<std::optional<double>> back;
        for (double t : instants) locals.push_back(clock.toLocal(t));
        for (const auto& w : walls)
            back.push_back(clock.fromLocal(2026, w.month0, w.day, w.hour, w.minute));
        return std::make_pair(locals, back);
    };
    const auto alone = convert();

    constexpr int kThreads = 6;
    std::vector<decltype(convert())> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 3; ++round) results[i] = convert();
        });
    // The zone is set again meanwhile, as a script's `tz` line would: the rules are swapped,
    // never changed under a reader.
    for (int i = 0; i < 50; ++i) clock.setTimeZone("America/New_York");
    for (auto& t : threads) t.join();

    for (int i = 0; i < kThreads; ++i) {
        ASSERT_EQ(results[i].first.size(), alone.first.size());
        for (std::size_t k = 0; k < alone.first.size(); ++k) {
            const auto& a = alone.first[k];
            const auto& b = results[i].first[k];
            ASSERT_TRUE(a.year == b.year && a.month == b.month && a.day == b.day &&
                        a.hour == b.hour && a.minute == b.minute && a.second == b.second &&
                        a.weekday == b.weekday && a.yearDay == b.yearDay)
                << "thread " << i << " instant " << instants[k];
        }
        EXPECT_EQ(results[i].second, alone.second) << "thread " << i;
    }
    // The single-threaded result is itself right: 02:30 on 8 March is skipped.
    EXPECT_FALSE(alone.second[24 + 2].has_value());

    for (const char* zone : {"Europe/Berlin", "", "Asia/Tokyo"}) {
        clock.setTimeZone(zone);
        clock.toLocal(utcInstant(2026, 3, 8));
        clock.fromLocal(2026, 2, 8, 2, 30);
    }
    clock.reset();
    EXPECT_EQ(std::getenv("TZ"), before);
    EXPECT_STREQ(std::getenv("TZ"), "Pomuta/Untouched");

    unsetenv("TZ");
    clock.reset();
    clock.setTimeZone("Asia/Tokyo");
    clock.toLocal(utcInstant(2026, 3, 8));
    EXPECT_EQ(std::getenv("TZ"), nullptr);
}

TEST_F(EngineClock, TheSystemZoneIsReadFromLocaltimeWhenNoZoneIsGiven) {
    // Whatever zone this machine is in, "" reads /etc/localtime and agrees with the C library.
    unsetenv("TZ");
    tzset();
    auto& clock = Clock::shared();
    clock.reset();
    EXPECT_EQ(clock.timeZone(), "");
    for (double t = utcInstant(2026, 1, 1); t < utcInstant(2027, 1, 1); t += 86400 * 7 + 3600) {
        const auto time = static_cast<std::time_t>(t);
        std::tm tm{};
        localtime_r(&time, &tm);
        const auto ours = clock.toLocal(t);
        EXPECT_EQ(ours.hour, tm.tm_hour) << t;
        EXPECT_EQ(ours.day, tm.tm_mday) << t;
    }
}

// The monotonic reading moves with the frames only: setting the wall clock leaves it, so the two
// part by exactly the jump, while the frames (at any scale) move both alike.
TEST_F(EngineClock, TheMonotonicReadingMovesWithTheFramesAndNotWithASetWallClock) {
    Clock& clock = Clock::shared();
    clock.useVirtualTime(utcInstant(2026, 3, 5, 9));
    const double wall = clock.now();
    const double monotonic = clock.monotonic();
    clock.advance(2.5);
    EXPECT_DOUBLE_EQ(clock.now() - wall, 2.5);
    EXPECT_DOUBLE_EQ(clock.monotonic() - monotonic, 2.5);
    clock.setScale(60);
    clock.advance(1.0);
    EXPECT_DOUBLE_EQ(clock.now() - wall, 62.5);
    EXPECT_DOUBLE_EQ(clock.monotonic() - monotonic, 62.5);
    clock.advance(-5.0);
    EXPECT_DOUBLE_EQ(clock.monotonic() - monotonic, 62.5) << "it never goes back";

    clock.useVirtualTime(clock.now() + 8 * 3600.0);
    EXPECT_DOUBLE_EQ(clock.now() - wall, 8 * 3600.0 + 62.5);
    EXPECT_DOUBLE_EQ(clock.monotonic() - monotonic, 62.5);

    // Real time: the system's monotonic clock, which only moves forward.
    clock.useRealTime();
    const double first = clock.monotonic();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(clock.monotonic(), first);
}
