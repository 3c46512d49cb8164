#pragma once

#include <string>

#include "app/store_keys.h"

namespace records {

// "%02d:%02d" of a time of day in minutes.
std::string clockText(int minutes);
// "%d:%02d" of a duration in minutes; a negative one keeps its sign in front ("-0:05").
std::string durationText(int minutes);

inline constexpr const char* kDayOffText = "休み";
inline constexpr const char* kNoFigureText = "-----";

// The start, clock-out and overtime cells of one day of the record table.
struct DayTexts {
    std::string start;
    std::string clockout;
    std::string overtime;
    bool operator==(const DayTexts&) const = default;
};

// By record state: clocked in shows the start with the other two pending, clocked out shows all
// three times, a day off says so, and a day without a record stays blank.
DayTexts rosterDayTexts(app::keys::RecordState state, int startTime, int clockout, int overTime);

}  // namespace records
