// The store's rows as `pomuta export` reads them: whatever another program or a damaged disk
// left in the kv table of a sound store file is read back through Store::readFile and turned into
// the time card's CSV.
//
// One row a line, three fields split at the first two tabs: the key, the type name and the value.
// The value is stored as SQLite's integer for "i:DIGITS", its real for "r:NUMBER", a blob for
// "b:BYTES", NULL for "null", and as text otherwise, so every type name meets every storage class.
// A line "from YYYY-MM" or "to YYYY-MM" bounds the export as its options do.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/store.h"
#include "fuzz/fuzz_input.h"
#include "subcommands/records_export.h"

namespace {
namespace fs = std::filesystem;

// A sound store file in a private folder for the whole run, with a connection that rewrites its
// rows for every input.
struct StoreFile {
    std::string path;
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;

    StoreFile() {
        const fs::path base =
            fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        // mkdtemp replaces the six trailing X's with a name of its own.
        std::string dir = (base / ("pomuta-fuzz-store-" + std::string(6, 'X'))).string();
        if (!mkdtemp(dir.data()))
            std::abort();
        {
            // The app makes the file, so its layout is the one export checks.
            engine::Store store;
            if (!store.openFile(dir).ok)
                std::abort();
            store.setInt("Key_Recored_2026_0_5", 1);
            store.flush();
        }
        path = (fs::path(dir) / engine::Store::kFileName).string();
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db,
                               "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)",
                               -1, &insert, nullptr) != SQLITE_OK)
            std::abort();
    }

    ~StoreFile() {
        sqlite3_finalize(insert);
        sqlite3_close_v2(db);
        std::error_code ec;
        fs::remove_all(fs::path(path).parent_path(), ec);
    }

    static StoreFile& shared() {
        static StoreFile file;
        return file;
    }

    void exec(const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
    }

    void add(std::string_view key, std::string_view type, std::string_view value) {
        sqlite3_reset(insert);
        sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, type.data(), static_cast<int>(type.size()), SQLITE_TRANSIENT);
        const std::string number(value.substr(value.size() >= 2 ? 2 : value.size()));
        if (value.starts_with("i:"))
            sqlite3_bind_int64(insert, 3, std::strtoll(number.c_str(), nullptr, 10));
        else if (value.starts_with("r:"))
            sqlite3_bind_double(insert, 3, std::strtod(number.c_str(), nullptr));
        else if (value.starts_with("b:"))
            sqlite3_bind_blob(insert, 3, number.data(), static_cast<int>(number.size()),
                              SQLITE_TRANSIENT);
        else if (value == "null")
            sqlite3_bind_null(insert, 3);
        else
            sqlite3_bind_text(insert, 3, value.data(), static_cast<int>(value.size()),
                              SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE)
            std::abort();
    }
};

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// An empty field or a time of day "HH:MM".
bool timeField(std::string_view f) {
    if (f.empty())
        return true;
    return f.size() == 5 && digit(f[0]) && digit(f[1]) && f[2] == ':' && digit(f[3]) &&
           digit(f[4]) && (f[0] - '0') * 10 + (f[1] - '0') < 24 && f[3] < '6';
}

std::vector<std::string_view> split(std::string_view s, char by) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t end = s.find(by, start);
        parts.push_back(s.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    StoreFile& file = StoreFile::shared();
    const std::string input = fuzz::text(data, size);

    desktop::ExportRange range;
    file.exec("BEGIN");
    file.exec("DELETE FROM kv");
    size_t rows = 0;
    for (const std::string_view line : split(input, '\n')) {
        if (line.starts_with("from ") || line.starts_with("to ")) {
            const bool from = line[0] == 'f';
            const auto month = desktop::parseCalendarMonth(std::string(line.substr(from ? 5 : 3)));
            if (month && (month->month < 1 || month->month > 12))
                __builtin_trap();
            (from ? range.from : range.to) = month;
            continue;
        }
        const size_t a = line.find('\t');
        const size_t b = a == std::string_view::npos ? a : line.find('\t', a + 1);
        if (b == std::string_view::npos || ++rows > 4096)
            continue;
        file.add(line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1));
    }
    file.exec("COMMIT");

    const auto read = engine::Store::readFile(file.path);
    if (std::holds_alternative<std::string>(read))
        __builtin_trap();  // the file is sound whatever its rows hold
    const auto& entries = std::get<std::vector<engine::Store::Entry>>(read);
    if (entries.size() > rows)
        __builtin_trap();
    const desktop::RecordsCsv csv = desktop::recordsCsv(entries, range);

    // A header, then rows of seven fields in strictly rising date order within the range, each
    // line ended by CRLF; whatever the rows held, nothing else reaches the file.
    const std::string_view text = csv.text;
    if (!text.starts_with("date,weekday,state,") || !text.ends_with("\r\n"))
        __builtin_trap();
    std::string previous;
    bool header = true;
    for (const std::string_view line : split(text.substr(0, text.size() - 1), '\n')) {
        if (!line.ends_with('\r'))
            __builtin_trap();
        const auto f = split(line.substr(0, line.size() - 1), ',');
        if (f.size() != 7)
            __builtin_trap();
        if (header) {
            header = false;
            continue;
        }
        const std::string_view date = f[0];
        if (date.size() != 10 || date[4] != '-' || date[7] != '-' || std::string(date) <= previous)
            __builtin_trap();
        previous = std::string(date);
        const std::string month(date.substr(0, 7));
        const auto m = desktop::parseCalendarMonth(month);
        if (!m || (range.from && *m < *range.from) || (range.to && *m > *range.to))
            __builtin_trap();
        if (f[1].size() != 3 || f[2].size() != 1 || f[2][0] < '1' || f[2][0] > '3')
            __builtin_trap();
        if (!timeField(f[3]) || !timeField(f[4]) || !timeField(f[5]))
            __builtin_trap();
        for (const char c : f[6])
            if (!digit(c) && c != '-')
                __builtin_trap();
    }
    for (const std::string& warning : csv.warnings)
        if (warning.empty() || warning.find('\n') != std::string::npos)
            __builtin_trap();
    return 0;
}
