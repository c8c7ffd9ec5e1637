#include "services/run_digest.hpp"

#include <algorithm>
#include <utility>

#include "services/kpi.hpp"
#include "services/rfc3339.hpp"

namespace zolm::services {

namespace {

std::optional<std::int64_t> start_secs(const azure::WorkflowRun& run) {
    const auto time = parse_rfc3339(run.start_time);
    if (!time) return std::nullopt;
    return time->utc_secs;
}

}  // namespace

RunDigest digest_runs(const std::vector<azure::WorkflowRun>& runs, KpiClock::time_point read_at) {
    RunDigest digest;
    digest.runs = runs.size();
    digest.read_at = read_at;
    std::vector<double> durations;
    std::vector<std::pair<std::int64_t, const azure::WorkflowRun*>> finished;
    for (const auto& run : runs) {
        if (const auto duration = run_duration_secs(run)) durations.push_back(*duration);
        const bool failed = run.status == "Failed";
        const bool live = run.status == "Running";
        if (!failed && !live && run.status != "Succeeded") continue;
        const auto start = start_secs(run);
        if (!start) continue;
        if (live) {
            digest.running.push_back({run.name, *start});
        } else {
            finished.emplace_back(*start, &run);
        }
    }
    if (const auto p95 = p95_duration_secs(std::move(durations)); p95 && !digest.running.empty())
        digest.stuck = find_stuck_runs(runs, read_at, *p95).size();
    // Newest first; runs of one start keep the order they were read in.
    std::stable_sort(finished.begin(), finished.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    if (finished.empty() || finished.front().second->status != "Failed") return digest;
    std::uint64_t streak = 0;
    for (const auto& [start, run] : finished) {
        if (run->status != "Failed") break;
        ++streak;
    }
    digest.newest_failure =
        RunDigest::Failure{finished.front().second->name, finished.front().first, streak};
    return digest;
}

WorkflowDigests digest_workflows(const std::map<std::string, std::vector<azure::WorkflowRun>>& runs,
                                 const ReadTimes& read_at) {
    const auto now = KpiClock::now();
    WorkflowDigests digests;
    for (const auto& [workflow, list] : runs)
        digests.emplace_hint(digests.end(), workflow,
                             digest_runs(list, read_time(read_at, workflow, now)));
    return digests;
}

}  // namespace zolm::services
