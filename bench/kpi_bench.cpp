// Run statistics of a long run list: 10,000 runs, newest first, with seven-digit fractions as the
// run list gives them, some still running.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "services/kpi.hpp"

namespace {

using zolm::azure::WorkflowRun;
using zolm::services::KpiClock;

std::string time_text(long secs, long ten_micros) {
    return fmt::format("2024-05-{:02}T{:02}:{:02}:{:02}.{:07}Z", 1 + secs / 86'400,
                       secs / 3600 % 24, secs / 60 % 60, secs % 60, ten_micros * 100);
}

std::vector<WorkflowRun> long_run_list(int count) {
    std::vector<WorkflowRun> runs;
    runs.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const long start = (count - i) * 120L;  // newest first
        const long duration = 1 + (i * 7919L) % 90;
        const char* status = i % 50 == 0 ? "Running" : (i % 9 == 0 ? "Failed" : "Succeeded");
        WorkflowRun run{fmt::format("0858472938475612345678901{:05}CU12", i), status,
                        time_text(start, i % 9999), std::nullopt};
        if (i % 50 != 0) run.end_time = time_text(start + duration, (i * 31) % 9999);
        runs.push_back(std::move(run));
    }
    return runs;
}

void BM_RunKpis(benchmark::State& state) {
    const auto runs = long_run_list(static_cast<int>(state.range(0)));
    const KpiClock::time_point now =
        std::chrono::sys_days{std::chrono::year{2024} / std::chrono::June / 1};
    for (auto _ : state) {
        auto kpis = zolm::services::run_kpis(runs, now);
        benchmark::DoNotOptimize(kpis);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RunKpis)->Arg(10'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
