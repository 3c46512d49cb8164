#pragma once

#include <optional>
#include <string_view>

namespace desktop {

// A local wall-clock time as a script writes it after `now` and `--now` takes it; month 1-12.
struct LocalDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The date "YYYY-MM-DD" and the time "HH:MM[:SS]" (a date from 1970 on that exists in the
// calendar); nullopt otherwise.
std::optional<LocalDateTime> toLocalDateTime(std::string_view date, std::string_view time);
// The same, as one text with a blank between the date and the time.
std::optional<LocalDateTime> parseLocalDateTime(std::string_view text);

}  // namespace desktop
