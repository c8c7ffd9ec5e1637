#pragma once
// The Home tab's figures as plain values and pure functions: the labels of times, ages and error
// texts, the poll's schedule and back-off, the sweep's error tally, and the sections and tiles
// derived from the session's maps and the profile's caches. No signal, no file, no clock of its
// own: the present and the local time zone come in as a LocalClock.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "records/activity_log.hpp"
#include "records/chain_health.hpp"
#include "records/chain_records.hpp"
#include "records/resource_health.hpp"
#include "services/chain_health_sweep.hpp"
#include "services/kpi.hpp"
#include "session/profile_session.hpp"

namespace zolm::features {

// ---- labels --------------------------------------------------------------------------------

// Local "%H:%M" on today's local date, else "%d %b %H:%M".
std::string home_time_label(std::int64_t utc_secs, const LocalClock& clock);
// "never" for 0 and for a time outside years 1 to 9999; else home_time_label.
std::string home_unix_time_label(std::int64_t unix_secs, const LocalClock& clock);
// "never" for 0; "{}s ago", "{}m ago", "{}h ago", "{}d ago" (a future time is 0 seconds ago).
std::string home_age_label(std::uint64_t unix_secs, const LocalClock& clock);
// "(just now)" under a minute (also in the future), "({}m)", "({}h)", "({}d)".
std::string home_paren_age_label(std::int64_t utc_secs, const LocalClock& clock);
// Time since the start: "{}s", "{}m {}s", "{}h {}m"; a future start is "0s".
std::string home_duration_label(std::int64_t utc_secs, const LocalClock& clock);
// The first line, trimmed, cut to 160 characters (not bytes) and "…".
std::string home_error_first_line(std::string_view text);

// ---- the poll ------------------------------------------------------------------------------

inline constexpr std::uint64_t kThrottleBackoffSecs = 60;
inline constexpr std::uint64_t kMaxBackoffSecs = 300;
inline constexpr std::size_t kStoredPollErrors = 5;
inline constexpr std::uint32_t kHomeRunDepth = 10;

// The back-off after a sweep: a throttled sweep starts at a minute, another classified failure
// at the interval; each further one doubles it up to five minutes. A clean sweep halves it while
// it is above the interval, then drops it.
std::uint64_t next_backoff(std::optional<services::PollErrorClass> error_class,
                           std::uint64_t interval, std::uint64_t old_backoff);

// Whether the scheduler starts a sweep now (the first one at once).
bool sweep_due(std::uint64_t now, std::uint64_t last_sweep_at, std::uint64_t interval,
               std::uint64_t backoff);

// A sweep of some chains and what it reads: every distinct workflow (steps and parallel entries)
// and every distinct queue, each once, in name order. The sweep reads it, and the poll interval
// and its cost are worked out from it.
struct SweepPlan {
    session::ChainList chains;
    std::vector<std::string> workflows;
    std::vector<std::string> queues;

    // Azure calls of one sweep: one a workflow, one a queue.
    std::size_t calls() const { return workflows.size() + queues.size(); }
};
SweepPlan sweep_plan(session::ChainList chains);

// The interval that keeps a sweep of `calls` under two calls per second: 10, 30, 60 or 300.
std::uint64_t recommended_poll_interval(std::size_t calls);

// The chains of the plan that read a workflow (as a step or a parallel entry) or a queue, by
// display name: "chain A", "chains A, B", past three "chains A, B, C and 2 more".
std::string reading_chains(const SweepPlan& plan, const session::ChainNames& names,
                           services::FailedRead read, std::string_view name);
// A failed read of the sweep as its error line shows it: the read and the first line of the
// error, then the chains that read it, so that a notice cut to its first characters still says
// why: "Counts of queue q1: {error's first line} (chain A)", then the error's further lines.
std::string sweep_failure_line(const SweepPlan& plan, const session::ChainNames& names,
                               services::FailedRead read, std::string_view name,
                               std::string_view error);

// The failures of one sweep: all counted, the first five distinct texts kept, the first classified
// one deciding the class (and so the read its texts name).
struct SweepTally {
    std::size_t count = 0;
    std::vector<std::string> texts;
    std::optional<services::PollFailure> failure;

