/*
 * Runs clock-in, day-off and clock-out actions against a store in a temporary directory and
 * compares the complete contents with an expected key list, first in memory and then as read back
 * from disk. Each table row supplies the earlier contents, one action and the result; the loop
 * flushes the earlier contents first, so whatever is pending afterwards comes from the action.
 * Comparing whole stores also catches a stray key or a changed neighbour. A separate test covers
 * the constructor without a store argument, which must reach the shared store and flush it too.
 */
#include "app/time_card.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "app/store_keys.h"
#include "engine/store.h"
#include "engine/testing.h"

namespace keys = app::keys;
using engine::Store;

namespace {
using Ints = std::map<std::string, int>;

// One "key int value" line per entry, so a failure names the keys that differ.
std::vector<std::string> lines(const std::vector<Store::Entry>& entries) {
    std::vector<std::string> out;
    for (const Store::Entry& e : entries)
        out.push_back(e.key + " " + Store::typeName(e.type) + " " + e.value);
    return out;
}

// Builds Int entries and passes them to the overload above, so expected and actual values are
// formatted by the same code. The map yields its keys in ascending order and the comparison is by
// position, so the store's entries must come in that order as well.
std::vector<std::string> lines(const Ints& values) {
    std::vector<Store::Entry> entries;
    for (const auto& [key, value] : values)
        entries.push_back({key, Store::Type::Int, std::to_string(value)});
    return lines(entries);
}

// One table row. Because the result is compared as a whole, a key in before that the action leaves
// alone has to be repeated in after; leaving it out makes the row fail.
struct Case {
    const char* name;
    // Flushed before the action, as earlier days and actions left them.
    Ints before;
    // Receives the store opened for this row and builds its own TimeCard on it, so no card or
    // store is carried from one row to the next.
    std::function<void(Store&)> action;
    // The whole store afterwards: what the action wrote and everything it must leave alone.
    Ints after;
};

// 5 March 2026 on a 09:00-18:00 roster.
app::TimeCard march5(Store& s) {
    // Months count from zero, so 2 is March; the January and December rows use 0 and 11.
    return app::TimeCard(2026, 2, 5, s);
}
}  // namespace

