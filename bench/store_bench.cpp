// The store's flush against a whole-file store that rewrites one XML file per save with the
// same durability (write, fsync, rename, fsync the directory), for stores of 300 to 30,000 keys
// (30,000 is about a decade of daily records). Also the cost of opening and of a cached read.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/store.h"
#include "engine/testing.h"

namespace {
namespace fs = std::filesystem;

// Keys shaped like the app's daily records: five per day.
std::string recordKey(int i) {
    static const char* kinds[] = {"Recored", "RosterStart", "RosterEnd", "Clockout", "Overtime"};
    // Five consecutive indexes share a day, and every month counts 31 days, so a year is 12 * 31 =
    // 372 days and no two indexes give the same key. Index 1863 is day 372, kind 3:
    // Key_Clockout_2016_0_1, with months from 0 and days from 1.
    const int day = i / 5;
    return engine::stringFormat("Key_%s_%d_%d_%d", kinds[i % 5], 2015 + day / 372, day / 31 % 12,
                                day % 31 + 1);
}

// Values stay within 0 to 1439, and one flush covers the whole fill.
void fillStore(engine::Store& store, int keys) {
    for (int i = 0; i < keys; ++i) store.setInt(recordKey(i), i % 1440);
    store.flush();
}

void BM_StoreFlushFiveChangedKeys(benchmark::State& state) {
    engine::Log::shared().setEcho(false);
    const int keys = static_cast<int>(state.range(0));
    // Declared before the store, so the store is destroyed first, while its directory object still
    // exists.
    engine::testing::TempDirectory dir("pomuta-store-bench");
    engine::Store store;
    if (!store.openFile(dir.path()).ok)
        return state.SkipWithError("cannot open store");
    fillStore(store, keys);
    int round = 0;
    for (auto _ : state) {
        // Each round rewrites the five records of one day and wraps at the end: with 300 keys,
        // round 60 is back at key 0. The value is the round number, so a revisited key gets a
        // different value from its last visit.
        for (int k = 0; k < 5; ++k) store.setInt(recordKey((round * 5 + k) % keys), round);
        store.flush();
        ++round;
    }
    // The loop looks at no result from flush(); writes still pending here show that the last one
    // did not get through.
    if (store.hasPendingWrites())
        state.SkipWithError("flush failed");
}
BENCHMARK(BM_StoreFlushFiveChangedKeys)
    ->Arg(300)
    ->Arg(3000)
    ->Arg(30000)
    ->Unit(benchmark::kMicrosecond);

// One pass over the bytes, so the ampersand of an escape just written is not escaped again;
// multi-byte UTF-8 characters pass through unchanged, as none of their bytes equals an ASCII
// character.
std::string xmlEscaped(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// What a whole-file store does on every save: the whole map as one XML document, written to a
// temporary file, synced, renamed over the old one, and the directory synced.
bool saveWholeXml(const std::map<std::string, engine::Store::Value>& values, const fs::path& file) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<store>\n";
    for (const auto& [key, value] : values) {
        // The variant's index is used as the type, so the alternatives of Value must stay in the
        // same order as the enumerators of Type.
        const auto type = engine::Store::Type(value.index());
        xml += "  <entry key=\"" + xmlEscaped(key) + "\" type=\"" + engine::Store::typeName(type) +
               "\">" + xmlEscaped(engine::Store::valueText(value)) + "</entry>\n";
    }
    xml += "</store>\n";
    // The temporary file sits beside the target because rename() cannot cross file systems.
    const fs::path tmp = file.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as a failure and is not retried.
    bool ok = ::write(fd, xml.data(), xml.size()) == static_cast<ssize_t>(xml.size());
    // The call stands left of && so that it runs even after a failed write; close() below does
    // likewise, so the descriptor is not leaked.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // Here the order is reversed: after any failure the rename is skipped and the old file stays
    // as it was.
    ok = ok && ::rename(tmp.c_str(), file.c_str()) == 0;
    // The rename itself survives a power cut only once the directory entry is synced.
    const int dirFd = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd < 0)
        return false;
    ok = ::fsync(dirFd) == 0 && ok;
    ::close(dirFd);
    return ok;
}

void BM_WholeXmlFileSaveAfterFiveChangedKeys(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    engine::testing::TempDirectory dir("pomuta-store-bench");
    const fs::path file = fs::path(dir.path()) / "store.xml";
    std::map<std::string, engine::Store::Value> values;
    for (int i = 0; i < keys; ++i) values[recordKey(i)] = engine::Store::Value(int32_t(i % 1440));
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k < 5; ++k)
            values[recordKey((round * 5 + k) % keys)] = engine::Store::Value(int32_t(round));
        // Building the text of the whole map is timed along with the disk work, so the cost grows
        // with the number of keys although only five changed.
        if (!saveWholeXml(values, file))
            return state.SkipWithError("save failed");
        ++round;
    }
}
BENCHMARK(BM_WholeXmlFileSaveAfterFiveChangedKeys)
    ->Arg(300)
    ->Arg(3000)
    ->Arg(30000)
    ->Unit(benchmark::kMicrosecond);

// Start-up cost: the integrity check and loading every key into the cache.
void BM_StoreOpen(benchmark::State& state) {
    engine::testing::TempDirectory dir("pomuta-store-bench");
    {
        // The inner scope destroys the store that wrote the file before the measured one opens it.
        engine::Store store;
        if (!store.openFile(dir.path()).ok)
            return state.SkipWithError("cannot open store");
        fillStore(store, static_cast<int>(state.range(0)));
    }
    engine::Store store;
    for (auto _ : state) {
        // The same object is opened again each time, so from the second iteration on, whatever
        // openFile() does about the store already open is timed too.
        if (!store.openFile(dir.path()).ok)
            return state.SkipWithError("open failed");
    }
}
BENCHMARK(BM_StoreOpen)->Arg(300)->Arg(30000)->Unit(benchmark::kMicrosecond);

void BM_StoreCachedRead(benchmark::State& state) {
    constexpr int kKeys = 30000;
    engine::testing::TempDirectory dir("pomuta-store-bench");
    engine::Store store;
    if (!store.openFile(dir.path()).ok)
        return state.SkipWithError("cannot open store");
    fillStore(store, kKeys);
    std::vector<std::string> keys;
    // The keys are formatted ahead, so the loop times only the lookup. The step is 30000 / 64 =
    // 468, which gives 65 keys spread over the whole store.
    for (int i = 0; i < kKeys; i += kKeys / 64) keys.push_back(recordKey(i));
    size_t next = 0;
    for (auto _ : state) {
        // Stored values are never negative, so -1 could only mean a missing key.
        benchmark::DoNotOptimize(store.getInt(keys[next], -1));
        next = (next + 1) % keys.size();
    }
}
BENCHMARK(BM_StoreCachedRead);

}  // namespace
