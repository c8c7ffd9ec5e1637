#include "features/home/home_poll.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "records/activity_log.hpp"
#include "services/chain_poll.hpp"
#include "session/chain_runs.hpp"
#include "ui/job_pool.hpp"
#include "ui/task.hpp"

namespace zolm::features {

namespace {

using namespace std::chrono_literals;
using records::ActivityLevel;
using services::ChainPollResult;

std::uint64_t unix_now(LocalClockSource clock) {
    return static_cast<std::uint64_t>(std::max<std::int64_t>(clock().now, 0));
}

// Reads in flight at once during a sweep.
constexpr std::size_t kReadsInFlight = 2;
// Chains whose results a sweep writes in one turn of the UI loop.
constexpr std::size_t kChainsWrittenPerTurn = 100;

constexpr std::string_view kNamespaceNotKnown =
    "Queue counts not read: the Service Bus namespace is not known yet (its look-up is still "
    "running, or failed), so chains with queues keep their last health.";

// ---- the sweep -----------------------------------------------------------------------------

// What one sweep works from, fixed when it starts (the plan holds the chains as they were then): a
// new discovery does not reach a sweep under way; the session's maps are where it writes.
struct SweepRun {
    session::ProfileSession session;
    HomePollSignals poll;
    LocalClockSource clock = nullptr;
    std::shared_ptr<const SweepPlan> plan;
    std::string namespace_name;
    // The profile has no Service Bus namespace at all: its queues are not read, and that is no
    // failure.
    bool no_namespace = false;
    // Workflows whose runs the session holds from a deeper read (a chain check, "⚡ Check all"),
    // with that depth: read as deep again, so the figures and runs shown for them never shrink.
    std::map<std::string, std::uint32_t> deeper;
    // The chains' display names, for the error lines.
    session::ChainNames names;