TEST(AppTimeCard, EachRecordedActionWritesItsKeysAndMakesThemDurable) {
    // Times are minutes after midnight: 540 is 09:00 and 1080 is 18:00. clockOut takes the roster
    // end, the clock-out time and the overtime. Leaving at 1170 (19:30) gives 90, so the month
    // goes from 100 to 190, the year from 1000 to 1090 and the total from 5000 to 5090. Leaving at
    // 60 (01:00 the next day) after 1080 gives 1440 + 60 - 1080 = 420, filed under the card's
    // date. In the last row, INT_MAX - 720 plus 720 lands exactly on the limit, while the other
    // two sums would pass it and are held there.
    const std::vector<Case> cases = {
        {"clock-in writes the state and the roster in force, and no sum",
         {{std::string(keys::kOvertimeTotal), 300}},
         [](Store& s) { march5(s).clockIn(540, 1080); },
         {{keys::record(2026, 2, 5), keys::kRecordClockedIn},
          {keys::rosterStart(2026, 2, 5), 540},
          {keys::rosterEnd(2026, 2, 5), 1080},
          {std::string(keys::kOvertimeTotal), 300}}},
        {"a day off writes the state alone",
         {},
         [](Store& s) { march5(s).dayOff(); },
         {{keys::record(2026, 2, 5), keys::kRecordDayOff}}},
        {"a clock-out without overtime still writes all three sums",
         {{keys::record(2026, 2, 5), keys::kRecordClockedIn},
          {keys::rosterStart(2026, 2, 5), 540},
          {keys::rosterEnd(2026, 2, 5), 1080}},
         [](Store& s) { march5(s).clockOut(1080, 1075, 0); },
         {{keys::record(2026, 2, 5), keys::kRecordClockedOut},
          {keys::rosterStart(2026, 2, 5), 540},
          {keys::rosterEnd(2026, 2, 5), 1080},
          {keys::clockout(2026, 2, 5), 1075},
          {keys::overtime(2026, 2, 5), 0},
          {keys::overtimeMonth(2026, 2), 0},
          {keys::overtimeYear(2026), 0},
          {std::string(keys::kOvertimeTotal), 0}}},
        {"a clock-out with overtime adds it to the sums of its own month and year",
         {{keys::record(2026, 2, 5), keys::kRecordClockedIn},
          {keys::rosterStart(2026, 2, 5), 540},
          {keys::rosterEnd(2026, 2, 5), 1080},
          {keys::overtime(2026, 2, 4), 45},
          {keys::overtimeMonth(2026, 2), 100},
          {keys::overtimeMonth(2026, 1), 7},
          {keys::overtimeYear(2026), 1000},
          {keys::overtimeYear(2025), 8},
          {std::string(keys::kOvertimeTotal), 5000}},
         [](Store& s) { march5(s).clockOut(1080, 1170, 90); },
         {{keys::record(2026, 2, 5), keys::kRecordClockedOut},
          {keys::rosterStart(2026, 2, 5), 540},
          {keys::rosterEnd(2026, 2, 5), 1080},
          {keys::clockout(2026, 2, 5), 1170},
          {keys::overtime(2026, 2, 5), 90},
          {keys::overtime(2026, 2, 4), 45},
          {keys::overtimeMonth(2026, 2), 190},
          {keys::overtimeMonth(2026, 1), 7},
          {keys::overtimeYear(2026), 1090},
          {keys::overtimeYear(2025), 8},
          {std::string(keys::kOvertimeTotal), 5090}}},
        {"a clock-out after midnight on 31 January counts for January",
         {{keys::overtimeMonth(2026, 1), 11}},
         [](Store& s) { app::TimeCard(2026, 0, 31, s).clockOut(1080, 60, 420); },
         {{keys::record(2026, 0, 31), keys::kRecordClockedOut},
          {keys::rosterEnd(2026, 0, 31), 1080},
          {keys::clockout(2026, 0, 31), 60},
          {keys::overtime(2026, 0, 31), 420},
          {keys::overtimeMonth(2026, 0), 420},
          {keys::overtimeMonth(2026, 1), 11},
          {keys::overtimeYear(2026), 420},
          {std::string(keys::kOvertimeTotal), 420}}},
        {"a night shift begun on New Year's Eve counts for December and the old year",
         {{keys::overtimeYear(2025), 600}, {keys::overtimeYear(2026), 5}},
         [](Store& s) { app::TimeCard(2025, 11, 31, s).clockOut(360, 400, 40); },
         {{keys::record(2025, 11, 31), keys::kRecordClockedOut},
          {keys::rosterEnd(2025, 11, 31), 360},
          {keys::clockout(2025, 11, 31), 400},
          {keys::overtime(2025, 11, 31), 40},
          {keys::overtimeMonth(2025, 11), 40},
          {keys::overtimeYear(2025), 640},
          {keys::overtimeYear(2026), 5},
          {std::string(keys::kOvertimeTotal), 40}}},
        {"a corrected clock-out stores the picked time and rewrites the roster end of now",
         {{keys::record(2026, 2, 5), keys::kRecordClockedIn},
          {keys::rosterStart(2026, 2, 5), 540},
          {keys::rosterEnd(2026, 2, 5), 1080}},
         [](Store& s) { march5(s).clockOut(1140, 1200, 60); },
         {{keys::record(2026, 2, 5), keys::kRecordClockedOut},
          {keys::rosterStart(2026, 2, 5), 540},
          {keys::rosterEnd(2026, 2, 5), 1140},
          {keys::clockout(2026, 2, 5), 1200},
          {keys::overtime(2026, 2, 5), 60},
          {keys::overtimeMonth(2026, 2), 60},
          {keys::overtimeYear(2026), 60},
          {std::string(keys::kOvertimeTotal), 60}}},
        {"sums near the int range stop at its end instead of wrapping",
         {{keys::overtimeMonth(2026, 2), INT_MAX - 720},
          {keys::overtimeYear(2026), INT_MAX - 1},
          {std::string(keys::kOvertimeTotal), INT_MAX}},
         [](Store& s) { march5(s).clockOut(1080, 360, 720); },
         {{keys::record(2026, 2, 5), keys::kRecordClockedOut},
          {keys::rosterEnd(2026, 2, 5), 1080},
          {keys::clockout(2026, 2, 5), 360},
          {keys::overtime(2026, 2, 5), 720},
          {keys::overtimeMonth(2026, 2), INT_MAX},
          {keys::overtimeYear(2026), INT_MAX},
          {std::string(keys::kOvertimeTotal), INT_MAX}}},
    };
    // A failed ASSERT returns from the whole test and skips the remaining rows, whereas a failed
    // EXPECT lets them run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the store, so the store is destroyed first and its directory outlives
        // it.
        engine::testing::TempDirectory dir("pomuta-time-card");
        ASSERT_FALSE(dir.path().empty());
        Store store;
        ASSERT_TRUE(store.openFile(dir.path()).ok);
        for (const auto& [key, value] : c.before) store.setInt(key, value);
        // Without this flush the seeded values would still be pending, and the check after the
        // action could not tell whose writes reached the disk.
        ASSERT_TRUE(store.flush());

        c.action(store);

        EXPECT_EQ(lines(store.entries()), lines(c.after));
        EXPECT_FALSE(store.hasPendingWrites()) << "the action ends with a flush";
        // What a crash right after the answer would leave on disk.
        const auto onDisk = Store::readFile(store.path());
        // Reading yields a variant; this stops the test before std::get would throw on another
        // alternative.
        ASSERT_TRUE(std::holds_alternative<std::vector<Store::Entry>>(onDisk));
        EXPECT_EQ(lines(std::get<std::vector<Store::Entry>>(onDisk)), lines(c.after));
    }
}

TEST(AppTimeCard, WritesToTheSharedStoreByDefault) {
    // Comes before the shared store is first touched, so the card and the checks work on the
    // engine set up here.
    engine::testing::FreshEngine engine;
    Store& shared = Store::shared();
    app::TimeCard(2026, 2, 5).dayOff();
    // The fallback is kRecordNone, so a record that was never written cannot pass for a day off.
    EXPECT_EQ(shared.getInt(keys::record(2026, 2, 5), keys::kRecordNone), keys::kRecordDayOff);
    EXPECT_FALSE(shared.hasPendingWrites());
}
