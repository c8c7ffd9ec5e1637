// The chain list over 100, 1,000 and 10,000 chains of 30 history points each: the first render
// and diff, the re-render after one chain's health changes, a filter keystroke that narrows the
// list to a few chains, and clearing it again (widening back to every chain). The edit batch's
// size and its number of edits are reported with each.

#include <benchmark/benchmark.h>

#include <map>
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

ui::Signal<session::ChainHealthMap> g_health;

// The list as the main screen mounts it, over a session of checked chains (the signals the list
// does not read are left unset).
ui::Node Root(const int& count) {
    const Site& site = site_of(count);
    session::ProfileSession s;
    s.chains = ui::use_signal(site.chains);
    s.selected_chain = ui::use_signal(std::optional<std::string>{});
    s.chain_names = ui::use_signal(session::ChainNames{});
    s.chain_health = ui::use_signal(site.health);
    s.last_checked = ui::use_signal(site.checked);
    s.health_history = ui::use_signal(site.history);
    g_health = s.chain_health;
    return ui::component(features::ChainList, features::ChainListProps{s, {}}, "ChainList");
}

ui::testing::TestHost mount(int count) {
    return ui::testing::TestHost([count] { return ui::component(Root, count); });
}

void report_batch(benchmark::State& state, const ui::testing::TestHost& host) {
    const auto& batch = host.batch_log().back();
    state.counters["batch_bytes"] = static_cast<double>(batch.size());
    state.counters["edits"] = static_cast<double>(nlohmann::json::parse(batch).size());
}

void BM_FirstRender(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    site_of(count);
    for (auto _ : state) {
        auto host = mount(count);
        benchmark::DoNotOptimize(host.batches());
        state.PauseTiming();
        report_batch(state, host);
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
        g_health.update(
            [&](auto& health) { health[label].success_rate = (++n % 2) ? 42.0 : 99.0; });
        host.run_ready();
    }
    report_batch(state, host);
}
BENCHMARK(BM_OneChainHealthChanges)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// "orders-5" keeps about a tenth of the chains ("orders-5", "orders-50"...).
void filter_step(benchmark::State& state, bool widen) {
    const int count = static_cast<int>(state.range(0));
    auto host = mount(count);
    auto* input = host.dom().by_class("chain-filter-input").front();
    for (auto _ : state) {
        state.PauseTiming();
        host.input(input, widen ? "orders-5" : "");
        state.ResumeTiming();
        host.input(input, widen ? "" : "orders-5");
    }
    report_batch(state, host);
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
