/*
 * Reads the recent runs of a chain's workflows and then the counts of its queues from Azure, one
 * blocking call at a time, and reduces them to one result with its health figures. A failed read
 * becomes an error text plus an entry under its workflow or queue, and the first one that
 * classify_poll_error recognises also becomes the sweep's failure. The remaining functions choose
 * the namespace to read from, join a separate queue sweep to a workflow sweep, and fold results
 * into figures held from before, where completeness decides between replacing and patching.
 */
#include "services/chain_poll.hpp"

#include <iterator>
#include <utility>

#include <fmt/format.h>

#include "services/azure/service_bus_admin.hpp"
#include "services/azure/workflows.hpp"

namespace zolm::services {

namespace {

constexpr std::string_view kNoNamespace =
    "Service Bus namespace not configured for this profile and not discovered yet";

}  // namespace

std::string failed_read_subject(FailedRead read, std::string_view name) {
    return read == FailedRead::QueueCounts ? fmt::format("Counts of queue {}", name)
                                           : fmt::format("Run history of workflow {}", name);
}

bool sweep_complete(const ChainPollResult& sweep) {
    // Reads skipped after a stop leave no text of their own, but the failure that stopped them
    // did, so the sweep still counts as incomplete.
    return sweep.errors.empty() && !sweep.failure;
}

QueueSource queue_source(std::string_view configured, const std::optional<std::string>& found,
                         bool none_exists, bool has_queues) {
    QueueSource source;
    source.namespace_name = configured.empty() ? found.value_or("") : std::string(configured);
    // With no name and none_exists false, skip stays false; run_poll_sweep given that empty name
    // then records an error for each queue.
    source.skip = source.namespace_name.empty() && none_exists && has_queues;
    return source;
}

void merge_sweep_runs(RunsMap& held, RunsMap read, bool complete) {
    // Clearing first also drops workflows the chain no longer names.
    if (complete) held.clear();
    for (auto& [workflow, runs] : read) {
        if (runs.empty()) {
            // In a partial sweep nothing was cleared, so a workflow read as having no runs must
            // lose its old entry here.
            held.erase(workflow);
        } else {
            held.insert_or_assign(workflow, std::move(runs));
        }
    }
}

void add_queue_reads(ChainPollResult& sweep, ChainPollResult queues) {
    sweep.errors.insert(sweep.errors.end(), std::make_move_iterator(queues.errors.begin()),
                        std::make_move_iterator(queues.errors.end()));
    // These assignments replace rather than merge, so the sweep must not hold queue reads of its
    // own yet.
    sweep.queue_errors = std::move(queues.queue_errors);
    sweep.queue_counts = std::move(queues.queue_counts);
    if (!sweep.failure) sweep.failure = queues.failure;
    // Only this figure changes; success rate, stuck runs and streak stay as the workflows gave
    // them.
    sweep.health.dead_letters = queues.health.dead_letters;
}

void merge_sweep_counts(CountPairs& held, const TallyMap& read, bool complete) {
    if (complete) held.clear();
    // A queue with zero counts keeps an entry, unlike a workflow without runs.
    for (const auto& [queue, tally] : read)
        held.insert_or_assign(queue, std::pair{tally.active, tally.dead_letter});
}

ChainPollResult run_poll_sweep(std::string_view subscription, std::string_view resource_group,
                               std::string_view app_name, std::string_view namespace_name,
                               const std::vector<std::string>& workflows,
                               const std::vector<std::string>& queues, std::uint32_t depth,
                               ClassedFailure classed) {
    const bool stops = classed == ClassedFailure::Stops;
    ChainPollResult sweep;
    for (const auto& workflow : workflows) {
        auto runs =
            azure::list_workflow_runs(subscription, resource_group, app_name, workflow, depth);
        if (runs) {
            sweep.runs.insert_or_assign(workflow, std::move(runs).value());
            sweep.runs_read_at.insert_or_assign(workflow, KpiClock::now());
            continue;
        }
        sweep.errors.push_back(fmt::format(
            "{}: {}", failed_read_subject(FailedRead::RunHistory, workflow), runs.error()));
        sweep.workflow_errors.insert_or_assign(workflow, runs.error());
        if (auto error_class = classify_poll_error(runs.error())) {
            if (!sweep.failure) sweep.failure = PollFailure{*error_class, FailedRead::RunHistory};
            // Leaves the workflow loop only: a gateway fault on the first of three workflows skips
            // the other two, yet the queues are still tried.
            if (stops) break;
        }
    }

    // More calls while Azure throttles would only prolong it.
    if (!stops || !sweep.failure || sweep.failure->error_class != PollErrorClass::Throttled) {
        for (const auto& queue : queues) {
            if (namespace_name.empty()) {
                // Without counts the dead letters are unknown, not zero.
                sweep.errors.push_back(fmt::format(
                    "{}: {}", failed_read_subject(FailedRead::QueueCounts, queue), kNoNamespace));
                // No class is set for this, so it neither stops the loop nor becomes the sweep's
                // failure.
                sweep.queue_errors.insert_or_assign(queue, std::string(kNoNamespace));
                continue;
            }
            auto counts =
                azure::get_queue_counts(subscription, namespace_name, resource_group, queue);
            if (counts) {
                sweep.queue_counts.insert_or_assign(
                    queue, QueueTally{counts->active, counts->dead_letter});
                continue;
            }
            sweep.errors.push_back(fmt::format(
                "{}: {}", failed_read_subject(FailedRead::QueueCounts, queue), counts.error()));
            sweep.queue_errors.insert_or_assign(queue, counts.error());
            if (auto error_class = classify_poll_error(counts.error())) {
                if (!sweep.failure) {  // the earlier one wins
                    sweep.failure = PollFailure{*error_class, FailedRead::QueueCounts};
                }
                if (stops) break;
            }
        }
    }

    // Each queue once, also when the chain names it twice.
    std::int64_t dead_letters = 0;
    for (const auto& [queue, tally] : sweep.queue_counts)
        dead_letters += tally.dead_letter;
    // Queues that failed or were not reached add nothing to the sum, so after an incomplete sweep
    // it may be too low.
    sweep.health = chain_health_from_runs(sweep.runs, dead_letters, sweep.runs_read_at);
    return sweep;
}

}  // namespace zolm::services
