/*
 * Gathers one month's time-card values from the store into a MonthRecords and adds up the
 * overtime. The saved roster end is worked out first, since it stands in for start and end times
 * that were never stored. Nothing is written or cached, so each call reflects the store as it is
 * then.
 */
#include "records/month_records.h"

#include <algorithm>
#include <climits>

#include "app/store_keys.h"
#include "engine/store.h"

namespace records {

namespace keys = app::keys;

int savedRosterEndMinutes() {
    const auto& store = engine::Store::shared();
    // Widened before multiplying: a damaged hour of 100000000 makes 6000000000 minutes, which the
    // clamp turns into INT_MAX.
    const long long minutes = static_cast<long long>(store.getInt(keys::kRosterEndHour, 0)) * 60 +
                              store.getInt(keys::kRosterEndMinute, 0);
    return static_cast<int>(std::clamp<long long>(minutes, INT_MIN, INT_MAX));
}

MonthRecords readMonthRecords(int year, int month0) {
    const auto& store = engine::Store::shared();
    const int savedEnd = savedRosterEndMinutes();
    MonthRecords month;
    long long sum = 0;
    month.year = year;
    month.month0 = month0;
    for (int d = 1; d <= kKeyDaysPerMonth; ++d) {
        // Store keys count days from 1, the arrays from 0.
        const int i = d - 1;
        month.recordFlag[i] = store.getInt(keys::record(year, month0, d), 0);
        month.startTime[i] = store.getInt(keys::rosterStart(year, month0, d), savedEnd);
        month.endTime[i] = store.getInt(keys::rosterEnd(year, month0, d), savedEnd);
        month.clockout[i] = store.getInt(keys::clockout(year, month0, d), 0);
        month.overTime[i] = store.getInt(keys::overtime(year, month0, d), 0);
        sum += month.overTime[i];
    }
    // Damaged values must not wrap the sum around.
    month.overtimeSum = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
    return month;
}

}  // namespace records
