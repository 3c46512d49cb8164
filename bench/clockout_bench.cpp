// The confirmed clock-out, from the tap on yes to the result dialog built, on a store holding a
// decade of daily records: with the store in a file (its two durable flushes included) and in
// memory (the work besides them). The result dialog's reachability check runs against a port
// that refuses at once; its cost alone is measured too, to be taken out of the figures.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/network_check.h"
#include "app/settings.h"
#include "app/store_keys.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/testing.h"
#include "mypage/my_page_scene.h"

namespace {
namespace fs = std::filesystem;
namespace keys = app::keys;

// Ten years of clocked-out days before 2026, with their sums.
void fillDecade(engine::Store& store) {
    for (int year = 2016; year < 2026; ++year)
        for (int month = 0; month < 12; ++month) {
            for (int day = 1; day <= 28; ++day) {
                store.setInt(keys::record(year, month, day), keys::kRecordClockedOut);
                store.setInt(keys::rosterStart(year, month, day), 540);
                store.setInt(keys::rosterEnd(year, month, day), 1080);
                store.setInt(keys::clockout(year, month, day), 1140);
                store.setInt(keys::overtime(year, month, day), 60);
            }
            store.setInt(keys::overtimeMonth(year, month), 28 * 60);
        }
    store.flush();
}

void prepare(engine::Store& store) {
    store.setBool(keys::kInitAppFlag, false);
    store.setBool(keys::kInitStartUpFlag, false);
    store.setInt(keys::kRosterStartHour, 9);
    store.setInt(keys::kRosterStartMinute, 0);
    store.setInt(keys::kRosterEndHour, 18);
    store.setInt(keys::kRosterEndMinute, 0);
    fillDecade(store);
}

void runClockouts(benchmark::State& state, bool inFile) {
    engine::testing::Harness h("2026-03-05 18:45");
    engine::Log::shared().setEcho(false);
    app::Settings::shared().set("contentServer", "http://127.0.0.1:9");
    engine::testing::TempDirectory dir("pomuta-clockout-bench");
    auto& store = engine::Store::shared();
    if (inFile && !store.openFile(dir.path()).ok)
        return state.SkipWithError("cannot open store");
    prepare(store);
    for (auto _ : state) {
        state.PauseTiming();
        store.setInt(keys::record(2026, 2, 5), keys::kRecordClockedIn);
        store.flush();
        engine::Director::shared().replaceScene(mypage::MyPageScene::createScene());
        h.frame();
        auto* page = dynamic_cast<mypage::MyPageScene*>(h.mainLayer());
        page->buttonClockoutCallback(nullptr);
        engine::Log::shared().clear();
        state.ResumeTiming();
        page->buttonClockoutYesCallback(nullptr);
    }
    store.openInMemory();
    app::Settings::shared().set("contentServer", app::Settings::kEmbedded);
}

void BM_ConfirmedClockoutFileStore(benchmark::State& state) {
    runClockouts(state, true);
}
BENCHMARK(BM_ConfirmedClockoutFileStore)->Unit(benchmark::kMillisecond);

void BM_ConfirmedClockoutMemoryStore(benchmark::State& state) {
    runClockouts(state, false);
}
BENCHMARK(BM_ConfirmedClockoutMemoryStore)->Unit(benchmark::kMillisecond);

void BM_RefusedReachabilityCheck(benchmark::State& state) {
    engine::testing::Harness h;
    engine::Log::shared().setEcho(false);
    app::Settings::shared().set("contentServer", "http://127.0.0.1:9");
    for (auto _ : state) benchmark::DoNotOptimize(app::checkNetwork(false, ""));
    app::Settings::shared().set("contentServer", app::Settings::kEmbedded);
}
BENCHMARK(BM_RefusedReachabilityCheck)->Unit(benchmark::kMillisecond);

}  // namespace
