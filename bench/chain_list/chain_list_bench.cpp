// The chain list over 100, 1,000 and 10,000 chains of 30 history points each: the first render
// and diff of every row (over the turns it takes), the re-render after one chain's health
// changes, a filter keystroke that narrows the list to a few chains, and clearing it again
// (widening back to every chain). The edit batches' size and number of edits are reported with
// each.

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "chain_site.hpp"
#include "features/chain_list/chain_list.hpp"
#include "ui/hooks.hpp"
#include "ui/testing/test_host.hpp"

namespace {

using namespace zolm;

using Site = bench::ChainSite;

const Site& site_of(int count) {
    static std::map<int, Site> sites;
    auto found = sites.find(count);
    if (found == sites.end()) found = sites.emplace(count, bench::make_chain_site(count)).first;
    return found->second;
}

ui::KeyedSignal<std::string, records::ChainHealth> g_health;

// The list as the main screen mounts it, over a session of checked chains (the signals the list
// does not read are left unset).
ui::Node Root(const int& count) {
    const Site& site = site_of(count);
    session::ProfileSession s;
    s.chains = ui::use_signal(site.chains);
    s.selected_chain = ui::use_signal(std::optional<std::string>{});
    s.chain_names = ui::use_signal(session::ChainNames{});
    s.chain_health = ui::use_keyed_signal(site.health);
    s.last_checked = ui::use_signal(site.checked);
    s.health_history = ui::use_keyed_signal(site.history);
    g_health = s.chain_health;
    return ui::component(features::ChainList, features::ChainListProps{s, {}}, "ChainList");
}

// The list with every row mounted.
std::unique_ptr<ui::testing::TestHost> mount(int count) {
    auto host =
        std::make_unique<ui::testing::TestHost>([count] { return ui::component(Root, count); });
    host->advance(std::chrono::minutes(1));
    return host;
}

// The size and edits of the last `batches` batches.
void report_batches(benchmark::State& state, const ui::testing::TestHost& host,
                    std::size_t batches = 1) {
    const auto& log = host.batch_log();
    double bytes = 0;
    double edits = 0;
    for (auto it = log.end() - static_cast<std::ptrdiff_t>(batches); it != log.end(); ++it) {
        bytes += static_cast<double>(it->size());
        edits += static_cast<double>(nlohmann::json::parse(*it).size());
    }
    state.counters["batch_bytes"] = bytes;
    state.counters["edits"] = edits;
}

void BM_FirstRender(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    site_of(count);
    for (auto _ : state) {
        auto host = mount(count);
        benchmark::DoNotOptimize(host->batches());
        state.PauseTiming();
        report_batches(state, *host, host->batch_log().size());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstRender)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_OneChainHealthChanges(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto host = mount(count);
    const auto label = "orders-" + std::to_string(count / 2) + "-wf";
    int n = 0;
    for (auto _ : state) {
        auto health = g_health.peek().at(label);
        health.success_rate = (++n % 2) ? 42.0 : 99.0;
        g_health.assign(label, health);
        host->run_ready();
    }
    report_batches(state, *host);
}
BENCHMARK(BM_OneChainHealthChanges)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// "orders-5" keeps about a tenth of the chains ("orders-5", "orders-50"...).
void filter_step(benchmark::State& state, bool widen) {
    const int count = static_cast<int>(state.range(0));
    auto host = mount(count);
    auto* input = host->dom().by_class("chain-filter-input").front();
    for (auto _ : state) {
        state.PauseTiming();
        host->input(input, widen ? "orders-5" : "");
        state.ResumeTiming();
        host->input(input, widen ? "" : "orders-5");
    }
    report_batches(state, *host);
}
void BM_FilterNarrows(benchmark::State& state) {
    filter_step(state, false);
}
void BM_FilterWidens(benchmark::State& state) {
    filter_step(state, true);
}
BENCHMARK(BM_FilterNarrows)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterWidens)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
