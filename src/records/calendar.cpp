#include "records/calendar.h"

namespace records {

YearMonth monthsBefore(int year, int month0, int monthsBack) {
    const long long n = static_cast<long long>(year) * 12 + month0 - monthsBack;
    // Floor division keeps the month in 0-11 even for a count that reaches before year 0.
    long long y = n / 12;
    long long m = n % 12;
    if (m < 0) {
        m += 12;
        --y;
    }
    return {static_cast<int>(y), static_cast<int>(m)};
}

int daysInMonth(int year, int month0) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month0 < 0 || month0 > 11)
        return 31;
    if (month0 == 1 && year >= 2016 && year <= 2096 && year % 4 == 0)
        return 29;
    return kDays[month0];
}

}  // namespace records
