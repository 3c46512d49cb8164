/*
 * Writes one work day's values to the key-value store under keys built from the card's date, then
 * flushes once per action.
 */
#include "app/time_card.h"

#include <string>

#include "app/store_keys.h"
#include "engine/saturating.h"

namespace app {

void TimeCard::clockIn(int rosterStart, int rosterEnd) const {
    store_.setInt(keys::record(year_, month0_, day_), keys::kRecordClockedIn);
    store_.setInt(keys::rosterStart(year_, month0_, day_), rosterStart);
    store_.setInt(keys::rosterEnd(year_, month0_, day_), rosterEnd);
    store_.flush();
}

void TimeCard::dayOff() const {
    store_.setInt(keys::record(year_, month0_, day_), keys::kRecordDayOff);
    store_.flush();
}

void TimeCard::clockOut(int rosterEnd, int clockoutMinutes, int overtimeMinutes) const {
    store_.setInt(keys::record(year_, month0_, day_), keys::kRecordClockedOut);
    store_.setInt(keys::rosterEnd(year_, month0_, day_), rosterEnd);
    store_.setInt(keys::clockout(year_, month0_, day_), clockoutMinutes);
    store_.setInt(keys::overtime(year_, month0_, day_), overtimeMinutes);
    // Each sum is read, increased and written back, a missing one counting as 0. A second call for
    // the same day adds again: 30 minutes on a month sum of 100 give 130, then 160.
    for (const std::string& sum : {keys::overtimeMonth(year_, month0_), keys::overtimeYear(year_),
                                   std::string(keys::kOvertimeTotal)})
        store_.setInt(sum, engine::saturatingAdd(store_.getInt(sum, 0), overtimeMinutes));
    store_.flush();
}

}  // namespace app
