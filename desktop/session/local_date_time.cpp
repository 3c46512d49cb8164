/*
 * Parses fixed-width dates and times. parseLocalDateTime splits at the first blank and
 * toLocalDateTime checks separators, digits and ranges in turn. No time zone is applied.
 */
#include "session/local_date_time.h"

#include <algorithm>
#include <charconv>

namespace desktop {
namespace {

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// `m` must be 1 to 12, as it indexes the table.
int daysIn(int y, int m) {
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Digits only, of an exact count: "2026-03-05" and "08:30" have fixed fields.
std::optional<int> fixedDigits(std::string_view s) {
    // from_chars alone would accept a minus sign or stop early at a letter.
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

}  // namespace

std::optional<LocalDateTime> toLocalDateTime(std::string_view date, std::string_view time) {
    if (date.size() != 10 || date[4] != '-' || date[7] != '-')
        return std::nullopt;
    if ((time.size() != 5 && time.size() != 8) || time[2] != ':' ||
        (time.size() == 8 && time[5] != ':'))
        return std::nullopt;
    LocalDateTime t;
    const auto y = fixedDigits(date.substr(0, 4)), mo = fixedDigits(date.substr(5, 2)),
               d = fixedDigits(date.substr(8, 2)), h = fixedDigits(time.substr(0, 2)),
               mi = fixedDigits(time.substr(3, 2));
    // Missing seconds count as 0.
    const auto s = time.size() == 8 ? fixedDigits(time.substr(6, 2)) : std::optional<int>(0);
    if (!y || !mo || !d || !h || !mi || !s)
        return std::nullopt;
    // The month is tested before daysIn uses it. "2024-02-29" passes; "2026-02-29" exceeds 28 and
    // is refused.
    if (*y < 1970 || *mo < 1 || *mo > 12 || *d < 1 || *d > daysIn(*y, *mo) || *h > 23 || *mi > 59 ||
        *s > 59)
        return std::nullopt;
    t.year = *y, t.month = *mo, t.day = *d, t.hour = *h, t.minute = *mi, t.second = *s;
    return t;
}

std::optional<LocalDateTime> parseLocalDateTime(std::string_view text) {
    const size_t blank = text.find(' ');
    if (blank == std::string_view::npos)
        return std::nullopt;
    // A second blank stays in the time, whose length or colon then fails.
    return toLocalDateTime(text.substr(0, blank), text.substr(blank + 1));
}

}  // namespace desktop
