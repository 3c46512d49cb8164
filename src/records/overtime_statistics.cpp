/*
 * Adds up the stored overtime of past months and past years, and turns such a sum and its count
 * into the text of an average.
 */
#include "records/overtime_statistics.h"

#include <algorithm>
#include <climits>

#include "app/store_keys.h"
#include "engine/store.h"
#include "records/calendar.h"
#include "records/record_texts.h"

namespace records {

namespace keys = app::keys;

OvertimeStatistics collectStatistics(const engine::Store& store, int nowYY, int nowMM,
                                     int pastMonth) {
    OvertimeStatistics stats;
    for (int k = 1; k <= pastMonth; ++k) {
        const YearMonth month = monthsBefore(nowYY, nowMM, k);
        const int minutes = store.getInt(keys::overtimeMonth(month.year, month.month0), 0);
        stats.monthSum += minutes;
        // Stored minutes of 600, 0 and 300 give a sum of 900 over 2 months.
        if (minutes != 0)
            ++stats.monthCount;
    }
    for (int k = 1; k <= kStatisticsPastYears; ++k) {
        const int minutes = store.getInt(keys::overtimeYear(nowYY - k), 0);
        stats.yearSum += minutes;
        if (minutes != 0)
            ++stats.yearCount;
    }
    return stats;
}

std::string averageText(long long sum, int count) {
    if (count == 0)
        return kNoFigureText;
    // Whole minutes, cut toward zero: 905 over 2 gives 452, shown as 7:32. The clamp keeps the
    // narrowing to int in range.
    return durationText(static_cast<int>(std::clamp<long long>(sum / count, INT_MIN, INT_MAX)));
}

}  // namespace records
