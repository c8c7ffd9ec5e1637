#include "features/home/home_state.hpp"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <unordered_map>

#include <fmt/format.h>

#include "base/clock.hpp"
#include "base/text.hpp"

namespace zolm::features {

namespace {

using services::PollErrorClass;

constexpr std::int64_t kDay = 86'400;
// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59Z.
constexpr std::int64_t kEarliestLabelled = -62'135'596'800;
constexpr std::int64_t kLatestLabelled = 253'402'300'799;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

std::chrono::year_month_day civil_day(std::int64_t local_secs) {
    return std::chrono::year_month_day{
        std::chrono::sys_days{std::chrono::days{floor_div(local_secs, kDay)}}};
}

// Counts characters of UTF-8 text: every byte that does not continue a sequence.
std::size_t utf8_prefix_bytes(std::string_view text, std::size_t characters) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (seen == characters) return i;
        ++seen;
    }
    return text.size();
}

}  // namespace

HomeClock system_home_clock() {
    return HomeClock{static_cast<std::int64_t>(unix_seconds_now()), [](std::int64_t at) {
                         const time_t t = static_cast<time_t>(at);
                         struct tm local {};
                         if (!localtime_r(&t, &local)) return std::int64_t{0};
                         return static_cast<std::int64_t>(local.tm_gmtoff);
                     }};
}

// ---- labels --------------------------------------------------------------------------------

std::string home_time_label(std::int64_t utc_secs, const HomeClock& clock) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::int64_t local = utc_secs + clock.offset_at(utc_secs);
    const std::int64_t today = clock.now + clock.offset_at(clock.now);
    const std::int64_t of_day = local - floor_div(local, kDay) * kDay;
    const auto hour = of_day / 3600;
    const auto minute = of_day % 3600 / 60;
    const auto date = civil_day(local);
    if (date == civil_day(today)) return fmt::format("{:02}:{:02}", hour, minute);
    return fmt::format("{:02} {} {:02}:{:02}", static_cast<unsigned>(date.day()),
                       kMonths[static_cast<unsigned>(date.month()) - 1], hour, minute);
}

std::string home_unix_time_label(std::int64_t unix_secs, const HomeClock& clock) {
    if (unix_secs == 0 || unix_secs < kEarliestLabelled || unix_secs > kLatestLabelled)
        return "never";
    return home_time_label(unix_secs, clock);
}

std::string home_age_label(std::uint64_t unix_secs, const HomeClock& clock) {
    if (unix_secs == 0) return "never";
    const auto now = static_cast<std::uint64_t>(std::max<std::int64_t>(clock.now, 0));
    const std::uint64_t age = now > unix_secs ? now - unix_secs : 0;
    if (age < 60) return fmt::format("{}s ago", age);
    if (age < 3600) return fmt::format("{}m ago", age / 60);
    if (age < kDay) return fmt::format("{}h ago", age / 3600);
    return fmt::format("{}d ago", age / kDay);
}

std::string home_paren_age_label(std::int64_t utc_secs, const HomeClock& clock) {
    const std::int64_t s = clock.now - utc_secs;
    if (s < 60) return "(just now)";
    if (s < 3600) return fmt::format("({}m)", s / 60);
    if (s < kDay) return fmt::format("({}h)", s / 3600);
    return fmt::format("({}d)", s / kDay);
}

std::string home_duration_label(std::int64_t utc_secs, const HomeClock& clock) {
    const std::int64_t s = clock.now - utc_secs;
    const std::int64_t m = std::max<std::int64_t>(s, 0);
    if (s < 60) return fmt::format("{}s", m);
    if (s < 3600) return fmt::format("{}m {}s", m / 60, m % 60);
    return fmt::format("{}h {}m", m / 3600, m % 3600 / 60);
}

std::string home_error_first_line(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    if (line.size() < text.size() && line.ends_with('\r')) line.remove_suffix(1);
    line = trim(line);
    const std::size_t cut = utf8_prefix_bytes(line, 160);
    if (cut == line.size()) return std::string(line);
    return std::string(line.substr(0, cut)) + "…";
}

// ---- the poll ------------------------------------------------------------------------------

std::uint64_t next_backoff(std::optional<PollErrorClass> error_class, std::uint64_t interval,
                           std::uint64_t old_backoff) {
    if (!error_class) {
        if (old_backoff == 0) return 0;
        return old_backoff > interval ? old_backoff / 2 : 0;
    }
    const std::uint64_t base =
        *error_class == PollErrorClass::Throttled ? kThrottleBackoffSecs : interval;
    const std::uint64_t grown = old_backoff == 0 ? base : std::max(2 * old_backoff, base);
    return std::min(grown, kMaxBackoffSecs);
}

