/*
 * Turns a list of store entries into the time-card CSV, wholly in memory. Int entries are indexed
 * by key; the record keys among them are parsed back into dates, filtered and sorted, and each
 * remaining date then looks up its roster, clock-out and overtime values in the same index. Months
 * count from 0 in the keys and in Date, but from 1 in CalendarMonth and in the output, so one is
 * added at each crossing. Stored values that make no sense become warnings in the result, not
 * errors, and the caller decides where to show them.
 */
#include "subcommands/records_export.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <map>
#include <string_view>
#include <tuple>

#include "app/store_keys.h"
#include "engine/log.h"

namespace desktop {
namespace {
namespace chr = std::chrono;
using engine::Store;

// The columns stand in the order in which recordsCsv joins a row, so a change here needs the same
// change there. The fields are numbers, times and weekday names, none of which needs CSV quoting.
constexpr const char* kHeader =
    "date,weekday,state,roster_start,roster_end,clock_out,overtime_minutes";
constexpr const char* kLineEnd = "\r\n";
constexpr std::string_view kRecordPrefix = "Key_Recored_";

// A decimal as the store's keys write it with %d: no sign, no leading zero, nothing else.
// from_chars takes a minus, so "-0" would name the same day as "0".
std::optional<int> keyNumber(std::string_view s) {
    if (s.empty() || s[0] < '0' || s[0] > '9' || (s.size() > 1 && s[0] == '0'))
        return std::nullopt;
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops quietly at the first non-digit, so "12x" yields 12 and only the end check
    // refuses it; a number too large for int shows in ec.
    if (ec != std::errc() || end != s.data() + s.size() || v < 0)
        return std::nullopt;
    return v;
}

// The defaulted comparison goes member by member, so year, month0, day must keep this order for
// dates to sort chronologically.
struct Date {
    int year = 0;
    int month0 = 0;
    int day = 0;
    auto operator<=>(const Date&) const = default;
};

// The date of a record key ("Key_Recored_Y_M_D", month 0-11); nullopt for other keys.
std::optional<Date> recordDate(std::string_view key) {
    if (!key.starts_with(kRecordPrefix))
        return std::nullopt;
    key.remove_prefix(kRecordPrefix.size());
    // "Key_Recored_2024_0_31" is down to "2024_0_31" here: a is 4 and b is 6, which gives 31
    // January 2024. A third underscore would fall into the day part, where keyNumber refuses it.
    const size_t a = key.find('_');
    const size_t b = a == std::string_view::npos ? a : key.find('_', a + 1);
    if (b == std::string_view::npos)
        return std::nullopt;
    const auto y = keyNumber(key.substr(0, a));
    const auto m = keyNumber(key.substr(a + 1, b - a - 1));
    const auto d = keyNumber(key.substr(b + 1));
    if (!y || !m || !d)
        return std::nullopt;
    return Date{*y, *m, *d};
}

chr::year_month_day calendarDate(const Date& d) {
    return {chr::year(d.year), chr::month(static_cast<unsigned>(d.month0 + 1)),
            chr::day(static_cast<unsigned>(d.day))};
}

// Ranges first: the calendar types take only small numbers.
bool isCalendarDate(const Date& d) {
    // No lower bounds for month0 and day are needed: keyNumber gives no negatives, and ok()
    // refuses day 0 as it does 29 February 2023.
    return d.year >= 1 && d.year <= 9999 && d.month0 <= 11 && d.day <= 31 && calendarDate(d).ok();
}

std::string twoDigits(int v) {
    return engine::stringFormat("%02d", v);
}

std::string timeOfDay(int minutes) {
    return twoDigits(minutes / 60) + ":" + twoDigits(minutes % 60);
}
}  // namespace

std::optional<CalendarMonth> parseCalendarMonth(const std::string& text) {
    if (text.size() != 7 || text[4] != '-')
        return std::nullopt;
    const auto digits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string_view s(text);
    if (!digits(s.substr(0, 4)) || !digits(s.substr(5)))
        return std::nullopt;
    const int year = std::stoi(text.substr(0, 4));
    const int month = std::stoi(text.substr(5));
    if (month < 1 || month > 12)
        return std::nullopt;
    return CalendarMonth{year, month};
}

RecordsCsv recordsCsv(const std::vector<Store::Entry>& entries, const ExportRange& range) {
    // Only int values count: a key holding another type is, for the app, a key it does not hold.
    std::map<std::string_view, int> ints;
    for (const Store::Entry& e : entries) {
        if (e.type != Store::Type::Int)
            continue;
        int v = 0;
        std::from_chars(e.value.data(), e.value.data() + e.value.size(), v);
        // The map holds views of the entries' keys, so it must not outlive `entries`. If a key
        // occurs twice, the first one stays.
        ints.emplace(e.key, v);
    }
    const auto lookup = [&](const std::string& key) -> std::optional<int> {
        const auto it = ints.find(key);
        return it == ints.end() ? std::nullopt : std::optional<int>(it->second);
    };

    RecordsCsv out;
    std::vector<std::pair<Date, int>> days;
    for (const auto& [key, state] : ints) {
        const auto date = recordDate(key);
        if (!date || state < app::keys::kRecordClockedIn || state > app::keys::kRecordDayOff)
            continue;
        if (!isCalendarDate(*date)) {
            out.warnings.push_back(std::string(key) + " names no date of the calendar; left out");
            continue;
        }
        const CalendarMonth month{date->year, date->month0 + 1};
        if ((range.from && month < *range.from) || (range.to && month > *range.to))
            continue;
        days.emplace_back(*date, state);
    }
    // The map runs in text order, where month "10" comes before "2", hence the sort. Each date
    // occurs once, since keyNumber accepts a single spelling per number.
    std::sort(days.begin(), days.end());

    static constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    out.text = std::string(kHeader) + kLineEnd;
    for (const auto& [date, state] : days) {
        const std::string isoDate =
            engine::stringFormat("%04d-%02d-%02d", date.year, date.month0 + 1, date.day);
        const chr::weekday weekday{chr::sys_days{calendarDate(date)}};
        const auto timeField = [&](const char* column, const std::string& key) -> std::string {
            const auto v = lookup(key);
            if (!v)
                return {};
            // 1439 is the last valid minute and prints as 23:59; 1440 is warned about, and only
            // this field is left empty, not the row.
            if (*v < 0 || *v >= 24 * 60) {
                out.warnings.push_back(isoDate + ": " + column + " " + std::to_string(*v) +
                                       " is not a time of day; left empty");
                return {};
            }
            return timeOfDay(*v);
        };
        const auto overtime = lookup(app::keys::overtime(date.year, date.month0, date.day));
        out.text +=
            isoDate + "," + kWeekdays[weekday.c_encoding()] + "," + std::to_string(state) + "," +
            timeField("roster_start", app::keys::rosterStart(date.year, date.month0, date.day)) +
            "," + timeField("roster_end", app::keys::rosterEnd(date.year, date.month0, date.day)) +
            "," + timeField("clock_out", app::keys::clockout(date.year, date.month0, date.day)) +
            "," + (overtime ? std::to_string(*overtime) : std::string()) + kLineEnd;
    }
    return out;
}

}  // namespace desktop
