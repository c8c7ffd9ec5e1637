// Costs of the local store: a large history written and read, and activity logging.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "records/activity_log.hpp"
#include "records/chain_health.hpp"
#include "records/document_file.hpp"

namespace {

using namespace zolm::records;
namespace fs = std::filesystem;

struct BenchFolder {
    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "zolm-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~BenchFolder() { fs::remove_all(path); }
    fs::path path;
};

HistorySnapshot big_history(int chains = 500) {
    HistorySnapshot history;
    for (int chain = 0; chain < chains; ++chain) {
        auto& points = history.chains["wf-order-intake-" + std::to_string(chain)];
        for (int i = 0; i < 30; ++i) {
            points.push_back({1'765'000'000u + static_cast<std::uint64_t>(i) * 300, 97.5 - i * 0.1,
                              i % 3, static_cast<std::uint64_t>(i % 2),
                              static_cast<std::uint64_t>(i % 4)});
        }
    }
    return history;
}

void BM_HistorySave(benchmark::State& state) {
    BenchFolder folder;
    const auto history = big_history();
    for (auto _ : state)
        save_document(folder.path / "history.json", history, JsonStyle::Pretty);
    state.counters["bytes"] = static_cast<double>(fs::file_size(folder.path / "history.json"));
}
BENCHMARK(BM_HistorySave)->Unit(benchmark::kMillisecond);

void BM_HistoryLoad(benchmark::State& state) {
    BenchFolder folder;
    save_document(folder.path / "history.json", big_history(), JsonStyle::Pretty);
    for (auto _ : state) {
        auto history = load_document<HistorySnapshot>(folder.path / "history.json");
        benchmark::DoNotOptimize(history);
    }
}
BENCHMARK(BM_HistoryLoad)->Unit(benchmark::kMillisecond);

// One append to a 500 × 30 history: the cached snapshot, the append and the whole file written.
void BM_HistoryAppend(benchmark::State& state) {
    BenchFolder folder;
    save_document(folder.path / "history.json", big_history(), JsonStyle::Pretty);
    const HealthPoint point{1'766'000'000, 99.0, 0, 0, 0};
    for (auto _ : state)
        append_history_point(folder.path.string(), "wf-order-intake-7", point);
}
BENCHMARK(BM_HistoryAppend)->Unit(benchmark::kMillisecond);

// One Check all sweep of 200 or 1,000 chains into an empty history (full:0) or a full one, 30
// points a chain (full:1): written once for the whole sweep (once:1), or once per chain (once:0),
// as "⚡ Check all" writes it so that a check cut short keeps every finished chain's sample. The
// time is the sweep's: divide by the chains for the cost of one chain.
void BM_SweepAppend(benchmark::State& state) {
    BenchFolder folder;
    const int chains = static_cast<int>(state.range(2));
    std::vector<ChainPoint> points;
    for (int chain = 0; chain < chains; ++chain) {
        points.push_back(
            {"wf-order-intake-" + std::to_string(chain), {1'766'000'000, 99.0, 0, 0, 0}});
    }
    const bool once = state.range(0) != 0;
    const auto start =
        write_json(state.range(1) ? big_history(chains) : HistorySnapshot{}, JsonStyle::Pretty);
    for (auto _ : state) {
        state.PauseTiming();
        zolm::replace_file(folder.path / "history.json", start);
        state.ResumeTiming();
        if (once) {
            append_history_points(folder.path.string(), points);
        } else {
            for (const auto& [label, point] : points)
                append_history_point(folder.path.string(), label, point);
        }
    }
}
BENCHMARK(BM_SweepAppend)
    ->ArgNames({"once", "full", "chains"})
    ->ArgsProduct({{1, 0}, {0, 1}, {200, 1000}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// 10,000 log calls: the callers' time (what a UI handler pays), then until all reach the file.
void BM_ActivityLog10k(benchmark::State& state) {
    BenchFolder folder;
    open_activity_log(folder.path.string());
    double caller_seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 10'000; ++i) {
            log_activity(ActivityLevel::Info, "Check all completed", "wf-order-intake",
                         "12 chains, 0 errors");
        }
        caller_seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        flush_activity_writes();
    }
    state.counters["caller_us_per_call"] =
        caller_seconds * 1e6 / (static_cast<double>(state.iterations()) * 10'000);
    open_activity_log("");
}
BENCHMARK(BM_ActivityLog10k)->Unit(benchmark::kMillisecond);

// One line appended to the file on its own, as the writer thread does when logging is sparse: the
// file work a single event costs.
void BM_ActivityAppendLine(benchmark::State& state) {
    BenchFolder folder;
    const ActivityEvent event{"10:00:00",          1'765'000'000'000,
                              ActivityLevel::Info, "Check all completed",
                              "wf-order-intake",   "12 chains, 0 errors"};
    for (auto _ : state)
        append_activity_lines(folder.path.string(), {&event, 1});
}
BENCHMARK(BM_ActivityAppendLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