    // How many runs of the workflow this sweep reads.
    std::uint32_t depth_of(const std::string& workflow) const {
        const auto found = deeper.find(workflow);
        return found == deeper.end() ? kHomeRunDepth : found->second;
    }
};

// The workflows held with more runs than the sweep reads, with the most runs held of each.
std::map<std::string, std::uint32_t> deeper_reads(const session::RunsByChain& held) {
    std::map<std::string, std::uint32_t> deeper;
    for (const auto& [label, workflows] : held) {
        for (const auto& [workflow, runs] : workflows) {
            if (runs.size() <= kHomeRunDepth) continue;
            auto& depth = deeper[workflow];
            depth = std::max(depth, static_cast<std::uint32_t>(runs.size()));
        }
    }
    return deeper;
}

using ReadJob = std::function<ChainPollResult()>;

// One workflow's or one queue's read, its failure named with the chains it serves.
ChainPollResult read_one(const SweepRun& run, services::FailedRead what, const std::string& name,
                         std::uint32_t depth) {
    const auto& c = run.session.config;
    const bool queue = what == services::FailedRead::QueueCounts;
    std::vector<std::string> workflows;
    std::vector<std::string> queues;
    (queue ? queues : workflows).push_back(name);
    auto read = services::run_poll_sweep(c.subscription, c.resource_group, c.app_name,
                                         queue ? run.namespace_name : "", workflows, queues, depth);
    const auto& failures = queue ? read.queue_errors : read.workflow_errors;
    read.errors.clear();
    for (const auto& [failed, error] : failures)
        read.errors.push_back(sweep_failure_line(*run.plan, run.names, what, failed, error));
    return read;
}

// Notes the failures of one chunk of reads in the sweep's tally and keeps what they brought, the
// runs as read at `read_at`: the moment they came back by the sweep's clock, at which their
// running runs are judged stuck or not for good.
void take_reads(std::vector<ui::JobResult<ChainPollResult>>& outcomes,
                services::KpiClock::time_point read_at, SweepTally& tally,
                std::vector<ChainPollResult>& brought) {
    for (auto& outcome : outcomes) {
        if (!outcome.ok()) {
            tally.note("");
            continue;
        }
        auto& read = outcome.value();
        for (auto& [workflow, at] : read.runs_read_at)
            at = read_at;
        // Classed by Azure's answer alone: a workflow's or queue's name may say anything.
        for (auto& text : read.errors)
            tally.note(std::move(text), read.failure);
        brought.push_back(std::move(read));
    }
}

// What the reads brought, by workflow (with when each was read) and by queue.
struct ReadMaps {
    services::RunsMap runs;
    services::ReadTimes runs_read_at;
    services::TallyMap counts;
};

ReadMaps fold_reads(std::vector<ChainPollResult>& brought) {
    ReadMaps maps;
    for (auto& read : brought) {
        for (auto& [name, list] : read.runs)
            maps.runs.insert_or_assign(name, std::move(list));
        maps.runs_read_at.insert(read.runs_read_at.begin(), read.runs_read_at.end());
        for (auto& [name, queue_tally] : read.queue_counts)
            maps.counts.insert_or_assign(name, queue_tally);
    }
    return maps;
}

bool holds_all(const auto& map, const std::vector<std::string>& names) {
    return std::all_of(names.begin(), names.end(),
                       [&](const std::string& name) { return map.contains(name); });
}

// Every chain's share of the reads, worked out off the UI thread: its health and figures, and
// whether all of its reads were made.
struct ChainWrites {
    std::vector<std::pair<std::string, ChainPollResult>> results;
    std::vector<bool> complete;
    // A complete chain's runs with their digest: its entry will hold exactly the runs read.
    std::vector<std::optional<session::DigestedRuns>> replacements;
    UnreadReads unread_workflows;
    UnreadReads unread_queues;
};

ChainWrites chain_writes(const SweepRun& run, const ReadMaps& maps) {
    const auto& runs = maps.runs;
    const auto& counts = maps.counts;
    ChainWrites writes;
    writes.results.reserve(run.plan->chains.size());
    writes.complete.reserve(run.plan->chains.size());
    writes.replacements.reserve(run.plan->chains.size());
    for (const auto& chain : run.plan->chains) {
        const auto names = services::step_workflow_names(chain.steps);
        auto result =
            services::chain_health_for(names, chain.queues, runs, maps.runs_read_at, counts);
        const bool complete =
            holds_all(runs, names) && (run.no_namespace || holds_all(counts, chain.queues));
        writes.results.emplace_back(chain.label, std::move(result));
        writes.complete.push_back(complete);
    }
    // In a pass of their own, so the digests lie together in memory and not scattered among the
    // runs: the overview walks every digest when it shows a sweep.
    for (std::size_t i = 0; i < writes.results.size(); ++i) {
        if (!writes.complete[i]) {
            writes.replacements.emplace_back();
            continue;
        }
        auto& result = writes.results[i].second;
        writes.replacements.emplace_back(std::in_place, std::move(result.runs),
                                         result.runs_read_at);
    }
    return writes;
}

// Whether the session holds runs of the chain from a deeper read than this sweep made of them: a
// check that ended while the sweep was out. Its figures stay; the next sweep reads them as deep.
bool holds_deeper(const SweepRun& run, const session::RunsByChain& held, const std::string& label) {
    const auto entry = held.find(label);
    if (entry == held.end()) return false;
    return std::any_of(entry->second.begin(), entry->second.end(), [&](const auto& workflow) {
        return workflow.second.size() > run.depth_of(workflow.first);
    });
}

// The shares of chains [first, last) go into the session's maps, one update per map. A chain
// whose reads were all made keeps its new health and check time; one with a read missing merges
// what was read into its runs and counts and keeps the health it had: figures from part of its
// reads would look fresh and could show unread dead letters as none. A chain the session holds
// from a deeper read is left as it is: a sweep never replaces deeper runs or their health with
// shallower ones. The runs replaced are freed on the blocking pool.
void write_chains(const SweepRun& run, ChainWrites& writes, std::size_t first, std::size_t last,
                  std::uint64_t now) {
    const auto& s = run.session;
    auto& results = writes.results;
    auto& complete = writes.complete;
    std::vector<bool> written(last - first, true);
    const auto& held = s.runs_by_chain.peek();
    for (std::size_t i = first; i < last; ++i) {
        if (holds_deeper(run, held, results[i].first)) {
            written[i - first] = false;
            complete[i] = false;
        }
    }
    session::ChainReplacements replacements;
    for (std::size_t i = first; i < last; ++i) {
        if (complete[i])
            replacements.emplace_back(results[i].first, std::move(*writes.replacements[i]));
    }
    // Moved into the job, so the pool holds the only reference and the last one is dropped there.
    auto replaced = std::make_shared<session::ReplacedRuns>(
        session::replace_chain_runs(s, std::move(replacements)));
    ui::run_on_pool([replaced = std::move(replaced)]() mutable { replaced.reset(); });
    for (std::size_t i = first; i < last; ++i) {
        if (complete[i] || !written[i - first]) continue;
        auto& result = results[i].second;
        session::write_chain_reads(s, results[i].first, std::move(result.runs), result.runs_read_at,
                                   false);
    }
    s.queue_counts_by_chain.update([&](session::QueueCountsByChain& all) {
        for (std::size_t i = first; i < last; ++i) {
            if (!written[i - first]) continue;
            auto& entry = all[results[i].first];
            if (complete[i]) entry.clear();
            for (const auto& [queue, tally] : results[i].second.queue_counts)
                entry.insert_or_assign(queue, std::pair{tally.active, tally.dead_letter});
        }
    });
    s.counts_read_at.update([&](session::LastCheckedMap& all) {
        for (std::size_t i = first; i < last; ++i) {
            if (written[i - first] && !results[i].second.queue_counts.empty())
                all.insert_or_assign(results[i].first, now);
        }
    });
    for (std::size_t i = first; i < last; ++i) {
        if (complete[i]) s.chain_health.assign(results[i].first, results[i].second.health);
    }
    s.last_checked.update([&](session::LastCheckedMap& all) {
        for (std::size_t i = first; i < last; ++i) {
            if (complete[i]) all.insert_or_assign(results[i].first, now);
        }
    });
}

// The sweep's queues that `read` lacks; none without a namespace at all, where the queues are not
// read and that is no failure.
UnreadReads queues_not_read(const SweepRun& run, const services::TallyMap& read) {
    if (run.no_namespace) return {};
    return unread_reads(run.plan->queues, read);
}

ui::Task home_sweep_task(std::shared_ptr<const SweepRun> run) {
    const auto started = std::chrono::steady_clock::now();
    const auto& config = run->session.config;
    SweepTally tally;
    // Kept as they came and folded on the pool: maps built here would be freed there, and a heap
    // filled from another thread makes the UI thread's next large free slow.
    auto brought = std::make_shared<std::vector<ChainPollResult>>();
    brought->reserve(run->plan->calls());

    // The runs of every workflow, then the counts of every queue, each `kReadsInFlight` at a
    // time; a chunk in which a failure got a class is the last of its phase.
    std::vector<ReadJob> phases[2];
    for (const auto& workflow : run->plan->workflows) {
        phases[0].push_back([run, workflow] {
            return read_one(*run, services::FailedRead::RunHistory, workflow,
                            run->depth_of(workflow));
        });
    }
    for (const auto& queue : run->plan->queues) {
        phases[1].push_back(
            [run, queue] { return read_one(*run, services::FailedRead::QueueCounts, queue, 0); });
    }
    for (auto& jobs : phases) {
        const bool queues = &jobs == &phases[1];
        // More calls while Azure throttles would only prolong it; without a namespace there is
        // nothing to read the queues from.
        if (queues && tally.failure &&
            tally.failure->error_class == services::PollErrorClass::Throttled)
            break;
        if (queues && run->namespace_name.empty()) {
            // Not known yet, or the look-up failed: the chains with queues keep their last health,
            // and the notices say why.
            if (!run->no_namespace && !jobs.empty()) tally.note(std::string(kNamespaceNotKnown));
            break;
        }
        for (std::size_t first = 0; first < jobs.size(); first += kReadsInFlight) {
            const std::size_t last = std::min(first + kReadsInFlight, jobs.size());
            auto reads =
                ui::blocking_all(std::vector<ReadJob>(jobs.begin() + first, jobs.begin() + last));
            auto outcomes = co_await reads;
            const services::KpiClock::time_point read_at{std::chrono::seconds(run->clock().now)};
            take_reads(outcomes, read_at, tally, *brought);
            if (tally.failure) break;
        }
    }

    auto shares_job = ui::blocking([run, brought = std::move(brought)] {
        const auto maps = fold_reads(*brought);
        auto writes = chain_writes(*run, maps);
        writes.unread_workflows = unread_reads(run->plan->workflows, maps.runs);
        writes.unread_queues = queues_not_read(*run, maps.counts);
        return writes;
    });
    auto shares = co_await shares_job;
    UnreadReads unread_workflows = unread_reads(run->plan->workflows, services::RunsMap{});
    UnreadReads unread_queues = queues_not_read(*run, {});
    if (shares.ok()) {
        unread_workflows = std::move(shares.value().unread_workflows);
        unread_queues = std::move(shares.value().unread_queues);
        // A slice of chains a turn: a thousand chains moved in and shown at once would hold the
        // window up for more than a frame.
        const std::size_t total = shares.value().results.size();
        const std::uint64_t now = unix_now(run->clock);
        for (std::size_t first = 0; first < total; first += kChainsWrittenPerTurn) {
            if (first != 0) co_await ui::next_turn();
            write_chains(*run, shares.value(), first,
                         std::min(first + kChainsWrittenPerTurn, total), now);
        }
        // What the writes leave of the shares was made on the pool and is dropped there: thousands
        // of small blocks from another thread's heap, freed here, took the window more than a
        // frame.
        ui::run_on_pool([left = std::make_shared<ChainWrites>(
                             std::move(shares).value())]() mutable { left.reset(); });
    } else {
        tally.note(shares.failure());
    }

    const auto& poll = run->poll;
    if (run->no_namespace && !run->plan->queues.empty() && !poll.no_namespace_noted.peek()) {
        poll.no_namespace_noted.set(true);
        records::log_activity(ActivityLevel::Info, "Home poll without queues",
                              fmt::format("{}/{}", config.resource_group, config.app_name),
                              std::string(services::kQueuesNotReadNote));
    }
    if (tally.count != 0) {
        records::log_activity(ActivityLevel::Error, "Home poll read errors",
                              fmt::format("{} error(s)", tally.count),
                              fmt::format("{}", fmt::join(tally.texts, "\n")));
    }
    poll.poll_error_count.set(tally.count);
    poll.poll_errors.set(tally.texts);
    poll.unread_workflows.set(std::move(unread_workflows));
    poll.unread_queues.set(std::move(unread_queues));
    poll.poll_failure.set(tally.failure);
    poll.sweep_duration_secs.set(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    poll.last_sweep_at.set(unix_now(run->clock));

    const std::uint64_t interval = poll.poll_interval_secs.peek();
    const std::uint64_t old_backoff = poll.poll_backoff_secs.peek();
    const auto& failure = tally.failure;
    const std::uint64_t backoff = next_backoff(
        failure ? std::optional(failure->error_class) : std::nullopt, interval, old_backoff);
    poll.poll_backoff_secs.set(backoff);
    if (failure) {
        auto entry = services::poll_error_entry(*failure, backoff + interval);
        // The resource refused: the Logic App for its run history, the namespace for its queues.
        const bool queues = failure->read == services::FailedRead::QueueCounts;
        records::log_activity(entry.level, std::move(entry.action),
                              fmt::format("{}/{}", config.resource_group,
                                          queues ? run->namespace_name : config.app_name),
                              std::move(entry.detail));
    }
    poll.sweep_running.set(false);
}

}  // namespace

void start_home_sweep(const session::ProfileSession& session, const HomePollSignals& poll,
                      LocalClockSource clock) {
    // Nothing to sweep before the chains are known; an empty sweep would put off the first one.
    const auto& plan = poll.plan.peek();
    if (poll.sweep_running.peek() || !plan || plan->chains.empty()) return;
    auto run = std::make_shared<SweepRun>();
    run->session = session;
    run->poll = poll;
    run->clock = clock;
    run->plan = plan;
    run->namespace_name = session.config.sb_namespace;
    if (run->namespace_name.empty())
        run->namespace_name = session.found_namespace.peek().value_or("");
    run->no_namespace = run->namespace_name.empty() && session.no_namespace_found.peek();
    run->deeper = deeper_reads(session.runs_by_chain.peek());
    run->names = session.chain_names.peek();
    poll.sweep_running.set(true);
    ui::spawn(
        [run = std::shared_ptr<const SweepRun>(std::move(run))] { return home_sweep_task(run); });
}

void start_home_poll_tasks(const session::ProfileSession& session, const HomePollSignals& poll,
                           LocalClockSource clock) {
    ui::spawn([session, poll, clock]() -> ui::Task {
        for (;;) {
            if (poll.polling_enabled.peek() && !poll.sweep_running.peek() &&
                !session.chains.peek().empty() &&
                sweep_due(unix_now(clock), poll.last_sweep_at.peek(),
                          poll.poll_interval_secs.peek(), poll.poll_backoff_secs.peek())) {
                start_home_sweep(session, poll, clock);
            }
            co_await ui::sleep(2s);
        }
    });
    ui::spawn([poll]() -> ui::Task {
        for (;;) {
            co_await ui::sleep(15s);
            poll.clock_tick.set(poll.clock_tick.peek() + 1);
        }
    });
}

}  // namespace zolm::features
