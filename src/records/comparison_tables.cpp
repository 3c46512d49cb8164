/*
 * Loads the two comparison tables from packaged JSON and turns an amount of overtime into a
 * sentence, either as money earned or as how often an everyday thing fits into it. Both files pass
 * through the same reader and row parser, which keep the good rows and gather the problems into
 * one log line. comparisonSentence then works on the vectors its caller hands in, and copes with
 * short or empty ones. The only state shared between calls is the engine's random generator.
 */
#include "records/comparison_tables.h"

#include <picojson.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "engine/files.h"
#include "engine/json_read.h"
#include "engine/log.h"
#include "engine/random.h"

namespace records {
namespace {

constexpr const char* kNoOvertime = "%sの残業時間はありませんでした。\n twitterで自慢しましょう。";
constexpr const char* kWageSentence =
    "%sの残業時間は %d時間%d分 です。\n\n「%s」の最低賃金（%d円）に\n換算すると %s円 "
    "稼げたでしょう";
constexpr const char* kTimeSentence = "%sの残業時間は %d時間%d分 です。\n\n%s";
constexpr const char* kNoComparison =
    "%sの残業時間は %d時間%d分 です。\n\n換算に使えるデータがないため\n比較できませんでした。";

// The neutral row both files are parsed into, before parseTimeTable and parseWageTable give it
// their own type.
struct RawRow {
    std::string text;
    int number = 0;
};

// Both files share one shape: {"<member>": [[text, number], ...]}. Entries past `wanted` are not
// looked at; numbers are truncated toward zero and must be at least 1.
TableLoad<RawRow> parseRows(const std::string& json, const char* member, size_t wanted) {
    TableLoad<RawRow> load;
    picojson::value root;
    const std::string error = engine::parseJson(json, root);
    if (!error.empty()) {
        // The parser's message can span lines; only its first is kept so that the problem stays
        // one log line. Without a line break, find gives npos and substr takes the whole text.
        load.problem = "not valid JSON (" + error.substr(0, error.find('\n')) + ")";
        return load;
    }
    if (!root.is<picojson::object>() || !root.contains(member) ||
        !root.get(member).is<picojson::array>()) {
        load.problem = engine::stringFormat("no array \"%s\"", member);
        return load;
    }
    const auto& entries = root.get(member).get<picojson::array>();
    std::string skipped;
    const size_t n = std::min(entries.size(), wanted);
    for (size_t i = 0; i < n; ++i) {
        const picojson::value& entry = entries[i];
        // Elements after the second are ignored, so ["a", 5, "x"] is still a good entry.
        bool ok = entry.is<picojson::array>() && entry.get<picojson::array>().size() >= 2;
        if (ok) {
            const auto& pair = entry.get<picojson::array>();
            ok = pair[0].is<std::string>() && pair[1].is<double>();
            if (ok) {
                // 1.9 becomes 1, and 0.9 becomes 0 and is refused. The range is checked while the
                // value is still a double, because casting one that does not fit an int is
                // undefined. The lower bound also protects comparisonSentence, which divides by a
                // row's minutes.
                const double number = std::trunc(pair[1].get<double>());
                ok = number >= 1 && number <= INT_MAX;
                if (ok)
                    load.rows.push_back({pair[0].get<std::string>(), static_cast<int>(number)});
            }
        }
        // Positions are counted from 1: bad second and fifth entries are listed as "2, 5".
        if (!ok)
            skipped += (skipped.empty() ? "" : ", ") + std::to_string(i + 1);
    }
    if (!skipped.empty())
        load.problem = "entries " + skipped + " are not [text, number >= 1] and were skipped";
    // A short table is reported even if no entry was bad. With 29 wanted, 28 present and one of
    // them bad, the problem names the entry and then adds "27 usable rows of 29".
    if (load.rows.size() < wanted) {
        if (!load.problem.empty())
            load.problem += "; ";
        load.problem += engine::stringFormat("%zu usable rows of %zu", load.rows.size(), wanted);
    }
    return load;
}

// Failure is told through `problem`, not through the returned text, since a file that is there but
// empty gives an empty string as well.
std::string readPackaged(const std::string& file, std::string& problem) {
    const std::string path = engine::Files::shared().fullPath(file);
    if (path.empty()) {
        problem = "not found";
        return {};
    }
    auto text = engine::Files::shared().readText(path);
    if (!text) {
        problem = "unreadable";
        return {};
    }
    return std::move(*text);
}

// `parse` runs only if the file could be read, so a missing file is logged as such and not as bad
// JSON. Rows that did parse are returned even when a problem was logged.
template <typename Row, typename Parse>
std::vector<Row> loadTable(const std::string& file, Parse parse) {
    std::string problem;
    const std::string text = readPackaged(file, problem);
    TableLoad<Row> load;
    if (problem.empty())
        load = parse(text);
    else
        load.problem = problem;
    if (!load.problem.empty())
        engine::log("RosterScene:initWithParam %s: %s", file.c_str(), load.problem.c_str());
    return std::move(load.rows);
}

}  // namespace

TableLoad<TimeConfig> parseTimeTable(const std::string& json) {
    TableLoad<RawRow> raw = parseRows(json, "time", kTimeRows);
    TableLoad<TimeConfig> load;
    load.problem = std::move(raw.problem);
    for (auto& row : raw.rows) load.rows.push_back({std::move(row.text), row.number});
    return load;
}

TableLoad<WageConfig> parseWageTable(const std::string& json) {
    TableLoad<RawRow> raw = parseRows(json, "wage", kWageRows);
    TableLoad<WageConfig> load;
    load.problem = std::move(raw.problem);
    for (auto& row : raw.rows) load.rows.push_back({std::move(row.text), row.number});
    return load;
}

std::vector<TimeConfig> loadTimeTable(const std::string& file) {
    return loadTable<TimeConfig>(file, parseTimeTable);
}

std::vector<WageConfig> loadWageTable(const std::string& file) {
    return loadTable<WageConfig>(file, parseWageTable);
}

std::string formatNumber(long long value) {
    // Work on the magnitude as unsigned so the most negative value needs no special case.
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    std::string grouped;
    // The leading group takes one to three digits, never none, so no comma can come first. For
    // 1234567 it is "1", followed by ",234" and ",567"; with six digits it is three long.
    const size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    grouped.append(digits, 0, first);
    for (size_t i = first; i < digits.size(); i += 3) {
        grouped += ',';
        grouped.append(digits, i, 3);
    }
    return value < 0 ? "-" + grouped : grouped;
}

std::string stringReplace(const std::string& source, const std::string& pattern,
                          const std::string& replacement) {
    if (pattern.empty())
        return source;
    std::string out;
    size_t from = 0;
    for (size_t at = source.find(pattern); at != std::string::npos;
         at = source.find(pattern, from)) {
        out.append(source, from, at - from);
        out += replacement;
        // Continues behind the match in the source, not in the output. Replacing "a" with "aa" in
        // "aba" therefore gives "aabaa" and ends.
        from = at + pattern.size();
    }
    out.append(source, from, std::string::npos);
    return out;
}

std::string comparisonSentence(const std::string& subject, int amount,
                               const std::vector<TimeConfig>& times,
                               const std::vector<WageConfig>& wages) {
    auto& random = engine::Random::shared();
    // Drawn before the amount is looked at, so every call takes at least one value from the
    // generator, even when the result is not used.
    int type = static_cast<int>(random.next() % 2);
    if (amount <= 0)
        return engine::stringFormat(kNoOvertime, subject.c_str());
    const int hours = amount / 60;
    const int minutes = amount % 60;
    const auto noComparison = [&](const char* why) {
        engine::log("RosterScene:stringConverted %s (%d minutes)", why, amount);
        return engine::stringFormat(kNoComparison, subject.c_str(), hours, minutes);
    };
    if (amount <= kTimeOnlyLimit)
        type = 0;

    if (type == 1) {
        if (wages.empty())
            return noComparison("no wage rows to compare with");
        const WageConfig& row = wages[random.next() % wages.size()];
        // Only full hours count as money: 150 minutes at a wage of 900 give 2 * 900, shown as
        // 1,800. The product is widened because the hours alone can reach about 35 million, too
        // many to multiply by a wage in an int.
        const long long money = static_cast<long long>(hours) * row.wage;
        return engine::stringFormat(kWageSentence, subject.c_str(), hours, minutes,
                                    row.prefecture.c_str(), row.wage, formatNumber(money).c_str());
    }

    // At 29 minutes the first five rows take part, at 30 all of them. The rows are those left
    // after parsing, so a skipped entry moves later ones up, and the minimum keeps the draw inside
    // a shorter table.
    const size_t limit = amount > kShortAmountLimit ? kTimeRows : kShortTimeRows;
    const size_t eligible = std::min(limit, times.size());
    // The draw below ends only on a row that fits at least once; make sure there is one.
    const bool anyFits = std::any_of(times.begin(), times.begin() + eligible,
                                     [&](const TimeConfig& row) { return row.time <= amount; });
    if (!anyFits)
        return noComparison("no time row fits");
    const TimeConfig* row = nullptr;
    int count = 0;
    // A row longer than the amount gives 0 and is drawn again. For 130 minutes, a row of 200 is
    // rejected and one of 40 gives 3. The division relies on rows of at least one minute, as
    // parseRows ensures.
    while (count < 1) {
        row = &times[random.next() % eligible];
        count = amount / row->time;
    }
    return engine::stringFormat(kTimeSentence, subject.c_str(), hours, minutes,
                                stringReplace(row->sentence, "@", std::to_string(count)).c_str());
}

}  // namespace records
