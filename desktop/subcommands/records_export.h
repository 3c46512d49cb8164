#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/store.h"

namespace desktop {

// A calendar month as people write it: month 1-12.
struct CalendarMonth {
    int year = 0;
    int month = 0;
    auto operator<=>(const CalendarMonth&) const = default;
};

// "YYYY-MM" with a month from 01 to 12; nullopt for anything else.
std::optional<CalendarMonth> parseCalendarMonth(const std::string& text);

struct ExportRange {
    std::optional<CalendarMonth> from;  // both ends included; none: no bound
    std::optional<CalendarMonth> to;
};

struct RecordsCsv {
    std::string text;
    // One line each for stored values that cannot be shown as their column wants (a record
    // key naming a date that does not exist, a clock-out outside the day); they are left out.
    std::vector<std::string> warnings;
};

// The time card as CSV (RFC 4180, CRLF line ends): a header row, then one row per date whose
// record state is 1, 2 or 3, in date order, within `range`.
RecordsCsv recordsCsv(const std::vector<engine::Store::Entry>& entries, const ExportRange& range);

}  // namespace desktop
