/*
 * Checks how recordsCsv turns the raw entries of a store file into CSV rows and warnings, and how
 * parseCalendarMonth reads a month argument. The fixture writes one store of good and bad values
 * to a temporary folder and closes it; each export then reads that file afresh through readFile,
 * so the tests see what reached the disk. Months in the store's keys count from 0, while the CSV
 * and CalendarMonth count from 1.
 */
#include "subcommands/records_export.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/store_keys.h"
#include "engine/store.h"
#include "engine/testing.h"

namespace desktop {
namespace {
namespace keys = app::keys;

// A time card kept over a year end: every kind of day, the store's noise around it, and values
// that cannot be shown.
class RecordsExport : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Store store;
        ASSERT_TRUE(store.openFile(dir_.path()).ok);
        // Times are minutes after midnight, so 540 is 09:00 and 1155 is 19:15. An optional left
        // empty writes no key at all, which gives an empty field; a 0, as in the overtime of
        // 2025-12-31, is written and shown as 0.
        const auto day = [&](int y, int m0, int d, int state, std::optional<int> start,
                             std::optional<int> end, std::optional<int> out,
                             std::optional<int> overtime) {
            store.setInt(keys::record(y, m0, d), state);
            if (start)
                store.setInt(keys::rosterStart(y, m0, d), *start);
            if (end)
                store.setInt(keys::rosterEnd(y, m0, d), *end);
            if (out)
                store.setInt(keys::clockout(y, m0, d), *out);
            if (overtime)
                store.setInt(keys::overtime(y, m0, d), *overtime);
        };
        // Written out of order: the rows come in date order all the same.
        day(2026, 2, 6, keys::kRecordDayOff, {}, {}, {}, {});
        day(2026, 2, 5, keys::kRecordClockedOut, 540, 1080, 1155, 75);  // a corrected clock-out
        day(2025, 11, 31, keys::kRecordClockedOut, 540, 1080, 1080, 0);
        day(2026, 0, 1, keys::kRecordDayOff, {}, {}, {}, {});
        // A night shift 22:00-06:00 clocked out at 07:00 the next morning: the evening's date.
        day(2026, 0, 30, keys::kRecordClockedOut, 1320, 360, 420, 60);
        day(2026, 0, 31, keys::kRecordClockedIn, 540, 1080, {}, {});
        day(2026, 2, 9, keys::kRecordClockedIn, 540, 1080, {}, {});
        // Nothing recorded, an unknown state, a date that does not exist, a clock-out outside the
        // day, a value of the wrong type, and keys that only look like records.
        day(2026, 2, 10, keys::kRecordNone, 540, 1080, {}, {});
        day(2026, 2, 11, 7, {}, {}, {}, {});
        day(2026, 1, 30, keys::kRecordDayOff, {}, {}, {}, {});
        // 1500 minutes would be 25:00, so clock_out is left empty with a warning, while the row
        // and its overtime of 420 stay.
        day(2026, 2, 12, keys::kRecordClockedOut, 540, 1080, 1500, 420);
        store.setInt(keys::record(2026, 2, 13), keys::kRecordClockedOut);
        // A string where the export expects minutes: the field stays empty without a warning, and
        // the row keeps its state and overtime.
        store.setString(keys::clockout(2026, 2, 13), "19:00");
        store.setInt(keys::overtime(2026, 2, 13), 60);
        // Record keys carry no zero padding, so this one gives neither a row nor a warning.
        store.setInt("Key_Recored_2026_02_14", keys::kRecordDayOff);
        store.setInt("Key_Recored_2026_-0_1", keys::kRecordClockedIn);  // not a second 2026-01-01
        // The totals share the store with the day records and must not turn into rows.
        store.setInt(keys::overtimeMonth(2026, 2), 555);
        store.setInt(keys::kOvertimeTotal, 999);
        store.flush();
    }