    // A failed read with its text and, when Azure's answer has a class, that class with the read
    // it came from; an empty text (a job that died) is counted only.
    void note(std::string text, std::optional<services::PollFailure> read_failure = std::nullopt);
};

// The workflows or queues a sweep meant to read and did not (a read failed, or the sweep stopped
// before it), by name in plan order, and how many it meant to read.
struct UnreadReads {
    std::vector<std::string> names;
    std::size_t planned = 0;

    // Nothing was read of what was planned.
    bool none_read() const { return planned != 0 && names.size() == planned; }

    bool operator==(const UnreadReads&) const = default;
};
// `read` is keyed by the names read (a runs or counts map).
template <class ReadMap>
UnreadReads unread_reads(const std::vector<std::string>& planned, const ReadMap& read) {
    UnreadReads unread{.names = {}, .planned = planned.size()};
    for (const auto& name : planned) {
        if (!read.contains(name)) unread.names.push_back(name);
    }
    return unread;
}

// ---- sections ------------------------------------------------------------------------------

// The earliest start the "Still failing" card lists: local midnight for 1 day (or now less a day
// when midnight is ambiguous), else that many days before now.
std::int64_t failing_window_start(int window_days, const LocalClock& clock);

// The names point into the digests the rows were made from, which must outlive them: a render
// makes rows for every failing workflow of the estate and shows a few.
struct FailingRow {
    std::string_view chain;
    std::string_view workflow;
    std::string_view run;
    std::uint64_t consecutive_failures = 0;
    std::int64_t failed_at = 0;  // Unix seconds

    bool operator==(const FailingRow&) const = default;
};
// Workflows whose newest finished run failed at or after `window_start`, newest failure first.
std::vector<FailingRow> failing_rows(const session::RunDigestsByChain& runs,
                                     std::int64_t window_start);

// Like FailingRow, the names point into the digests.
struct LiveRun {
    std::vector<std::string_view> chain_keys;  // ascending, no repeats
    std::string_view workflow;
    std::string_view run;
    std::int64_t started = 0;

    bool operator==(const LiveRun&) const = default;
};
// Every distinct running run (by workflow and run name), oldest first.
std::vector<LiveRun> running_runs(const session::RunDigestsByChain& runs);
std::size_t running_chain_count(const std::vector<LiveRun>& runs);

// The newest time of a chain-label -> Unix-seconds map (checks, count reads); 0 when empty.
std::uint64_t newest_time(const session::LastCheckedMap& times);

// What the digests hold in all.
struct HeldRuns {
    std::size_t runs = 0;
    // The running runs that looked stuck when they were read, summed over the chains as their
    // health sums them: a workflow of two chains counts in each.
    std::uint64_t stuck = 0;
    std::int64_t newest_read = 0;  // Unix seconds; 0 with nothing read

    bool operator==(const HeldRuns&) const = default;
};
HeldRuns held_runs(const session::RunDigestsByChain& runs);

struct DeadLetterRow {
    std::string queue;
    std::string chain;
    std::int64_t dead_letters = 0;

    bool operator==(const DeadLetterRow&) const = default;
};
// Every (chain, queue) with dead letters, largest first.
std::vector<DeadLetterRow> dead_letter_rows(const session::QueueCountsByChain& counts);

std::vector<services::Regression> regressions_list(const records::HistorySnapshot& history);
// The newest last sample of any chain; 0 without samples.
std::uint64_t newest_history_at(const records::HistorySnapshot& history);

// Resources whose state is not a healthy one or whose availability is down.
std::size_t unhealthy_resource_count(const std::vector<records::ResourceHealthRow>& rows);

// A count summed over one read per Function App (its settings, its identity's roles), leaving
// out the reads that failed.
struct PartialCount {
    std::size_t count = 0;
    std::size_t reads = 0;     // reads made
    std::size_t left_out = 0;  // of them, failed and not in the count

    bool operator==(const PartialCount&) const = default;
};
// The figure: "—" when every read failed (there were some), else the count.
std::string partial_count_figure(const PartialCount& figure);

// "run {}", a name longer than 14 characters shown as "…" and its last 13.
std::string short_run_label(std::string_view run);

}  // namespace zolm::features
