// The Home tab over an estate of chains of 5 workflows and one queue each (6 reads a chain a
// sweep), in a window whose loop sleeps until work is posted and runs it in turns, as the desktop
// loop does.
//
// HomeSweep/N: sweeps over N chains (400, 1,000) with an az that answers at once.
// `cpu_us_per_read` is the program's own processor time per read in the first sweep (this process
// only, the children excluded: starting the child, reading its answer, the statistics, the signal
// writes and the renders). `stall_ms` is the longest single turn of the UI loop during the first
// sweep (which fills the session's maps), `next_stall_ms` during the second (which replaces all
// they hold); the `_cpu_` figures are the UI thread's processor time in that turn, which a busy
// machine does not inflate. Every turn is recorded with what it did (reads handed over, a slice
// of chains written, the sweep's end); the label names the replacing sweep's longest turn (by
// processor time) and the three longest turns of each sweep go to the error stream.
// HomeSweepSlowAz/N: the same stalls over N chains with an az that takes 50 ms a call.
// HomeRender: one render of the whole tab over 1,000 chains as a sweep leaves it (a window
// button's click; the benchmark's own DOM applies the edits).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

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

    // The longest turn of a sweep, of wall time and of the UI thread's processor time, and the
    // turn that took the most processor time.
    struct Stall {
        double wall_ms = 0;
        double cpu_ms = 0;
        bench::BenchWindow::Turn longest;
    };

    DomNode* refresh_button() {
        return host->dom().find(
            [](const DomNode& n) { return n.tag == "button" && n.attr("title") == "Refresh now"; });
    }

    // Sweeps, running the loop until the sweep is over (the refresh button is enabled again).
    Stall run_sweep() {
        name_turns();
        host->reset_longest_turn();
        host->click(refresh_button());
        host->run_until([&] { return !refresh_button()->attr("disabled"); });
        host->run_ready();
        auto turns = host->turns();
        auto longest = [&](auto measure, const char* by) {
            std::sort(turns.begin(), turns.end(),
                      [&](const auto& a, const auto& b) { return measure(a) > measure(b); });
            for (std::size_t i = 0; i < std::min<std::size_t>(3, turns.size()); ++i)
                std::fprintf(stderr, "  longest by %s, %zu of %zu turns: %s\n", by, i + 1,
                             turns.size(), describe(turns[i]).c_str());
        };
        longest([](const auto& turn) { return turn.wall_ms; }, "wall time");
        longest([](const auto& turn) { return turn.cpu_ms; }, "processor time");
        return {host->longest_turn_ms(), host->longest_turn_cpu_ms(),
                turns.empty() ? bench::BenchWindow::Turn{} : turns.front()};
    }

    // Names each turn by what changed in the session and on the page: how many chains' runs were
    // replaced, whether the sweep ended; a turn that did neither handed reads over.
    void name_turns() {
        std::vector<const void*> held;
        for (const auto& chain : session.chains.peek())
            held.push_back(runs_of(chain.label));
        host->describe_turns([this, held = std::move(held), running = true]() mutable {
            std::size_t written = 0;
            const auto& chains = session.chains.peek();
            for (std::size_t i = 0; i < chains.size() && i < held.size(); ++i) {
                const void* now = runs_of(chains[i].label);
                if (now != held[i]) ++written;
                held[i] = now;
            }
            std::string kind = written ? fmt::format("writes of {} chains", written) : "";
            if (running && !refresh_button()->attr("disabled")) {
                running = false;
                kind += kind.empty() ? "the sweep's end" : " and the sweep's end";
            }
            return kind.empty() ? std::string("reads handed over") : kind;
        });
    }

    // Where a chain's runs lie: a replaced entry lies elsewhere.
    const void* runs_of(const std::string& label) const {
        const auto& all = session.runs_by_chain.peek();
        const auto found = all.find(label);
        return found == all.end() || found->second.empty() ? nullptr : &*found->second.begin();
    }

    static std::string describe(const bench::BenchWindow::Turn& turn) {
        return fmt::format(
            "{} ({:.1f} ms cpu, {:.1f} ms wall, {} page faults, {} waits, {} "
            "preempted, {} posted, {} KB of page edits)",
            turn.kind, turn.cpu_ms, turn.wall_ms, turn.page_faults, turn.waits, turn.preempted,
            turn.posted, turn.edit_bytes / 1024);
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
    state.SetLabel("longest: " + Tab::describe(second.longest));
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
        services::RunsMap read;
        for (const auto& step : chain.steps) {
            auto& list = read[step.workflow];
            for (const auto& run : runs) {
                list.push_back({run["name"], run["properties"]["status"],
                                run["properties"]["startTime"], std::nullopt});
            }
        }
        session::write_chain_reads(s, chain.label, std::move(read), {}, false);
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