    // EXPECT only records a failure and goes on, so if the read gave no entries std::get throws
    // std::bad_variant_access and the test ends there.
    RecordsCsv exportRange(ExportRange range) {
        const auto entries = engine::Store::readFile(dir_.path() + "/pomuta.sqlite3");
        EXPECT_TRUE(std::holds_alternative<std::vector<engine::Store::Entry>>(entries));
        return recordsCsv(std::get<std::vector<engine::Store::Entry>>(entries), range);
    }

    engine::testing::TempDirectory dir_{"pomuta-export"};
};

constexpr const char* kHeader =
    "date,weekday,state,roster_start,roster_end,clock_out,overtime_minutes\r\n";

TEST_F(RecordsExport, OneRowPerRecordedDateInDateOrder) {
    const RecordsCsv csv = exportRange({});
    EXPECT_EQ(csv.text, std::string(kHeader) +
                            "2025-12-31,Wed,2,09:00,18:00,18:00,0\r\n"
                            "2026-01-01,Thu,3,,,,\r\n"
                            "2026-01-30,Fri,2,22:00,06:00,07:00,60\r\n"
                            "2026-01-31,Sat,1,09:00,18:00,,\r\n"
                            "2026-03-05,Thu,2,09:00,18:00,19:15,75\r\n"
                            "2026-03-06,Fri,3,,,,\r\n"
                            "2026-03-09,Mon,1,09:00,18:00,,\r\n"
                            "2026-03-12,Thu,2,09:00,18:00,,420\r\n"
                            "2026-03-13,Fri,2,,,,60\r\n");
    // ASSERT, because the next lines index the list.
    ASSERT_EQ(csv.warnings.size(), 2u);
    // The warning quotes the key as stored, so its month 1 is February.
    EXPECT_EQ(csv.warnings[0], "Key_Recored_2026_1_30 names no date of the calendar; left out");
    EXPECT_EQ(csv.warnings[1], "2026-03-12: clock_out 1500 is not a time of day; left empty");
}

TEST_F(RecordsExport, MonthsAreInclusiveAndAMonthWithoutRecordsGivesTheHeaderOnly) {
    struct Case {
        std::optional<CalendarMonth> from, to;
        std::vector<std::string> dates;
    };
    // An end left empty is open. February 2026 has only the impossible 30th in the store, so it
    // gives no dates.
    const std::vector<Case> cases = {
        {CalendarMonth{2026, 1},
         CalendarMonth{2026, 1},
         {"2026-01-01", "2026-01-30", "2026-01-31"}},
        {CalendarMonth{2026, 2}, CalendarMonth{2026, 2}, {}},
        {{}, CalendarMonth{2025, 12}, {"2025-12-31"}},
        {CalendarMonth{2026, 3},
         {},
         {"2026-03-05", "2026-03-06", "2026-03-09", "2026-03-12", "2026-03-13"}},
        {CalendarMonth{2025, 12},
         CalendarMonth{2026, 1},
         {"2025-12-31", "2026-01-01", "2026-01-30", "2026-01-31"}},
    };
    for (const Case& c : cases) {
        const std::string text = exportRange({c.from, c.to}).text;
        std::vector<std::string> dates;
        // Starts after the header's line break and takes the ten characters of YYYY-MM-DD from
        // each row. The last row ends in a line break too, so the position then equals the text's
        // size and the loop stops.
        for (size_t at = text.find("\r\n") + 2; at < text.size(); at = text.find("\r\n", at) + 2)
            dates.push_back(text.substr(at, 10));
        EXPECT_EQ(dates, c.dates) << text;
        EXPECT_TRUE(text.starts_with(kHeader));
    }
}

TEST(RecordsExportMonth, ReadsOnlyYearDashMonth) {
    EXPECT_EQ(parseCalendarMonth("2026-03"), (CalendarMonth{2026, 3}));
    EXPECT_EQ(parseCalendarMonth("1999-12"), (CalendarMonth{1999, 12}));
    for (const char* bad : {"2026-13", "2026-00", "2026-3", "26-03", "2026/03", "2026-03-01",
                            "+026-03", "2026-0x", ""})
        EXPECT_FALSE(parseCalendarMonth(bad).has_value()) << bad;
}

}  // namespace
}  // namespace desktop
