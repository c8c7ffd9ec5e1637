/*
 * Turns the data the view holds into texts, CSS classes and small value structs, without touching
 * signals or nodes. `step_kpis` comes first: it condenses the held runs into figures per workflow,
 * and the header figures, the sample label and the duration cards are all computed from that list.
 * The remaining functions each map one status, link, run or error set to what a row or notice
 * shows. No state is kept between calls; apart from the clock read in `step_kpis`, results follow
 * from the arguments.
 */
#include "features/chain_detail/chain_detail_state.hpp"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/text.hpp"
#include "base/time_text.hpp"
#include "features/common/number_text.hpp"
#include "features/common/time_labels.hpp"
#include "graph/link_kind.hpp"
#include "services/rfc3339.hpp"

namespace zolm::features {

namespace {

// Compared with lowered text, so each entry must be written in lower case or it can never match.
constexpr std::string_view kNetworkMarkers[] = {
    "ip has been prevented", "public network access is disabled", "not allowed to access",
    "ipnotallowed",          "networkrulesetrestriction",         "forbiddenip",
};

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace

// Two ways to match: "firewall" and "denied" both present, in any order and at any distance, or
// any single marker. "Denied by firewall rule" passes the first test, while "firewall" alone
// passes neither.
bool is_network_restricted_error(std::string_view text) {
    const std::string lowered = ascii_lower(text);
    if (contains(lowered, "firewall") && contains(lowered, "denied")) return true;
    return std::any_of(std::begin(kNetworkMarkers), std::end(kNetworkMarkers),
                       [&](std::string_view marker) { return contains(lowered, marker); });
}

std::int64_t dead_letter_total(const session::QueueCounts& counts) {
    std::int64_t total = 0;
    for (const auto& [queue, pair] : counts)
        total += pair.second;
    return total;
}

// With three failed reads of which two are refusals, the notice speaks of 2 queues and leaves the
// third unmentioned until the refusals are gone.
std::optional<Notice> queue_notice(const session::QueueErrors& errors,
                                   const session::QueueCounts& counts, bool namespace_known,
                                   bool no_namespace) {
    std::size_t refused = 0;
    // Points at the first refusal's text inside `errors`, which outlives the call; it also serves
    // as the flag that one was found.
    const std::string* refused_text = nullptr;
    for (const auto& [queue, text] : errors) {
        if (!is_network_restricted_error(text)) continue;
        ++refused;
        if (!refused_text) refused_text = &text;
    }
    if (refused_text) {
        return Notice{"queue-ip-warn", *refused_text,
                      fmt::format("⚠ Active / Dead-Letter counts unavailable for {} queue(s) — "
                                  "your client IP looks blocked by the Service Bus namespace's "
                                  "network rules. Add your IP to the namespace firewall "
                                  "allow-list (Azure Portal → Service Bus → Networking) and "
                                  "re-check.",
                                  refused)};
    }
    if (!errors.empty()) {
        // The count covers all failures, but the hover text is only that of the first queue in the
        // map's order.
        return Notice{
            "queue-ip-warn", errors.begin()->second,
            fmt::format("⚠ Could not read queue counts for {} queue(s). Hover for details.",
                        errors.size())};
    }
    // Tested after the errors, so counts that loaded for some queues do not hide a failure on
    // others.
    if (!counts.empty()) return std::nullopt;
    const std::string title =
        "Active / Dead-Letter counts are fetched on demand to avoid hammering Azure on every "
        "render.";
    if (namespace_known) {
        return Notice{"queue-hint", title,
                      "ℹ Active / Dead-Letter counts are not loaded yet — press the Check button "
                      "above to fetch them."};
    }
    if (no_namespace) {
        return Notice{"queue-hint", title,
                      "ℹ No Service Bus namespace was found for this profile, so queue counts "
                      "cannot be read; dead letters count as 0."};
    }
    return Notice{"queue-hint", title,
                  "ℹ Service Bus namespace is still being discovered (or not configured for this "
                  "profile). Counts will load after discovery completes; press Check to retry."};
}

StepKpis step_kpis(const std::vector<records::StepDetail>& steps, const services::RunsMap& runs,
                   const services::WorkflowDigests& digests) {
    // Taken once, so all workflows without a digest are judged at the same moment.
    const auto now = services::KpiClock::now();
    StepKpis kpis;
    for (const auto& step : steps) {
        const auto found = runs.find(step.workflow);
        // Steps without an entry are left out, so the result can be shorter than `steps`: look
        // figures up by workflow name, not by step index.
        if (found == runs.end()) continue;
        const auto digest = digests.find(step.workflow);
        const auto read_at = digest == digests.end() ? now : digest->second.read_at;
        kpis.emplace_back(step.workflow, services::run_kpis(found->second, read_at));
    }
    return kpis;
}

std::optional<HeaderFigures> header_figures(const StepKpis& kpis, bool holds_runs,
                                            const session::QueueCounts& counts,
                                            const records::ChainHealth* health) {
    if (holds_runs) {
        HeaderFigures figures;
        std::uint64_t total = 0;
        std::uint64_t succeeded = 0;
        // Runs are summed before dividing, which weights each step by its runs: 9 of 10 and 15 of
        // 30 give 24 of 40, so 60.0, where averaging 90 and 50 would give 70. The streak is the
        // largest of any step, not a sum.
        for (const auto& [workflow, k] : kpis) {
            total += k.total;
            succeeded += k.succeeded;
            figures.streak = std::max(figures.streak, k.failure_streak);
        }
        // With no runs in total the rate stays empty, which avoids dividing by zero and is shown
        // as "—".
        if (total != 0)
            figures.rate = static_cast<double>(succeeded) / static_cast<double>(total) * 100.0;
        figures.dead_letters = dead_letter_total(counts);
        return figures;
    }
    if (health)
        return HeaderFigures{health->success_rate, health->dead_letters, health->failure_streak};
    return std::nullopt;
}

// Uses the fullest step because a workflow that has rarely run holds few runs at any sample. Steps
// holding 20 and 50 give 50 for a sample of 100, and none for a sample of 50.
std::optional<std::size_t> shallower_sample(const StepKpis& kpis, std::uint32_t sample) {
    if (kpis.empty()) return std::nullopt;
    std::size_t held = 0;
    for (const auto& [workflow, k] : kpis)
        held = std::max<std::size_t>(held, k.total);
    if (held >= sample) return std::nullopt;
    return held;
}

// Bands apply to the unrounded rate: 94.96 is "kpi-warn" although `header_rate_text` prints it as
// "95.0%".
std::string rate_class(std::optional<double> rate) {
    if (!rate) return "";
    if (*rate >= 95.0) return "kpi-good";
    if (*rate >= 80.0) return "kpi-warn";
    return "kpi-bad";
}

std::string streak_class(std::uint64_t streak) {
    if (streak == 0) return "kpi-good";
    return streak < 3 ? "kpi-warn" : "kpi-bad";
}

std::string dead_letter_class(std::int64_t dead_letters) {
    return dead_letters == 0 ? "kpi-good" : "kpi-bad";
}

std::string header_rate_text(std::optional<double> rate) {
    return rate ? fmt::format("{:.1f}%", *rate) : "—";
}

// The average gives each step equal weight, however many runs it has: means of 10 s and 30 s give
// 20 s even if the first covers far more runs. Steps without a mean are not counted as zero.
DurationCards duration_cards(const StepKpis& kpis) {
    DurationCards cards;
    double sum = 0;
    std::size_t means = 0;
    std::optional<double> p95;
    for (const auto& [workflow, k] : kpis) {
        if (k.mean_duration_secs) {
            sum += *k.mean_duration_secs;
            ++means;
        }
        // `value_or` makes the first p95 found its own starting maximum; the optional stays empty
        // only if no step has one.
        if (k.p95_duration_secs)
            p95 = std::max(p95.value_or(*k.p95_duration_secs), *k.p95_duration_secs);
        cards.stuck += k.stuck.size();
    }
    // `means` is 0 when no step has a mean; the test avoids that division.
    cards.average = means ? duration_label(sum / static_cast<double>(means)) : "—";
    if (p95) cards.p95 = "p95: " + duration_label(*p95);
    return cards;
}

// Relies on each list being ordered newest first. The pointer refers into `runs`, so it must not
// be kept past a change to that map.
const azure::WorkflowRun* latest_run(const services::RunsMap& runs, const std::string& workflow) {
    const auto found = runs.find(workflow);
    if (found == runs.end() || found->second.empty()) return nullptr;
    return &found->second.front();
}

// Unlike `run_status_icon`, a status not named here, "Cancelled" for instance, gets the warning
// sign; "○" is kept for having no run at all.
std::string_view step_status_icon(const azure::WorkflowRun* latest) {
    if (!latest) return "○";
    const auto& status = latest->status;
    if (status == "Succeeded") return "✅";
    if (status == "Failed") return "❌";
    if (status == "Running") return "⏳";
    return "⚠";
}

std::string_view run_status_icon(std::string_view status) {
    if (status == "Succeeded") return "✅";
    if (status == "Failed") return "❌";
    if (status == "Running") return "⏳";
    if (status == "Cancelled") return "⊘";
    return "○";
}

std::string_view action_status_icon(std::string_view status) {
    if (status == "Succeeded") return "✅";
    if (status == "Failed") return "❌";
    if (status == "Running") return "⏳";
    if (status == "Skipped") return "⊘";
    return "○";
}

// There is no `default` label, so a compiler can warn when a new link kind is added without a
// case; `Other` leaves the switch for the shared return below.
std::string_view link_class(std::string_view link_type) {
    switch (chain::link_kind(link_type)) {
        case chain::LinkKind::Queue:
            return "link-queue";
        case chain::LinkKind::Invoke:
            return "link-invoke";
        case chain::LinkKind::EventGrid:
            return "link-eg";
        case chain::LinkKind::Other:
            break;
    }
    return "link-other";
}

// Only the first step's empty type reads "trigger"; an empty type further down gives an empty
// text.
std::string link_text(std::string_view link_type, std::size_t index) {
    if (link_type.empty()) return index == 0 ? "trigger" : "";
    return std::string(link_type);
}

// Null means no figures were computed and dashes all four cells. Figures over zero runs dash only
// the rate and the run count here; the duration depends on having a mean, and the streak prints
// its number.
std::array<Cell, 4> figure_cells(const services::RunKpis* kpis) {
    if (!kpis) {
        return {Cell{"col col-rate kpi-na", "—"}, Cell{"col col-runs kpi-na", "—"},
                Cell{"col col-dur kpi-na", "—"}, Cell{"col col-streak kpi-na", "—"}};
    }
    const bool any = kpis->total != 0;
    return {
        Cell{any ? "col col-rate " + rate_class(kpis->success_rate) : "col col-rate kpi-na",
             any ? whole_number(kpis->success_rate) + "%" : "—"},
        Cell{"col col-runs", any ? fmt::format("{}/{}", kpis->succeeded, kpis->total) : "—"},
        Cell{"col col-dur",
             kpis->mean_duration_secs ? duration_label(*kpis->mean_duration_secs) : "—"},
        Cell{"col col-streak " + streak_class(kpis->failure_streak),
             std::to_string(kpis->failure_streak)},
    };
}

// Walks the ", " separated parts until a queue with a route is found. For "queue:a, ServiceBus:b"
// with a route only for "b", the first part is passed over and the second gives the cell.
std::optional<EventGridCell> event_grid_cell(std::string_view trigger_info,
                                             const session::EventGridLinks& routes) {
    std::string_view rest = trigger_info;
    while (true) {
        // On the last part `cut` is `npos`, and `substr` then takes all that is left.
        const auto cut = rest.find(", ");
        const std::string_view part = rest.substr(0, cut);
        std::optional<std::string_view> queue;
        // The offsets 6 and 11 are the lengths of the two prefixes and must change with them.
        if (part.starts_with("queue:")) queue = part.substr(6);
        if (part.starts_with("ServiceBus:")) queue = part.substr(11);
        if (queue) {
            const auto found = routes.find(std::string(*queue));
            if (found != routes.end()) {
                const auto& route = found->second;
                std::string filters;
                for (const auto& f : route.filters) {
                    if (!filters.empty()) filters += " · ";
                    filters +=
                        fmt::format("{} {} {}", f.key, f.operator_, fmt::join(f.values, ","));
                }
                return EventGridCell{"⚡ " + route.topic_name,
                                     fmt::format("Fed by Event Grid: {} → {}\n{}", route.topic_name,
                                                 route.subscription_name, filters)};
            }
        }
        if (cut == std::string_view::npos) return std::nullopt;
        // Skips the separator as well; left in place, it would be found again at position 0 and
        // the loop would never advance.
        rest.remove_prefix(cut + 2);
    }
}

std::string clock_time_label(std::string_view text, const LocalClock& clock) {
    if (const auto parsed = services::parse_rfc3339(text)) {
        const LocalTime at = local_time(parsed->utc_secs, clock);
        if (at.today) return fmt::format("{:02}:{:02}:{:02}", at.hour, at.minute, at.second);
        return fmt::format("{:02}-{:02} {:02}:{:02}", static_cast<unsigned>(at.date.month()),
                           static_cast<unsigned>(at.date.day()), at.hour, at.minute);
    }
    // Fallback for text that does not parse: it is trimmed but not shifted to local time. A text
    // ending in "T08:15:30.250" without an offset ends in " 08:15:30".
    std::string copy(text);
    std::replace(copy.begin(), copy.end(), 'T', ' ');
    // The first stop found in this order cuts the text. The fraction comes before any offset, so
    // cutting at '.' removes both. A '-' cannot be a stop, as it would cut inside the date.
    for (const char stop : {'.', '+', 'Z'}) {
        if (const auto at = copy.find(stop); at != std::string::npos) {
            copy.resize(at);
            break;
        }
    }
    return copy;
}

// Returns copies in the order given, so a newest-first list stays that way.
std::vector<azure::WorkflowRun> listed_runs(const std::vector<azure::WorkflowRun>& runs,
                                            bool failed_only) {
    if (!failed_only) return runs;
    std::vector<azure::WorkflowRun> failed;
    std::copy_if(runs.begin(), runs.end(), std::back_inserter(failed),
                 [](const azure::WorkflowRun& run) { return run.status == "Failed"; });
    return failed;
}

// Selection wins: a failed run that is selected loses its "run-row-bad" class.
std::string run_row_class(const azure::WorkflowRun& run, std::string_view selected) {
    if (run.name == selected) return "run-row run-row-current";
    if (run.status == "Failed") return "run-row run-row-bad";
    return "run-row";
}

// Shows the start time as received, not in the local form of `clock_time_label`.
std::string run_row_title(const azure::WorkflowRun& run) {
    return fmt::format("{} · {}\nRun {}", run.status, run.start_time, run.name);
}

// A computed duration comes first; the status matters only when there is none.
std::string run_duration_text(const azure::WorkflowRun& run) {
    if (const auto secs = services::run_duration_secs(run)) return duration_label(*secs);
    return run.status == "Running" ? "running" : "—";
}

std::string action_row_class(std::string_view status) {
    if (status == "Failed") return "action-row action-failed";
    if (status == "Skipped") return "action-row action-skipped";
    return "action-row";
}

// The empty text for zero lets a caller test for a badge without counting again.
std::string failed_actions_badge(const std::vector<azure::RunAction>& actions) {
    const auto failed =
        std::count_if(actions.begin(), actions.end(),
                      [](const azure::RunAction& a) { return a.status == "Failed"; });
    return failed ? fmt::format("{} failed action(s)", failed) : "";
}

}  // namespace zolm::features
