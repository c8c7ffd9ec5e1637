// The chain list with 1,000 chains of 30 history points each: the first render and diff, the
// re-render after one chain's health changes, and a filter keystroke. The edit batch's size and
// its number of edits are reported with each.

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "features/chain_list/chain_list.hpp"
#include "ui/hooks.hpp"
#include "ui/testing/test_host.hpp"

namespace {

using namespace zolm;

// Mounts the list in a test host over made-up data and times its renders. make_site builds the
// data, site_data keeps it for the whole run, and Root feeds it to the signals of a session. Root
// also leaves the health signal in g_health, through which a benchmark changes one chain from
// outside, so a host must be mounted before that write. report_batch turns the host's last edit
// batch into counters.
constexpr int kChains = 1000;
constexpr int kPoints = 30;

struct Site {
    session::ChainList chains;
    session::ChainHealthMap health;
    session::LastCheckedMap checked;
    session::HealthHistoryMap history;
};

Site make_site() {
    Site site;
    for (int i = 0; i < kChains; ++i) {
        const std::string label = "orders-" + std::to_string(i) + "-wf";
        records::ChainDetail chain{label, {}, {"queue-" + std::to_string(i)}, {}};
        for (int s = 0; s < 3; ++s)
            chain.steps.push_back({label + "-step" + std::to_string(s), "servicebus",
                                   "Service Bus queue-" + std::to_string(i)});
        site.chains.push_back(std::move(chain));
        // The values vary by index: chain 7 gets a rate of 97.0 and one dead letter, chain 8 gets
        // 98.0 and none.
        site.health[label] = {90.0 + i % 10, i % 7 == 0 ? 1 : 0, 0, 0};
        site.checked[label] = 1'700'000'000u + static_cast<std::uint64_t>(i);
        auto& points = site.history[label];
        // The rates climb by one and wrap at 20: chain 0 runs from 80 to 99, then from 80 to 89.
        for (int p = 0; p < kPoints; ++p)
            points.push_back({static_cast<std::uint64_t>(p), 80.0 + (i + p) % 20, 0, 0, 0});
    }
    return site;
}

ui::Signal<session::ChainHealthMap> g_health;

// The list as the main screen mounts it, over a session of 1,000 checked chains (the signals
// the list does not read are left unset).
const Site& site_data() {
    static const Site site = make_site();
    return site;
}

ui::Node Root(const std::monostate&) {
    const Site& site = site_data();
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

void report_batch(benchmark::State& state, const ui::testing::TestHost& host) {
    const auto& batch = host.batch_log().back();
    state.counters["batch_bytes"] = static_cast<double>(batch.size());
    state.counters["edits"] = static_cast<double>(nlohmann::json::parse(batch).size());
}

void BM_FirstRender(benchmark::State& state) {
    // Builds the data before the clock starts, or the first iteration would pay for it.
    site_data();
    for (auto _ : state) {
        ui::testing::TestHost host([] { return ui::component(Root, std::monostate{}); });
        benchmark::DoNotOptimize(host.batches());
        // Parsing the batch for its counters is kept out of the measured time.
        state.PauseTiming();
        report_batch(state, host);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstRender)->Unit(benchmark::kMillisecond);

void BM_OneChainHealthChanges(benchmark::State& state) {
    ui::testing::TestHost host([] { return ui::component(Root, std::monostate{}); });
    int n = 0;
    for (auto _ : state) {
        // The rate alternates between 42 and 99, so every iteration has a real change to render.
        // The label must be one that make_site built, since indexing the map would otherwise add
        // an entry.
        g_health.update([&](auto& health) {
            health["orders-500-wf"].success_rate = (++n % 2) ? 42.0 : 99.0;
        });
        host.run_ready();
    }
    report_batch(state, host);
}
BENCHMARK(BM_OneChainHealthChanges)->Unit(benchmark::kMicrosecond);

void BM_FilterKeystroke(benchmark::State& state) {
    ui::testing::TestHost host([] { return ui::component(Root, std::monostate{}); });
    auto* input = host.dom().by_class("chain-filter-input").front();
    // Odd iterations type the filter and even ones clear it, so the time averages both. The text
    // begins 111 of the 1,000 labels: 5, 50 to 59 and 500 to 599.
    int n = 0;
    for (auto _ : state)
        host.input(input, (++n % 2) ? "orders-5" : "");
    report_batch(state, host);
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
