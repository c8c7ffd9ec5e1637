// "⚡ Check all" over 200 chains of 5 workflows and 2 queues each, with a fake az that answers at
// once. Each iteration times the whole check (click to the last entry), then the same 1,400 az
// calls made bare through run_az; the difference per chain is the program's own cost (parsing,
// statistics, signal writes, the history file). The click itself is timed too: it must return in
// microseconds, since the handler only starts the task and never waits for a child.
//
// Arg 0: an empty history; arg 1: a history already holding 30 points for every chain, as after
// a month of checks (history.json is rewritten once per chain).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "../tests/support/test_session.hpp"
#include "records/activity_log.hpp"
#include "records/chain_health.hpp"
#include "records/record_codec.hpp"
#include "screens/check_all.hpp"
#include "services/azure/az_runner.hpp"
#include "services/chain_health_sweep.hpp"
#include "services/child_process.hpp"
#include "support/bench_profile.hpp"
#include "support/bench_window.hpp"
#include "support/site_maker.hpp"
#include "ui/hooks.hpp"
#include "ui/node.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zolm;
using namespace zolm::screens;
using namespace zolm::session;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kChains = 200;
constexpr std::size_t kWorkflows = 5;
constexpr std::size_t kQueues = 2;
constexpr std::uint32_t kDepth = 20;

struct HarnessProps {
    records::AzConfig config;
    std::string profile_dir;
    session::ProfileSession* context;
    bool operator==(const HarnessProps&) const = default;
};

ui::Node Harness(const HarnessProps& props) {
    session::ProfileSession context =
        zolm::testing::use_test_session(props.config, props.profile_dir);
    if (ui::detail::first_render()) *props.context = context;
    const bool running = context.check_running.get();
    const auto [done, total] = context.check_progress.get();
    return ui::el("button").attr_if(running, "disabled").on_click([context](const ui::Event&) {
        start_check_all(context);
    })(ui::text(running ? fmt::format("Checking {}/{}…", done, total) : "⚡ Check all"));
}