bool sweep_due(std::uint64_t now, std::uint64_t last_sweep_at, std::uint64_t interval,
               std::uint64_t backoff) {
    return last_sweep_at == 0 || now >= last_sweep_at + interval + backoff;
}

std::uint64_t recommended_poll_interval(std::size_t calls) {
    const std::size_t r = calls - calls / 2;
    if (r < 11) return 10;
    if (r < 31) return 30;
    if (r < 61) return 60;
    return 300;
}

SweepPlan sweep_plan(session::ChainList chains) {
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

void SweepTally::note(std::string text, std::optional<services::PollErrorClass> read_class) {
    ++count;
    if (!error_class) error_class = read_class;
    if (text.empty()) return;
    if (texts.size() < kStoredPollErrors &&
        std::find(texts.begin(), texts.end(), text) == texts.end())
        texts.push_back(std::move(text));
}

std::string partial_count_figure(const PartialCount& figure) {
    if (figure.reads != 0 && figure.left_out == figure.reads) return "—";
    return std::to_string(figure.count);
}

// ---- sections ------------------------------------------------------------------------------

std::int64_t failing_window_start(int window_days, const HomeClock& clock) {
    if (window_days > 1) return clock.now - window_days * kDay;
    const std::int64_t local_now = clock.now + clock.offset_at(clock.now);
    const std::int64_t midnight = floor_div(local_now, kDay) * kDay;  // local seconds
    // The instants whose local time is that midnight, tried with the offsets in force around it.
    std::set<std::int64_t> found;
    for (const std::int64_t probe : {clock.now, midnight - clock.offset_at(clock.now) - kDay / 2,
                                     midnight - clock.offset_at(clock.now) + kDay / 2}) {
        const std::int64_t candidate = midnight - clock.offset_at(probe);
        if (candidate + clock.offset_at(candidate) == midnight) found.insert(candidate);
    }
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
    std::unordered_map<Seen, std::size_t, SeenHash> index;
    for (const auto& [chain, workflows] : runs) {
        for (const auto& [workflow, digest] : workflows) {
            for (const auto& run : digest.running) {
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
    std::stable_sort(live.begin(), live.end(), [](const LiveRun& a, const LiveRun& b) {
        if (a.started != b.started) return a.started < b.started;
        return a.workflow < b.workflow;
    });
    return live;
}

std::size_t running_chain_count(const std::vector<LiveRun>& runs) {
    std::set<std::string_view> chains;
    for (const auto& run : runs)
        chains.insert(run.chain_keys.begin(), run.chain_keys.end());
    return chains.size();
}

std::size_t runs_checked(const session::RunDigestsByChain& runs) {
    std::size_t total = 0;
    for (const auto& [chain, workflows] : runs) {
        for (const auto& [workflow, digest] : workflows)
            total += digest.runs;
    }
    return total;
}

std::vector<DeadLetterRow> dead_letter_rows(const session::QueueCountsByChain& counts) {
    std::vector<DeadLetterRow> rows;
    for (const auto& [chain, queues] : counts) {
        for (const auto& [queue, tally] : queues) {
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
        if (auto regression = services::detect_regression(chain, points))
            list.push_back(std::move(*regression));
    }
    return list;
}

std::uint64_t newest_history_at(const records::HistorySnapshot& history) {
    std::uint64_t newest = 0;
    for (const auto& [chain, points] : history.chains) {
        if (!points.empty()) newest = std::max(newest, points.back().ts);
    }
    return newest;
}

std::size_t unhealthy_resource_count(const std::vector<records::ResourceHealthRow>& rows) {
    return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [](const auto& row) {
        const bool healthy_state = row.state == "Active" || row.state == "Succeeded" ||
                                   row.state == "Running" || row.state == "Enabled";
        return !healthy_state || row.health == "Unavailable" || row.health == "Degraded";
    }));
}

std::string display_name(const session::ChainNames& names, std::string_view key) {
    std::string name(key);
    const auto it = names.find(name);
    return it == names.end() ? name : it->second;
}

std::string short_run_label(std::string_view run) {
    if (utf8_prefix_bytes(run, 14) == run.size()) return fmt::format("run {}", run);
    // The last 13 characters.
    std::size_t start = run.size();
    for (int seen = 0; seen < 13 && start > 0;) {
        --start;
        if ((static_cast<unsigned char>(run[start]) & 0xC0) != 0x80) ++seen;
    }
    return fmt::format("run …{}", run.substr(start));
}

}  // namespace zolm::features
