// The comparison tables (time.json, wage.json), both shapes from one input.
#include "fuzz/fuzz_input.h"
#include "records/comparison_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string text = fuzz::text(data, size);
    const auto times = records::parseTimeTable(text);
    const auto wages = records::parseWageTable(text);
    // Malformed input may yield fewer rows, but a row that is kept must hold at least 1; the trap
    // turns a breach into a crash the fuzzer reports.
    for (const auto& row : times.rows)
        if (row.time < 1)
            __builtin_trap();
    for (const auto& row : wages.rows)
        if (row.wage < 1)
            __builtin_trap();
    return 0;
}
