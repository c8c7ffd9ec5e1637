/*
 * Turns times, session maps and cached records into labels, rows and figures, and does the
 * arithmetic of the poll's schedule. Results depend on the arguments alone, with the present
 * passed in as a clock, and nothing is kept between calls except in a SweepTally, which gathers
 * failures as they are noted. A plan's distinct names give the number of calls an interval is
 * chosen for, and its chains supply the wording of a failed read. Rows of failing and running runs
 * hold views into the digests passed in, so those digests must outlive them.
 */
#include "features/home/home_state.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <unordered_map>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/text.hpp"
#include "base/time_text.hpp"
#include "base/utf8.hpp"
#include "records/chain_names.hpp"
#include "services/chain_poll.hpp"

namespace zolm::features {

namespace {

using services::PollErrorClass;

constexpr std::int64_t kDay = 86'400;
// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59Z.
constexpr std::int64_t kEarliestLabelled = -62'135'596'800;
constexpr std::int64_t kLatestLabelled = 253'402'300'799;

}  // namespace

// ---- labels --------------------------------------------------------------------------------

std::string home_time_label(std::int64_t utc_secs, const LocalClock& clock) {
    const LocalTime at = local_time(utc_secs, clock);
    if (at.today) return fmt::format("{:02}:{:02}", at.hour, at.minute);
    // Months count from 1 and the table from 0, so March (3) reads entry 2.
    return fmt::format("{:02} {} {:02}:{:02}", static_cast<unsigned>(at.date.day()),
                       kMonthAbbreviations[static_cast<unsigned>(at.date.month()) - 1], at.hour,
                       at.minute);
}

std::string home_unix_time_label(std::int64_t unix_secs, const LocalClock& clock) {
    if (unix_secs == 0 || unix_secs < kEarliestLabelled || unix_secs > kLatestLabelled)
        return "never";
    return home_time_label(unix_secs, clock);
}

std::string home_age_label(std::uint64_t unix_secs, const LocalClock& clock) {
    if (unix_secs == 0) return "never";
    // A clock before 1970 is raised to 0, as the cast would turn a negative value into a huge one.
    // The comparison below likewise keeps the unsigned subtraction from wrapping when the time
    // lies ahead of the clock.
    const auto now = static_cast<std::uint64_t>(std::max<std::int64_t>(clock.now, 0));
    const std::uint64_t age = now > unix_secs ? now - unix_secs : 0;
    return age_count(static_cast<std::int64_t>(age)) + " ago";
}

std::string home_paren_age_label(std::int64_t utc_secs, const LocalClock& clock) {
    const std::int64_t s = clock.now - utc_secs;
    if (s < 60) return "(just now)";
    return fmt::format("({})", age_count(s));
}

std::string home_duration_label(std::int64_t utc_secs, const LocalClock& clock) {
    const std::int64_t s = clock.now - utc_secs;
    // Still seconds, with a future start raised to 0: 125 gives "2m 5s" and 3725 gives "1h 2m".
    const std::int64_t m = std::max<std::int64_t>(s, 0);
    if (s < 60) return fmt::format("{}s", m);
    if (s < 3600) return fmt::format("{}m {}s", m / 60, m % 60);
    return fmt::format("{}h {}m", m / 3600, m % 3600 / 60);
}

std::string home_error_first_line(std::string_view text) {
    const std::string_view line = first_line(text);
    // The byte length of the first 160 characters, so the cut can't split a multi-byte character.
    // It equals the line's size when the whole line fits.
    const std::size_t cut = utf8_prefix_bytes(line, 160);
    if (cut == line.size()) return std::string(line);
    return std::string(line.substr(0, cut)) + "…";
}

// ---- the poll ------------------------------------------------------------------------------

std::uint64_t next_backoff(std::optional<PollErrorClass> error_class, std::uint64_t interval,
                           std::uint64_t old_backoff) {
    // Without an error class the wait eases off. At an interval of 30, a back-off of 300 goes to
    // 150, 75, 37, 18 and then 0, because 18 is no longer above the interval.
    if (!error_class) {
        if (old_backoff == 0) return 0;
        return old_backoff > interval ? old_backoff / 2 : 0;
    }
    const std::uint64_t base =
        *error_class == PollErrorClass::Throttled ? kThrottleBackoffSecs : interval;
    // Doubling never lands below the base of the present class: after a back-off of 10, a
    // throttled sweep gives 60, not 20. Repeated throttling from 0 runs 60, 120, 240, then 300 at
    // the cap.
    const std::uint64_t grown = old_backoff == 0 ? base : std::max(2 * old_backoff, base);
    return std::min(grown, kMaxBackoffSecs);
}

bool sweep_due(std::uint64_t now, std::uint64_t last_sweep_at, std::uint64_t interval,
               std::uint64_t backoff) {
    // Zero means no sweep has ended yet and is tested first. Otherwise interval and back-off add
    // up: a sweep that ended at 1000 with an interval of 30 and a back-off of 60 is followed at
    // 1090.
    return last_sweep_at == 0 || now >= last_sweep_at + interval + backoff;
}

std::uint64_t recommended_poll_interval(std::size_t calls) {
    // Half the calls, rounded up: the seconds they take at two a second. 20 calls give 10 and stay
    // on the 10-second step; 21 give 11 and move to 30.
    const std::size_t r = calls - calls / 2;
    if (r < 11) return 10;
    if (r < 31) return 30;
    if (r < 61) return 60;
    return 300;
}

SweepPlan sweep_plan(session::ChainList chains) {
    // The sets drop repeats and sort by name, so a workflow used by several chains is read once.
    // They own copies of the names, which is why the chains can be moved into the plan at the end.
    std::set<std::string> workflows;
    std::set<std::string> queues;
    for (const auto& chain : chains) {
        for (const auto& step : chain.steps)
            workflows.insert(step.workflow);
        workflows.insert(chain.parallel_entries.begin(), chain.parallel_entries.end());
        queues.insert(chain.queues.begin(), chain.queues.end());
    }
    return {
        std::move(chains), {workflows.begin(), workflows.end()}, {queues.begin(), queues.end()}};
}

std::string reading_chains(const SweepPlan& plan, const session::ChainNames& names,
                           services::FailedRead read, std::string_view name) {
    constexpr std::size_t kNamed = 3;
    std::vector<std::string> chains;
    std::size_t more = 0;
    for (const auto& chain : plan.chains) {
        // The kind of read picks the lists searched, so a queue and a workflow of the same name
        // are not confused.
        const bool reads =
            read == services::FailedRead::QueueCounts
                ? std::find(chain.queues.begin(), chain.queues.end(), name) != chain.queues.end()
                : std::any_of(chain.steps.begin(), chain.steps.end(),
                              [&](const auto& step) { return step.workflow == name; }) ||
                      std::find(chain.parallel_entries.begin(), chain.parallel_entries.end(),
                                name) != chain.parallel_entries.end();
        if (!reads) continue;
        // Later matches are only counted: five reading chains give three names "and 2 more". A
        // non-zero count therefore implies three listed names, and the plural is right.
        if (chains.size() < kNamed) {
            chains.push_back(records::chain_display_name(names, chain.label));
        } else {
            ++more;
        }
    }
    if (chains.empty()) return "no chain";  // the chains changed since
    const std::string listed = fmt::format("{}", fmt::join(chains, ", "));
    if (more != 0) return fmt::format("chains {} and {} more", listed, more);
    return fmt::format("{} {}", chains.size() == 1 ? "chain" : "chains", listed);
}

std::string sweep_failure_line(const SweepPlan& plan, const session::ChainNames& names,
                               services::FailedRead read, std::string_view name,
                               std::string_view error) {
    // Trimmed first, so that a leading line break does not leave the reason empty.
    const std::string_view reason = trim(error);
    const auto line_end = reason.find('\n');
    // The remainder keeps its leading line break, so it starts on a new line after the chains:
    // "timeout\ndetail" becomes "…: timeout (chain A)\ndetail".
    const std::string_view rest =
        line_end == std::string_view::npos ? std::string_view() : reason.substr(line_end);
    return fmt::format("{}: {} ({}){}", services::failed_read_subject(read, name),
                       first_line(reason), reading_chains(plan, names, read, name), rest);
}

// Count and class are taken before the text is looked at, so an empty, repeated or surplus text
// still counts and can still set the class. Seven failures with two different texts give a count
// of 7 and two texts. A failure without a class leaves the place open for a later one that has it.
void SweepTally::note(std::string text, std::optional<services::PollFailure> read_failure) {
    ++count;
    if (!failure) failure = read_failure;
    if (text.empty()) return;
    if (texts.size() < kStoredPollErrors &&
        std::find(texts.begin(), texts.end(), text) == texts.end())
        texts.push_back(std::move(text));
}

std::string partial_count_figure(const PartialCount& figure) {
    // With no reads at all the count is shown, not the dash, which is kept for reads that all
    // failed.
    if (figure.reads != 0 && figure.left_out == figure.reads) return "—";
    return std::to_string(figure.count);
}

// ---- sections ------------------------------------------------------------------------------

std::int64_t failing_window_start(int window_days, const LocalClock& clock) {
    if (window_days > 1) return clock.now - window_days * kDay;
    // The local date's midnight counted as if local time were UTC; an offset must be subtracted to
    // get the real instant.
    const std::int64_t midnight =  // local seconds
        std::chrono::sys_days{local_time(clock.now, clock).date}.time_since_epoch().count() * kDay;
    // The instants whose local time is that midnight, tried with the offsets in force around it.
    std::set<std::int64_t> found;
    // The offset at midnight may differ from the present one, so offsets from half a day on either
    // side are tried as well.
    for (const std::int64_t probe : {clock.now, midnight - clock.offset_at(clock.now) - kDay / 2,
                                     midnight - clock.offset_at(clock.now) + kDay / 2}) {
        const std::int64_t candidate = midnight - clock.offset_at(probe);
        // A candidate counts only if its own offset leads back to midnight. If clocks went from +2
        // h to +1 h at 03:00 today, the present offset yields an instant that was 01:00 local and
        // is rejected, while the earlier probe finds the true midnight. The set merges probes that
        // agree.
        if (candidate + clock.offset_at(candidate) == midnight) found.insert(candidate);
    }
    // A clock change across midnight can make it occur twice or not at all, leaving two candidates
    // or none; the last 24 hours are used then.
    if (found.size() == 1) return *found.begin();
    return clock.now - kDay;
}

std::vector<FailingRow> failing_rows(const session::RunDigestsByChain& runs,
                                     std::int64_t window_start) {
    std::vector<FailingRow> rows;
    for (const auto& [chain, workflows] : runs) {
        for (const auto& [workflow, digest] : workflows) {
            const auto& failure = digest.newest_failure;
            if (!failure || failure->started < window_start) continue;
            rows.push_back({chain, workflow, failure->run, failure->streak, failure->started});
        }
    }
    // A stable sort keeps rows with equal failure times in the order of the maps.
    std::stable_sort(rows.begin(), rows.end(), [](const FailingRow& a, const FailingRow& b) {
        return a.failed_at > b.failed_at;
    });
    return rows;
}

std::vector<LiveRun> running_runs(const session::RunDigestsByChain& runs) {
    struct Seen {
        std::string_view workflow;
        std::string_view run;
        bool operator==(const Seen&) const = default;
    };
    struct SeenHash {
        std::size_t operator()(const Seen& s) const {
            const std::hash<std::string_view> hash;
            return hash(s.workflow) * 31 + hash(s.run);
        }
    };
    std::vector<LiveRun> live;
    // Maps a run to its position in the list rather than its address, since growing the vector can
    // move the elements.
    std::unordered_map<Seen, std::size_t, SeenHash> index;
    for (const auto& [chain, workflows] : runs) {
        for (const auto& [workflow, digest] : workflows) {
            for (const auto& run : digest.running) {
                // The size before the push is the position a new run is about to take; for a run
                // already seen, the stored position stays. A run found under chains A and B thus
                // becomes one entry with both keys.
                auto [it, fresh] = index.try_emplace({workflow, run.run}, live.size());
                if (fresh) live.push_back({{}, workflow, run.run, run.started});
                live[it->second].chain_keys.push_back(chain);
            }
        }
    }
    // The chains come in ascending order; one chain can list a run twice.
    for (auto& run : live)
        run.chain_keys.erase(std::unique(run.chain_keys.begin(), run.chain_keys.end()),
                             run.chain_keys.end());
    // Runs with the same start are ordered by workflow name, and beyond that stay in the order
    // they were found.
    std::stable_sort(live.begin(), live.end(), [](const LiveRun& a, const LiveRun& b) {
        if (a.started != b.started) return a.started < b.started;
        return a.workflow < b.workflow;
    });
    return live;
}

std::size_t running_chain_count(const std::vector<LiveRun>& runs) {
    // A chain with several runs counts once: runs of chains A, B and of B alone give 2.
    std::set<std::string_view> chains;
    for (const auto& run : runs)
        chains.insert(run.chain_keys.begin(), run.chain_keys.end());
    return chains.size();
}

std::uint64_t newest_time(const session::LastCheckedMap& times) {
    std::uint64_t newest = 0;
    for (const auto& [label, at] : times)
        newest = std::max(newest, at);
    return newest;
}

HeldRuns held_runs(const session::RunDigestsByChain& runs) {
    HeldRuns held;
    for (const auto& [chain, workflows] : runs) {
        for (const auto& [workflow, digest] : workflows) {
            // Summed per chain without merging, unlike the running runs above, so a workflow held
            // under two chains adds its runs twice.
            held.runs += digest.runs;
            held.stuck += digest.stuck;
            held.newest_read =
                std::max(held.newest_read,
                         std::chrono::floor<std::chrono::seconds>(digest.read_at.time_since_epoch())
                             .count());
        }
    }
    return held;
}

std::vector<DeadLetterRow> dead_letter_rows(const session::QueueCountsByChain& counts) {
    std::vector<DeadLetterRow> rows;
    for (const auto& [chain, queues] : counts) {
        for (const auto& [queue, tally] : queues) {
            // The second number of the pair is the dead-letter count. A queue shared by two chains
            // gets a row under each.
            if (tally.second > 0) rows.push_back({queue, chain, tally.second});
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const DeadLetterRow& a, const DeadLetterRow& b) {
        return a.dead_letters > b.dead_letters;
    });
    return rows;
}

std::vector<services::Regression> regressions_list(const records::HistorySnapshot& history) {
    std::vector<services::Regression> list;
    for (const auto& [chain, points] : history.chains) {
        // Chains for which no regression is detected add nothing, so the list can be empty; the
        // others keep the order of the history.
        if (auto regression = services::detect_regression(chain, points))
            list.push_back(std::move(*regression));
    }
    return list;
}

std::uint64_t newest_history_at(const records::HistorySnapshot& history) {
    std::uint64_t newest = 0;
    for (const auto& [chain, points] : history.chains) {
        // Only the last sample is looked at, which relies on each chain's points being in time
        // order. The check for empty comes first because back() needs an element.
        if (!points.empty()) newest = std::max(newest, points.back().ts);
    }
    return newest;
}

std::size_t unhealthy_resource_count(const std::vector<records::ResourceHealthRow>& rows) {
    return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [](const auto& row) {
        // States are matched exactly, so an empty or unfamiliar one counts as unhealthy, whereas
        // an unfamiliar health value does not. A resource failing on both counts once.
        const bool healthy_state = row.state == "Active" || row.state == "Succeeded" ||
                                   row.state == "Running" || row.state == "Enabled";
        return !healthy_state || row.health == "Unavailable" || row.health == "Degraded";
    }));
}

std::string short_run_label(std::string_view run) {
    // Measured in characters, not bytes. A name of 14 fits as it is; a longer one becomes the
    // ellipsis and 13 characters, again 14 wide.
    if (utf8_prefix_bytes(run, 14) == run.size()) return fmt::format("run {}", run);
    return fmt::format("run …{}", run.substr(utf8_suffix_start(run, 13)));
}

}  // namespace zolm::features
