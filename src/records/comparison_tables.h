#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace records {

// One row of "time.json": an everyday thing; every "@" in the sentence stands for how many
// times it fits into the overtime.
struct TimeConfig {
    std::string sentence;
    int time = 0;  // minutes one unit takes, at least 1
};

// One row of "wage.json": a prefecture's minimum hourly wage in yen.
struct WageConfig {
    std::string prefecture;
    int wage = 0;
};

inline constexpr const char* kTimeTableFile = "time.json";
inline constexpr const char* kWageTableFile = "wage.json";
// Rows read from each file; more are ignored.
inline constexpr size_t kTimeRows = 29;
inline constexpr size_t kWageRows = 47;
// Amounts up to this many minutes draw only among the first kShortTimeRows rows.
inline constexpr int kShortAmountLimit = 29;
inline constexpr size_t kShortTimeRows = 5;
// Amounts up to this many minutes are always compared with time, never with money.
inline constexpr int kTimeOnlyLimit = 119;

// What parsing one file gave: its usable rows in file order, and what was wrong with it (empty
// when nothing was). A file that is not JSON or lacks its array gives no rows; an entry that is
// not [text, number of at least 1] is skipped.
template <typename Row>
struct TableLoad {
    std::vector<Row> rows;
    std::string problem;
};

TableLoad<TimeConfig> parseTimeTable(const std::string& json);
TableLoad<WageConfig> parseWageTable(const std::string& json);

// Reads a packaged file through the engine's file utilities and parses it; a missing file gives
// no rows. A problem is logged as one line naming the file.
std::vector<TimeConfig> loadTimeTable(const std::string& file = kTimeTableFile);
std::vector<WageConfig> loadWageTable(const std::string& file = kWageTableFile);

// The decimal digits grouped by three with ",", and "-" in front of a negative value.
std::string formatNumber(long long value);

// `source` with every occurrence of `pattern` replaced, left to right; an inserted replacement is
// never searched again. An empty pattern leaves the source as it is.
std::string stringReplace(const std::string& source, const std::string& pattern,
                          const std::string& replacement);

// The what-if sentence for `amount` minutes of overtime of `subject` (今日, 今月, 2016年12月...).
// Draws from engine::Random: first the kind of comparison (0 time, 1 money), then rows. No
// overtime (or a negative amount) draws no row. When no row can serve, the sentence says that no
// comparison is available and one line is logged; the draw never runs without end.
std::string comparisonSentence(const std::string& subject, int amount,
                               const std::vector<TimeConfig>& times,
                               const std::vector<WageConfig>& wages);

}  // namespace records
