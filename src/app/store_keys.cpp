/*
 * Builds the names under which values are stored, one function per family of keys, and holds the
 * point tables used as defaults. A format string is the key itself, so changing one letter or its
 * padding cuts the app off from values already saved under it.
 */
#include "app/store_keys.h"

#include <algorithm>
#include <array>

#include "engine/log.h"

namespace app::keys {

using engine::stringFormat;

// Numbers go in unpadded and the month counts from 0: (2016, 0, 5) gives "Key_Recored_2016_0_5".
std::string record(int year, int month0, int day) {
    return stringFormat("Key_Recored_%d_%d_%d", year, month0, day);
}

std::string rosterStart(int year, int month0, int day) {
    return stringFormat("Key_RosterStart_%d_%d_%d", year, month0, day);
}

std::string rosterEnd(int year, int month0, int day) {
    return stringFormat("Key_RosterEnd_%d_%d_%d", year, month0, day);
}

std::string clockout(int year, int month0, int day) {
    return stringFormat("Key_Clockout_%d_%d_%d", year, month0, day);
}

std::string overtime(int year, int month0, int day) {
    return stringFormat("Key_Overtime_%d_%d_%d", year, month0, day);
}

std::string overtimeMonth(int year, int month0) {
    return stringFormat("Key_Overtime_Month_%d_%d", year, month0);
}

std::string overtimeYear(int year) {
    return stringFormat("Key_Overtime_Year_%d", year);
}

// Padded to at least two digits: 3 gives "Key_Roster_SAVE_DAY_03".
std::string rosterDay(int weekday) {
    return stringFormat("Key_Roster_SAVE_DAY_%02d", weekday);
}

// Numbers months in one unbroken run, so differences work across a year's end: December 2015 is
// 115 * 12 + 11 = 1391 and January 2016 is 116 * 12 + 0 = 1392.
int monthIndex(int year, int month0) {
    return (year - 1900) * 12 + month0;
}

// A base month later than the current one, as after the clock is set back, counts as 0 and not as
// a negative span.
int monthsPast(int currentMonthIndex, int baseMonthIndex) {
    return std::max(0, currentMonthIndex - baseMonthIndex);
}

std::string itemChara(int look) {
    return stringFormat("Key_Item_Chara_%02d", look);
}

std::string itemWeather(int item) {
    return stringFormat("Key_Item_Weather_%02d", item);
}

std::string rareFlag(int year, int month0, int day) {
    return stringFormat("Key_Rare_Flag_%d_%d_%d", year, month0, day);
}

std::string rareChara(int year, int month0, int day) {
    return stringFormat("Key_Rare_Chara_%d_%d_%d", year, month0, day);
}

std::string rareWeather(int year, int month0, int day) {
    return stringFormat("Key_Rare_Weather_%d_%d_%d", year, month0, day);
}

std::string scene(int look, int weatherKind, int charaState) {
    return stringFormat("Key_Scene_%02d_%02d_%02d", look, weatherKind, charaState);
}

std::string pointAddTalk(int look) {
    return stringFormat("Key_point_add_talk_%02d", look);
}

std::string pointRangeTwitter(int n) {
    return stringFormat("Key_point_range_twitter_%02d", n);
}

std::string pointAddClockout(int band) {
    return stringFormat("Key_point_add_clockout_%02d", band);
}

namespace defaults {
namespace {
// N comes from the table passed in, so the range check follows a table that grows or shrinks.
// Positions count from 1, and one outside the table gives 0.
template <size_t N>
int pick(const std::array<int, N>& table, int oneBased) {
    if (oneBased < 1 || oneBased > static_cast<int>(N))
        return 0;
    return table[static_cast<size_t>(oneBased - 1)];
}
}  // namespace

// Look 2 gives 35; looks 0 and 7 fall outside the six entries and give 0.
int pointAddTalk(int look) {
    return pick(std::array{20, 35, 60, 80, 100, 0}, look);
}

int pointRangeTwitter(int n) {
    return pick(std::array{100, 10, 10}, n);
}

int pointAddClockout(int band) {
    return pick(std::array{30, 20, 10, 0}, band);
}
}  // namespace defaults

}  // namespace app::keys
