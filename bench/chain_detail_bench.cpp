// The chain detail view of a chain of 6 steps with 100 runs each: the first render (with the runs
// the session holds), expanding a step to its 100 runs and collapsing it again, and switching to
// the failed runs only. The edit batch's size and its number of edits are reported with each.

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "features/chain_detail/chain_detail_view.hpp"
#include "ui/hooks.hpp"
#include "ui/testing/test_host.hpp"

namespace {

using namespace zolm;

constexpr int kSteps = 6;
constexpr int kRuns = 100;

struct Site {
    records::ChainDetail chain;
    session::RunsByChain runs;
};

Site make_site() {
    Site site;
    site.chain.label = "orders-wf";
    site.chain.queues = {"orders-in", "orders-done", "orders-audit"};
    auto& runs = site.runs[site.chain.label];
    for (int s = 0; s < kSteps; ++s) {
        const std::string workflow = fmt::format("orders-step{}", s);
        site.chain.steps.push_back({workflow, s ? "queue:orders-in" : "", "queue:orders-in"});
        auto& list = runs[workflow];
        for (int r = 0; r < kRuns; ++r) {
            list.push_back(
                {fmt::format("0858{:04d}{:012d}", s, r), r % 9 == 4 ? "Failed" : "Succeeded",
                 fmt::format("2026-12-14T16:{:02d}:{:02d}Z", 59 - r / 2, r % 50),
                 fmt::format("2026-12-14T16:{:02d}:{:02d}Z", 59 - r / 2, r % 50 + r % 5 + 1)});
        }
    }
    return site;
}

const Site& site_data() {
    static const Site site = make_site();
    return site;
}

ui::Node Root(const std::monostate&) {
    const Site& site = site_data();
    session::ProfileSession s;
    s.config.subscription = "sub-1";
    s.config.resource_group = "rg-1";
    s.config.app_name = "logic-1";
    s.config.sb_namespace = "sbns-prod";
    s.chain_names = ui::use_signal(session::ChainNames{});
    s.chain_health = ui::use_keyed_signal(session::ChainHealthMap{});
    s.runs_by_chain = ui::use_signal(site.runs);
    s.queue_counts_by_chain = ui::use_signal(session::QueueCountsByChain{});
    s.counts_read_at = ui::use_signal(session::LastCheckedMap{});
    s.last_checked = ui::use_signal(session::LastCheckedMap{});
    s.site_location = ui::use_signal(std::optional<std::string>{"westeurope"});
    s.found_namespace = ui::use_signal(std::optional<std::string>{});
    s.no_namespace_found = ui::use_signal(false);
    s.eventgrid_links = ui::use_signal(session::EventGridLinks{});
    s.run_depth = ui::use_signal(std::uint32_t{100});
    return ui::component(features::ChainDetailView, features::ChainDetailViewProps{s, site.chain},
                         "ChainDetailView");
}

void report_batch(benchmark::State& state, const ui::testing::TestHost& host) {
    const auto& batch = host.batch_log().back();
    state.counters["batch_bytes"] = static_cast<double>(batch.size());
    state.counters["edits"] = static_cast<double>(nlohmann::json::parse(batch).size());
}

void BM_FirstRender(benchmark::State& state) {
    site_data();
    for (auto _ : state) {
        ui::testing::TestHost host([] { return ui::component(Root, std::monostate{}); });
        host.run_ready();
        benchmark::DoNotOptimize(host.batches());
    }
}
BENCHMARK(BM_FirstRender)->Unit(benchmark::kMicrosecond);

// Each iteration expands the third step (100 run rows) or collapses it.
void BM_ExpandStep(benchmark::State& state) {
    ui::testing::TestHost host([] { return ui::component(Root, std::monostate{}); });
    host.run_ready();
    for (auto _ : state)
        host.click(host.dom().by_class("step-row").at(2));
    report_batch(state, host);
}
BENCHMARK(BM_ExpandStep)->Unit(benchmark::kMicrosecond);

// With a step expanded, each iteration switches between all runs and the failed ones.
void BM_FailedRunsChip(benchmark::State& state) {
    ui::testing::TestHost host([] { return ui::component(Root, std::monostate{}); });
    host.run_ready();
    host.click(host.dom().by_class("step-row").at(2));
    int n = 0;
    for (auto _ : state)
        host.click(host.dom().by_class("runs-chip").at(++n % 2));
    report_batch(state, host);
}
BENCHMARK(BM_FailedRunsChip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
