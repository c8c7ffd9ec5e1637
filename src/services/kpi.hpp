#pragma once
// Run statistics: one workflow's recent runs reduced to its figures (counts, success rate,
// durations, runs that look stuck, the last success, the current failure streak), and the test
// that tells whether a chain's latest success rate fell clearly below its earlier ones.
//
// Pure functions. The current time is a parameter wherever it matters, so a check and its tests
// see one fixed instant; the overloads without it read the system clock once.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/chain_health.hpp"
#include "services/azure/workflows.hpp"

namespace zolm::services {

using KpiClock = std::chrono::system_clock;

// Workflow name -> when its runs were read: the moment its running runs are judged stuck or not.
using ReadTimes = std::map<std::string, KpiClock::time_point>;

// When the workflow's runs were read; `otherwise` when `read_at` does not say.
inline KpiClock::time_point read_time(const ReadTimes& read_at, const std::string& workflow,
                                      KpiClock::time_point otherwise) {
    const auto found = read_at.find(workflow);
    return found == read_at.end() ? otherwise : found->second;
}

struct StuckRun {
    std::string run;  // the run's name
    double elapsed_secs = 0;
    double p95_secs = 0;  // the threshold it went beyond

    bool operator==(const StuckRun&) const = default;
};

struct RunKpis {
    std::uint64_t total = 0;
    std::uint64_t succeeded = 0;
    std::uint64_t failed = 0;
    double success_rate = 0;  // percent; 0 for an empty list
    std::optional<double> mean_duration_secs;
    std::optional<double> p95_duration_secs;
    std::vector<StuckRun> stuck;
    std::optional<std::string> last_success;  // age_label of the newest success's start
    std::uint64_t failure_streak = 0;         // "Failed" runs at the head of the list

    bool operator==(const RunKpis&) const = default;
};

struct Regression {
    std::string chain;
    double latest = 0;
    double mean = 0;  // of the earlier rates

    bool operator==(const Regression&) const = default;
};

// Seconds from start to end, truncated to whole milliseconds; none when either time is missing or
// does not read as an RFC 3339 date-time. Negative when the end lies before the start.
std::optional<double> run_duration_secs(const azure::WorkflowRun& run);

// The value at position ceil(0.95 n) (1-based) of the durations in ascending order; none when
// there is none. A running run that has run longer than this looks stuck.
std::optional<double> p95_duration_secs(std::vector<double> durations);

// The running runs (with a readable start) that at `now` have run longer than `p95_secs`, in
// list order.
std::vector<StuckRun> find_stuck_runs(const std::vector<azure::WorkflowRun>& runs,
                                      KpiClock::time_point now, double p95_secs);

// `runs` newest first, as the run list gives them.
RunKpis run_kpis(const std::vector<azure::WorkflowRun>& runs, KpiClock::time_point now);
RunKpis run_kpis(const std::vector<azure::WorkflowRun>& runs);

// `history` is one chain's samples, oldest first. A regression when the mean of the earlier rates
// lies more than 10 points above the latest; at least three rates are needed.
std::optional<Regression> detect_regression(std::string_view chain,
                                            const std::vector<records::HealthPoint>& history);

}  // namespace zolm::services
