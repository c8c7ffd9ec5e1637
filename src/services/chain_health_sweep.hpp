#pragma once
// A chain's health from the runs and queue counts a sweep has read: which reads belong to the
// chain, and the four figures (success rate, dead letters, stuck runs, failure streak). The main
// screen's check-all and the home dashboard's poll both reduce their reads here, so the two views
// never disagree on a chain's figures. Also the classes of a failed Azure read that end a sweep
// early, with the fixed texts every view shows for them.
//
// Pure functions; the overloads without a time read the system clock once.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/activity_log.hpp"
#include "records/chain_health.hpp"
#include "records/chain_records.hpp"
#include "services/azure/workflows.hpp"
#include "services/kpi.hpp"

namespace zolm::services {

// The two counts a sweep keeps of a queue (the scheduled count is not kept).
struct QueueTally {
    std::int64_t active = 0;
    std::int64_t dead_letter = 0;

    bool operator==(const QueueTally&) const = default;
};

// Workflow name -> its recent runs, newest first.
using RunsMap = std::map<std::string, std::vector<azure::WorkflowRun>>;
// Queue name -> its counts.
using TallyMap = std::map<std::string, QueueTally>;

// A failed read that makes further reads pointless for now.
enum class PollErrorClass : std::uint8_t {
    Throttled = 0,
    Gateway = 1,
    SessionExpired = 2,
    MissingRole = 3,
};

// Throttling first, then a gateway fault, then an expired session or a missing role; none for
// any other text.
std::optional<PollErrorClass> classify_poll_error(std::string_view text);

// What a failed read was reading: a workflow's run history or a queue's counts.
enum class FailedRead : std::uint8_t { RunHistory, QueueCounts };

// The class of a failed read and the read it came from: the texts of a class name that read.
struct PollFailure {
    PollErrorClass error_class = PollErrorClass::Throttled;
    FailedRead read = FailedRead::RunHistory;

    bool operator==(const PollFailure&) const = default;
};

// "throttled", "Azure unavailable", "session expired", "missing role".
std::string_view poll_error_label(PollErrorClass error_class);
// What the user should do about it, one sentence or two, for the read that failed.
std::string_view poll_error_explanation(PollFailure failure);

// The one-line notice a view shows while the last sweep ended on the failure.
std::string_view poll_error_notice(PollFailure failure);
// For a missing role: the command that lists the account's roles where the read needs one, and
// what follows it (" — " and the role the read needs).
std::string_view missing_role_check(FailedRead read);
std::string_view missing_role_advice(FailedRead read);

// The activity entry of a background sweep that ended on a failure, `next_due_secs` being the
// seconds to the next one.
struct PollErrorEntry {
    records::ActivityLevel level;
    std::string action;
    std::string detail;
};
PollErrorEntry poll_error_entry(PollFailure failure, std::uint64_t next_due_secs);

// What one chain yields from a sweep.
struct ChainPollResult {
    records::ChainHealth health;
    std::vector<std::string> errors;  // one text per failed read, in read order
    // The same failures by what was read, each with the text as Azure gave it.
    std::map<std::string, std::string> workflow_errors;
    std::map<std::string, std::string> queue_errors;
    RunsMap runs;            // the chain's workflows that were read
    ReadTimes runs_read_at;  // when each of them was read: the health judges its runs then
    TallyMap queue_counts;   // the chain's queues that were read
    // The first failure Azure gave a class, and which read it was.
    std::optional<PollFailure> failure;

    bool operator==(const ChainPollResult&) const = default;
};

// Each step's workflow, in step order, repeats kept.
std::vector<std::string> step_workflow_names(const std::vector<records::StepDetail>& steps);

// One RunKpis per entry of the map, in the map's order, judged at `now` or at the time each
// workflow's runs were read (one missing from `read_at` counts as read now).
std::vector<RunKpis> collect_workflow_kpis(const RunsMap& runs, KpiClock::time_point now);
std::vector<RunKpis> collect_workflow_kpis(const RunsMap& runs, const ReadTimes& read_at);
std::vector<RunKpis> collect_workflow_kpis(const RunsMap& runs);

// The rate is weighted by runs (all runs of all workflows together), stuck runs are summed, and
// the streak is the longest of any workflow. No workflow read, or no run at all: no rate. The
// runs are judged as collect_workflow_kpis judges them.
records::ChainHealth chain_health_from_runs(const RunsMap& runs, std::int64_t dead_letters,
                                            KpiClock::time_point now);
records::ChainHealth chain_health_from_runs(const RunsMap& runs, std::int64_t dead_letters,
                                            const ReadTimes& read_at);
records::ChainHealth chain_health_from_runs(const RunsMap& runs, std::int64_t dead_letters);

// The part of a sweep's maps that belongs to one chain (a name listed twice counts once; names
// the sweep did not read are left out) and its health, each workflow's runs judged when they were
// read. No errors, no class.
ChainPollResult chain_health_for(const std::vector<std::string>& step_names,
                                 const std::vector<std::string>& queues, const RunsMap& runs,
                                 const ReadTimes& read_at, const TallyMap& counts);

}  // namespace zolm::services
