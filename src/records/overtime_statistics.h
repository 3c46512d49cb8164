#pragma once

#include <string>

namespace engine {
class Store;
}

namespace records {

// Overtime of the months and years before today, for the averages of the statistics tab. Only
// periods with some overtime are counted, so months without any do not lower the average.
struct OvertimeStatistics {
    long long monthSum = 0;
    int monthCount = 0;
    long long yearSum = 0;
    int yearCount = 0;
};

inline constexpr int kStatisticsPastYears = 4;

// The `pastMonth` months before (nowYY, nowMM) and the four years before nowYY; the current month
// and year are left out.
OvertimeStatistics collectStatistics(const engine::Store& store, int nowYY, int nowMM,
                                     int pastMonth);

// The average as "%d:%02d", or "-----" when nothing was counted.
std::string averageText(long long sum, int count);

}  // namespace records
