#pragma once
// One chain's Azure reads for a health check, shared by "⚡ Check all", the chain view's check and
// the home dashboard's poll: the recent runs of each workflow, then the counts of each queue.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/chain_health_sweep.hpp"

namespace zolm::services {

// What a throttled, gateway, expired-session or missing-role failure does to the reads after it:
// stops them (throttling also skips the queues), or not, so that every workflow and queue is
// tried. Either way the first such failure is the sweep's `failure`.
enum class ClassedFailure : bool { Stops, GoesOn };

// The reads one after another: the recent runs of each workflow (`depth` of them), then the
// counts of each queue. Blocking; never fails: failures are in `errors`.
ChainPollResult run_poll_sweep(std::string_view subscription, std::string_view resource_group,
                               std::string_view app_name, std::string_view namespace_name,
                               const std::vector<std::string>& workflows,
                               const std::vector<std::string>& queues, std::uint32_t depth,
                               ClassedFailure classed = ClassedFailure::Stops);

// What a failed read was, as error lines name it: "Run history of workflow W1", "Counts of queue
// q1". A sweep's error texts are this, ": " and the failure.
std::string failed_read_subject(FailedRead read, std::string_view name);

// Whether the figures of a sweep describe the whole chain: every read was made and succeeded.
bool sweep_complete(const ChainPollResult& sweep);

// Where a chain's queues are read from: the profile's namespace, else the one the look-up found.
// `skip` when there is none because the profile has none at all (the look-up answered so): the
// queues are then not read, and that is no failure of the check.
struct QueueSource {
    std::string namespace_name;
    bool skip = false;

    bool operator==(const QueueSource&) const = default;
};
// What a check or poll says once when it skipped the queues for that reason.
inline constexpr std::string_view kQueuesNotReadNote =
    "Queues were not read: no Service Bus namespace was found for this profile, so dead letters "
    "count as 0.";
QueueSource queue_source(std::string_view configured, const std::optional<std::string>& found,
                         bool none_exists, bool has_queues);

// Queue name -> (active, dead-letter) counts, as the views keep them.
using CountPairs = std::map<std::string, std::pair<std::int64_t, std::int64_t>>;

// Folds a sweep's reads into what an earlier check left for the same chain. A complete sweep
// replaces it whole; a partial one replaces only what it read, so a workflow or queue whose read
// failed keeps its previous figures. A workflow whose read found no runs has no entry.
void merge_sweep_runs(RunsMap& held, RunsMap read, bool complete);
void merge_sweep_counts(CountPairs& held, const TallyMap& read, bool complete);

// Adds the reads of a chain's queues, made after those of its workflows, to the sweep of the
// workflows: the failures follow them, the first class stays, the dead letters are the queues'.
void add_queue_reads(ChainPollResult& sweep, ChainPollResult queues);

}  // namespace zolm::services
