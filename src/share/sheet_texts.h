#pragma once

#include <string>

#include "app/store_keys.h"

namespace share {

// The three time columns of one day in the screenshot's month sheet. Any record shows the
// scheduled end; only a clock-out adds its time and the overtime.
struct SheetDayTexts {
    std::string end;
    std::string clockout;
    std::string overtime;
    bool operator==(const SheetDayTexts&) const = default;
};

SheetDayTexts sheetDayTexts(app::keys::RecordState state, int endTime, int clockout, int overTime);

// The posted text: the caller's text, a line break and the app's three hashtags.
std::string tweetMessage(const std::string& text);

}  // namespace share
