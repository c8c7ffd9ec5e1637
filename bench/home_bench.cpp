// The Home tab over an estate of 1,000 chains of 5 workflows and one queue each (6,000 reads a
// sweep), on the test host with a fake az.
//
// HomeSweep: one sweep with an az that answers at once. `cpu_us_per_read` is the program's own
// processor time per read (this process only, the children excluded: starting the child, reading
// its answer, the statistics, the signal writes and the renders); `stall_ms` the longest single
// turn of the UI loop during the sweep.
// HomeSweepSlowAz: 100 chains with an az that takes 50 ms a call: the longest UI turn.
// HomeRender: one render of the whole tab over that estate as a sweep leaves it (a window
// button's click; the test host's own DOM applies the edits).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "../tests/support/fake_az.hpp"
#include "../tests/support/test_session.hpp"
#include "features/home/home_panel.hpp"
#include "ui/hooks.hpp"
#include "ui/testing/test_host.hpp"

namespace {

using namespace zolm;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using ui::testing::DomNode;
using ui::testing::TestHost;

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

records::AzConfig profile() {
    records::AzConfig config;
    config.subscription = "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c";
    config.resource_group = "rg-integration-prod";
    config.app_name = "logic-orders-prod";
    config.sb_namespace = "sbns-orders-prod";
    return config;
}

Json run_list() {
    Json value = Json::array();
    for (int i = 0; i < 10; ++i) {
        value.push_back({{"name", fmt::format("08584{:015}", i)},
                         {"properties",
                          {{"status", i == 0 ? "Failed" : i == 1 ? "Running" : "Succeeded"},
                           {"startTime", fmt::format("2026-12-14T10:{:02}:00.1234567Z", 59 - i)},
                           {"endTime", fmt::format("2026-12-14T10:{:02}:04.7654321Z", 59 - i)}}}});
    }
    return {{"value", value}};
}

Json scenario(int delay_ms) {
    Json runs{{"prefix", {"rest", "--method", "GET"}}, {"stdout_json", run_list()}};
    Json queue{{"prefix", {"servicebus", "queue", "show"}},
               {"stdout_json",
                {{"countDetails",
                  {{"activeMessageCount", 12},
                   {"deadLetterMessageCount", 3},
                   {"scheduledMessageCount", 0}}}}}};
    if (delay_ms) {
        runs["delay_ms"] = delay_ms;
        queue["delay_ms"] = delay_ms;
    }
    return {{"rules", {runs, queue}}, {"default", {{"stderr", "ERROR: no"}, {"exit", 1}}}};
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
        host.emplace([this] { return ui::component(Harness, HarnessProps{profile(), &session}); });
        host->settle();  // the overview load, which fails at once here
        session.chains.set(estate(chains));
    }

    // The sweep writes every chain's health when it ends (every read here succeeds).
    bool sweeping() { return session.chain_health.peek().size() < session.chains.peek().size(); }

    // Sweeps, running the loop until the sweep is over; the longest turn in milliseconds.
    double run_sweep() {
        double longest = 0;
        host->click(host->dom().find([](const DomNode& n) {
            return n.tag == "button" && n.attr("title") == "Refresh now";
        }));
        while (sweeping()) {
            const auto t0 = Clock::now();
            host->run_ready();
            longest = std::max(longest,
                               std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return longest;
    }

    zolm::testing::TempDataRoots roots;
    zolm::testing::FakeAz az;
    session::ProfileSession session;
    std::optional<TestHost> host;
};

void HomeSweep(benchmark::State& state) {
    constexpr std::size_t kChains = 1000;
    for (auto _ : state) {
        Tab tab(kChains, 0);
        const double cpu0 = cpu_seconds();
        const double stall = tab.run_sweep();
        const double cpu = cpu_seconds() - cpu0;
        state.counters["cpu_us_per_read"] = cpu * 1e6 / (kChains * (kWorkflows + 1));
        state.counters["stall_ms"] = stall;
        state.counters["chains_written"] = static_cast<double>(tab.session.chain_health.peek().size());
    }
}
BENCHMARK(HomeSweep)->Iterations(1)->Unit(benchmark::kSecond);

void HomeSweepSlowAz(benchmark::State& state) {
    for (auto _ : state) {
        Tab tab(100, 50);
        state.counters["stall_ms"] = tab.run_sweep();
    }
}
BENCHMARK(HomeSweepSlowAz)->Iterations(1)->Unit(benchmark::kSecond);

// The estate as a sweep leaves it, written straight into the session's maps.
void fill_estate(const session::ProfileSession& s) {
    session::RunsByChain runs;
    session::QueueCountsByChain counts;
    for (const auto& chain : s.chains.peek()) {
        for (const auto& step : chain.steps) {
            auto& list = runs[chain.label][step.workflow];
            for (const auto& run : run_list()["value"]) {
                list.push_back({run["name"], run["properties"]["status"],
                                run["properties"]["startTime"], std::nullopt});
            }
        }
        counts[chain.label][chain.queues.front()] = {12, 3};
    }
    s.runs_by_chain.set(std::move(runs));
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
