#pragma once
// What the overview needs of a workflow's recent runs, worked out once when the runs are written:
// walking every stored run at each render costs tens of milliseconds once an estate holds tens of
// thousands of them, most of all right after a sweep has written them from other threads.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/azure/workflows.hpp"
#include "services/kpi.hpp"

namespace zolm::services {

struct RunDigest {
    // The newest finished run (by start) when it failed, with the failures in a row up to it.
    struct Failure {
        std::string run;
        std::int64_t started = 0;  // Unix seconds
        std::uint64_t streak = 0;

        bool operator==(const Failure&) const = default;
    };
    struct Live {
        std::string run;
        std::int64_t started = 0;  // Unix seconds

        bool operator==(const Live&) const = default;
    };

    std::size_t runs = 0;  // every run read, whatever its state
    std::optional<Failure> newest_failure;
    std::vector<Live> running;     // in the order read; runs without a readable start are left out
    KpiClock::time_point read_at;  // when these runs were read
    // The running runs that had run longer than the 95th-percentile duration of the runs read
    // when they were read, as a check counts them (run_kpis): judged by the read that saw them
    // running, so the figure changes with the next read, never in between.
    std::size_t stuck = 0;

    bool operator==(const RunDigest&) const = default;
};

// Workflow name -> the digest of its runs.
using WorkflowDigests = std::map<std::string, RunDigest>;

// The runs of one workflow read at `read_at`. Finished runs are the failed and succeeded ones with
// a readable start.
RunDigest digest_runs(const std::vector<azure::WorkflowRun>& runs, KpiClock::time_point read_at);
// Each workflow's runs with the time they were read at; one missing from `read_at` counts as read
// now.
WorkflowDigests digest_workflows(const std::map<std::string, std::vector<azure::WorkflowRun>>& runs,
                                 const ReadTimes& read_at);

}  // namespace zolm::services