// The fake az on PATH for the benchmark's lifetime: one rule for every run read, one for every
// queue read.
class FakeAzOnPath {
  public:
    FakeAzOnPath() {
        std::string pattern = (fs::temp_directory_path() / "zolm-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        fs::create_directories(dir_ / "bin");
        fs::create_symlink(ZOLM_FAKE_AZ_PATH, dir_ / "bin" / "az");
        std::ofstream(dir_ / "scenario.json") << bench::site_maker_reads(kDepth);
        const char* path = std::getenv("PATH");
        old_path_ = path ? path : "";
        ::setenv("PATH", ((dir_ / "bin").string() + ":" + old_path_).c_str(), 1);
        ::setenv("ZOLM_FAKE_AZ_SCENARIO", (dir_ / "scenario.json").c_str(), 1);
        ::unsetenv("ZOLM_FAKE_AZ_LOG");
    }
    ~FakeAzOnPath() {
        ::setenv("PATH", old_path_.c_str(), 1);
        ::unsetenv("ZOLM_FAKE_AZ_SCENARIO");
        fs::remove_all(dir_);
    }
    const fs::path& dir() const { return dir_; }

  private:
    fs::path dir_;
    std::string old_path_;
};

ChainList chains() {
    ChainList list;
    for (std::size_t c = 0; c < kChains; ++c) {
        records::ChainDetail chain;
        chain.label = fmt::format("order-intake-{:03}", c);
        for (std::size_t w = 0; w < kWorkflows; ++w) {
            chain.steps.push_back({fmt::format("order-intake-{:03}-step-{}", c, w),
                                   w == 0 ? "" : "queue:q", "ServiceBus:q"});
        }
        for (std::size_t q = 0; q < kQueues; ++q)
            chain.queues.push_back(fmt::format("sbq-orders-{:03}-{}", c, q));
        list.push_back(std::move(chain));
    }
    return list;
}

// The argument vectors the check makes, in its order.
std::vector<std::vector<std::string>> check_calls(const ChainList& list) {
    const auto config = bench::bench_profile();
    std::vector<std::vector<std::string>> calls;
    for (const auto& chain : list) {
        for (const auto& step : chain.steps) {
            calls.push_back(
                {"rest", "--method", "GET", "--url",
                 fmt::format("https://management.azure.com/subscriptions/{}/resourceGroups/{}/"
                             "providers/Microsoft.Web/sites/{}/hostruntime/runtime/webhooks/"
                             "workflow/api/management/workflows/{}/runs?api-version=2024-04-01&"
                             "$top={}",
                             config.subscription, config.resource_group, config.app_name,
                             step.workflow, kDepth),
                 "--output", "json"});
        }
        for (const auto& queue : chain.queues) {
            calls.push_back({"servicebus", "queue", "show", "--subscription", config.subscription,
                             "--namespace-name", config.sb_namespace, "--resource-group",
                             config.resource_group, "--name", queue, "--output", "json"});
        }
    }
    return calls;
}

void write_full_history(const fs::path& folder, const ChainList& list) {
    records::HistorySnapshot history;
    for (const auto& chain : list) {
        for (std::uint64_t i = 0; i < records::kHistoryPointsPerChain; ++i) {
            history.chains[chain.label].push_back(
                records::make_health_point(1'700'000'000 + i * 3600, {97.5, 1, 0, 0}));
        }
    }
    std::string text;
    records::append_json(text, history, records::JsonStyle::Pretty);
    fs::create_directories(folder);
    std::ofstream(folder / "history.json") << text;
}

// User and system time of every thread of this process; a child's time is not in it.
double own_cpu_secs() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto secs = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return secs(usage.ru_utime) + secs(usage.ru_stime);
}

void BM_CheckAll(benchmark::State& state) {
    FakeAzOnPath az;
    const ChainList list = chains();
    const auto calls = check_calls(list);
    double check_secs = 0;
    double az_secs = 0;
    double click_secs = 0;
    double longest_click_secs = 0;
    double check_cpu = 0;  // this process's own processor time, all threads, children not counted
    double az_cpu = 0;
    std::size_t round = 0;

    for (auto _ : state) {
        // A fresh folder each round, so the history starts as the argument says.
        const fs::path folder = az.dir() / fmt::format("profile-{}", round++);
        if (state.range(0) == 1) write_full_history(folder, list);
        records::clear_activity();

        session::ProfileSession context;
        bench::BenchWindow host([&] {
            return ui::component(Harness,
                                 HarnessProps{bench::bench_profile(), folder.string(), &context});
        });
        context.chains.set(list);
        host.run_ready();
        ui::testing::DomNode* button =
            host.dom().find([](const ui::testing::DomNode& n) { return n.tag == "button"; });

        const double cpu0 = own_cpu_secs();
        const auto t0 = Clock::now();
        host.click(button);
        const auto t1 = Clock::now();
        host.run_until([&] { return !context.check_running.peek(); });
        const auto t2 = Clock::now();
        const double cpu2 = own_cpu_secs();
        if (context.chain_health.peek().size() != kChains) {
            state.SkipWithError("not every chain got its health");
            break;
        }

        // The same calls, bare.
        const double cpu3 = own_cpu_secs();
        const auto t3 = Clock::now();
        for (const auto& argv : calls) {
            auto outcome = azure::run_az(argv);
            benchmark::DoNotOptimize(outcome);
        }
        const auto t4 = Clock::now();
        const double cpu4 = own_cpu_secs();
        check_cpu += cpu2 - cpu0;
        az_cpu += cpu4 - cpu3;

        const double click = std::chrono::duration<double>(t1 - t0).count();
        click_secs += click;
        longest_click_secs = std::max(longest_click_secs, click);
        check_secs += std::chrono::duration<double>(t2 - t0).count();
        az_secs += std::chrono::duration<double>(t4 - t3).count();
    }

    const double rounds = static_cast<double>(state.iterations());
    const double chains_done = rounds * kChains;
    state.counters["check_ms_per_chain"] = check_secs * 1e3 / chains_done;
    state.counters["az_ms_per_chain"] = az_secs * 1e3 / chains_done;
    state.counters["own_ms_per_chain"] = (check_secs - az_secs) * 1e3 / chains_done;
    state.counters["own_cpu_ms_per_chain"] = (check_cpu - az_cpu) * 1e3 / chains_done;
    state.counters["click_us"] = click_secs * 1e6 / rounds;
    state.counters["longest_click_us"] = longest_click_secs * 1e6;
    state.counters["az_calls_per_check"] = static_cast<double>(calls.size());
}
BENCHMARK(BM_CheckAll)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

// One chain's history append as the check makes it: the whole file rewritten. Arg 0: the average
// of a first check (100 chains of one point); arg 1: 200 chains of 30 points.
void BM_HistoryAppend(benchmark::State& state) {
    FakeAzOnPath scratch;  // only for its folder
    const fs::path folder = scratch.dir() / "profile";
    ChainList list = chains();
    if (state.range(0) == 0) {
        list.resize(kChains / 2);
        records::HistorySnapshot history;
        for (const auto& chain : list)
            history.chains[chain.label].push_back(records::make_health_point(1, {97.5, 1, 0, 0}));
        std::string text;
        records::append_json(text, history, records::JsonStyle::Pretty);
        fs::create_directories(folder);
        std::ofstream(folder / "history.json") << text;
    } else {
        write_full_history(folder, list);
    }
    std::uint64_t ts = 1'800'000'000;
    for (auto _ : state) {
        records::append_history_point(folder.string(), list[ts % list.size()].label,
                                      records::make_health_point(ts, {99.0, 0, 0, 0}));
        ++ts;
    }
}
BENCHMARK(BM_HistoryAppend)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The pure reduction alone: one chain's runs to its health, as the sweep does after its reads.
void BM_ChainHealthFromRuns(benchmark::State& state) {
    services::RunsMap runs;
    const Json list = Json::parse(bench::site_maker_reads(kDepth))["rules"][0]["stdout_json"];
    for (std::size_t w = 0; w < kWorkflows; ++w) {
        auto& entry = runs[fmt::format("step-{}", w)];
        for (const auto& item : list["value"]) {
            entry.push_back({item["name"], item["properties"]["status"],
                             item["properties"]["startTime"], item["properties"]["endTime"]});
        }
    }
    for (auto _ : state) {
        auto health = services::chain_health_from_runs(runs, 2);
        benchmark::DoNotOptimize(health);
    }
}
BENCHMARK(BM_ChainHealthFromRuns)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
