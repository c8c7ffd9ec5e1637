// The Home tab over an estate of chains of 5 workflows and one queue each (6 reads a chain a
// sweep), in a window whose loop sleeps until work is posted and runs it in turns, as the desktop
// loop does.
//
// HomeSweep/N: sweeps over N chains (400, 1,000) with an az that answers at once.
// `cpu_us_per_read` is the program's own processor time per read in the first sweep (this process
// only, the children excluded: starting the child, reading its answer, the statistics, the signal
// writes and the renders). `stall_ms` is the longest single turn of the UI loop during the first sweep (which
// fills the session's maps), `next_stall_ms` during the second (which replaces all they hold);
// the `_cpu_` figures are the UI thread's processor time in that turn, which a busy machine does
// not inflate.
// HomeSweepSlowAz/N: the same stalls over N chains with an az that takes 50 ms a call.
// HomeRender: one render of the whole tab over 1,000 chains as a sweep leaves it (a window
// button's click; the benchmark's own DOM applies the edits).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "../tests/support/fake_az.hpp"
#include "../tests/support/test_session.hpp"
#include "features/home/home_panel.hpp"
#include "session/chain_runs.hpp"
#include "support/bench_profile.hpp"
#include "support/bench_window.hpp"
#include "support/site_maker.hpp"
#include "ui/hooks.hpp"

namespace {

using namespace zolm;
using Json = nlohmann::json;
using ui::testing::DomNode;

constexpr std::size_t kWorkflows = 5;

struct HarnessProps {
    records::AzConfig config;
    session::ProfileSession* session;
    bool operator==(const HarnessProps&) const = default;
};

ui::Node Harness(const HarnessProps& props) {
    auto s = zolm::testing::use_test_session(props.config, "");
    if (ui::detail::first_render()) *props.session = s;
    return ui::component(features::HomePanel, features::HomePanelProps{s}, "HomePanel");
}

// The demo's scenario maker's answers to every run read and queue read, each taking `delay_ms`.
Json scenario(int delay_ms) {
    Json made = Json::parse(bench::site_maker_reads(10));
    if (delay_ms) {
        for (auto& rule : made["rules"])
            rule["delay_ms"] = delay_ms;
    }
    made["default"] = {{"stderr", "ERROR: no"}, {"exit", 1}};
    return made;
}

session::ChainList estate(std::size_t chains) {
    session::ChainList list;
    for (std::size_t c = 0; c < chains; ++c) {
        records::ChainDetail chain;
        chain.label = fmt::format("order-intake-{:04}", c);
        for (std::size_t w = 0; w < kWorkflows; ++w)
            chain.steps.push_back({fmt::format("order-intake-{:04}-step-{}", c, w), "", ""});
        chain.queues.push_back(fmt::format("sbq-orders-{:04}", c));
        list.push_back(std::move(chain));
    }
    return list;
}

double cpu_seconds() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return secs(usage.ru_utime) + secs(usage.ru_stime);
}

// A mounted tab over the estate; run_sweep starts a sweep with "Refresh now".
struct Tab {
    explicit Tab(std::size_t chains, int delay_ms) : az(scenario(delay_ms)) {
        host.emplace([this] {
            return ui::component(Harness, HarnessProps{bench::bench_profile(), &session});
        });
        // The overview load and the files read, which end at once here.
        host->settle();
        session.chains.set(estate(chains));
        host->settle();
    }

    // The longest turn of a sweep, of wall time and of the UI thread's processor time.
    struct Stall {
        double wall_ms = 0;
        double cpu_ms = 0;
    };

    // Sweeps, running the loop until the sweep is over (the refresh button is enabled again).
    Stall run_sweep() {
        auto refresh = [this] {
            return host->dom().find([](const DomNode& n) {
                return n.tag == "button" && n.attr("title") == "Refresh now";
            });
        };
        host->reset_longest_turn();
        host->click(refresh());
        host->run_until([&] { return !refresh()->attr("disabled"); });
        host->run_ready();
        return {host->longest_turn_ms(), host->longest_turn_cpu_ms()};
    }

    zolm::testing::TempDataRoots roots;
    zolm::testing::FakeAz az;
    session::ProfileSession session;
    std::optional<bench::BenchWindow> host;
};

// The first sweep of a tab fills the session's maps; every later one replaces what they hold.
void report_stalls(benchmark::State& state, Tab& tab, const Tab::Stall& first) {
    const auto second = tab.run_sweep();
    state.counters["stall_ms"] = first.wall_ms;
    state.counters["stall_cpu_ms"] = first.cpu_ms;
    state.counters["next_stall_ms"] = second.wall_ms;
    state.counters["next_stall_cpu_ms"] = second.cpu_ms;
    state.counters["chains_written"] = static_cast<double>(tab.session.chain_health.peek().size());
}

void HomeSweep(benchmark::State& state) {
    const auto chains = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        Tab tab(chains, 0);
        const double cpu0 = cpu_seconds();
        const auto first = tab.run_sweep();
        state.counters["cpu_us_per_read"] =
            (cpu_seconds() - cpu0) * 1e6 / static_cast<double>(chains * (kWorkflows + 1));
        report_stalls(state, tab, first);
    }
}
BENCHMARK(HomeSweep)->Arg(400)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

void HomeSweepSlowAz(benchmark::State& state) {
    for (auto _ : state) {
        Tab tab(static_cast<std::size_t>(state.range(0)), 50);
        report_stalls(state, tab, tab.run_sweep());
    }
}
BENCHMARK(HomeSweepSlowAz)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

// The estate as a sweep leaves it, written straight into the session's maps.
void fill_estate(const session::ProfileSession& s) {
    const Json runs = scenario(0)["rules"][0]["stdout_json"]["value"];
    session::QueueCountsByChain counts;
    for (const auto& chain : s.chains.peek()) {
        session::update_chain_runs(s, chain.label, [&](auto& entry) {
            for (const auto& step : chain.steps) {
                auto& list = entry[step.workflow];
                for (const auto& run : runs) {
                    list.push_back({run["name"], run["properties"]["status"],
                                    run["properties"]["startTime"], std::nullopt});
                }
            }
        });
        counts[chain.label][chain.queues.front()] = {12, 3};
    }
    s.queue_counts_by_chain.set(std::move(counts));
}

void HomeRender(benchmark::State& state) {
    Tab tab(1000, 0);
    fill_estate(tab.session);
    tab.host->run_ready();
    auto button = [&](const char* text) {
        return tab.host->dom().find(
            [&](const DomNode& n) { return n.tag == "button" && n.text_content() == text; });
    };
    DomNode* week_button = button("7d");
    DomNode* three_days = button("3d");
    bool week = false;
    for (auto _ : state) {
        week = !week;
        tab.host->click(week ? week_button : three_days);
    }
}
BENCHMARK(HomeRender)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
