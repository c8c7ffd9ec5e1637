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
    std::vector<Live> running;  // in the order read; runs without a readable start are left out
    // The 95th-percentile duration of the runs read (run_kpis's): a running run that has run
    // longer looks stuck. None when no run has a duration.
    std::optional<double> p95_secs;

    bool operator==(const RunDigest&) const = default;
};

// Workflow name -> the digest of its runs.
using WorkflowDigests = std::map<std::string, RunDigest>;

// How many running runs have run longer than the 95th-percentile duration at `now` (Unix
// seconds), as a check counts stuck runs.
std::size_t stuck_runs_at(const RunDigest& digest, std::int64_t now);

// Finished runs are the failed and succeeded ones with a readable start.
RunDigest digest_runs(const std::vector<azure::WorkflowRun>& runs);
WorkflowDigests digest_workflows(
    const std::map<std::string, std::vector<azure::WorkflowRun>>& runs);

}  // namespace zolm::services
