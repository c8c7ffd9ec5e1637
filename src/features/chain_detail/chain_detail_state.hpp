#pragma once
// What the chain detail view shows, as pure functions of its data: the queue notice and the tab
// badge, the header figures and the cards, the cells of a step row, the run and action rows, and
// the clock time of a run.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "records/chain_health.hpp"
#include "records/chain_records.hpp"
#include "services/azure/workflows.hpp"
#include "services/chain_health_sweep.hpp"
#include "services/kpi.hpp"
#include "services/run_digest.hpp"
#include "session/profile_session.hpp"

namespace zolm::features {

enum class DetailTab { Workflows, Queues };

// (workflow, run name) -> the run's actions, in the order Azure lists them.
using RunActionsMap = std::map<std::pair<std::string, std::string>, std::vector<azure::RunAction>>;

// Whether a queue read's error says the namespace refuses the client's network address.
bool is_network_restricted_error(std::string_view text);

// The sum of the dead-letter counts.
std::int64_t dead_letter_total(const session::QueueCounts& counts);

struct Notice {
    std::string cls;
    std::string title;
    std::string text;

    bool operator==(const Notice&) const = default;
};

// What the Queues tab says above its table: refused network first, then other read failures,
// then why there are no counts yet; nothing once counts are loaded without errors.
// `namespace_known`: the profile names one or the look-up found one; `no_namespace`: the look-up
// answered that the profile has none at all.
std::optional<Notice> queue_notice(const session::QueueErrors& errors,
                                   const session::QueueCounts& counts, bool namespace_known,
                                   bool no_namespace);

// Each step's workflow that has runs held, in step order, with its figures: its runs judged at
// the time they were read, which its digest in `digests` (the chain's) keeps, as Home and the
// chain's health judge them, so a running run turns stuck with a read and never between reads. A
// workflow without a digest counts as read now.
using StepKpis = std::vector<std::pair<std::string, services::RunKpis>>;
StepKpis step_kpis(const std::vector<records::StepDetail>& steps, const services::RunsMap& runs,
                   const services::WorkflowDigests& digests);

struct HeaderFigures {
    std::optional<double> rate;
    std::int64_t dead_letters = 0;
    std::uint64_t streak = 0;

    bool operator==(const HeaderFigures&) const = default;
};

// From the view's own runs when it holds any (rate weighted by runs, the longest streak, the dead
// letters of its counts); else from the chain's health entry; else none.
std::optional<HeaderFigures> header_figures(const StepKpis& kpis, bool holds_runs,
                                            const session::QueueCounts& counts,
                                            const records::ChainHealth* health);

// How many recent runs the figures from held runs cover when that is fewer than the sample the
// picker asks for (a read not made yet at the new sample, or a shallower one): the most runs held
// of any step. None when a step holds the whole sample, or no step holds runs.
std::optional<std::size_t> shallower_sample(const StepKpis& kpis, std::uint32_t sample);

// "kpi-good" from 95, "kpi-warn" from 80, else "kpi-bad"; "" without a rate.
std::string rate_class(std::optional<double> rate);
std::string streak_class(std::uint64_t streak);            // 0 good, 1-2 warn, 3+ bad
std::string dead_letter_class(std::int64_t dead_letters);  // 0 good, else bad
// "76.0%" or "—".
std::string header_rate_text(std::optional<double> rate);

struct DurationCards {
    std::string average;  // the mean of the steps' means, or "—"
    std::string p95;      // "p95: {}" of the largest p95, or ""
    std::uint64_t stuck = 0;

    bool operator==(const DurationCards&) const = default;
};
DurationCards duration_cards(const StepKpis& kpis);

// The newest run of a workflow's held list, if it has one.
const azure::WorkflowRun* latest_run(const services::RunsMap& runs, const std::string& workflow);

// A step row's icon for its newest run: "○" without one.
std::string_view step_status_icon(const azure::WorkflowRun* latest);
// A run's icon ("Cancelled" ⊘, "Skipped" ○) and an action's ("Cancelled" ○, "Skipped" ⊘).
std::string_view run_status_icon(std::string_view status);
std::string_view action_status_icon(std::string_view status);

// "link-queue", "link-invoke", "link-eg" or "link-other".
std::string_view link_class(std::string_view link_type);
// The link type, or "trigger" for the root's empty one.
std::string link_text(std::string_view link_type, std::size_t index);

struct Cell {
    std::string cls;
    std::string text;

    bool operator==(const Cell&) const = default;
};
// Success, runs, average duration and streak of a step; "—" cells without figures.
std::array<Cell, 4> figure_cells(const services::RunKpis* kpis);

struct EventGridCell {
    std::string text;
    std::string title;

    bool operator==(const EventGridCell&) const = default;
};
// The route into the first Service Bus queue trigger of the step that has one.
std::optional<EventGridCell> event_grid_cell(std::string_view trigger_info,
                                             const session::EventGridLinks& routes);

// A run's start in the clock's local time: "%H:%M:%S" today, "%m-%d %H:%M" another day; a text
// that does not read as RFC 3339 shows its date and time part.
std::string clock_time_label(std::string_view text, const LocalClock& clock);

// The runs an expanded step lists: all, or only the failed ones.
std::vector<azure::WorkflowRun> listed_runs(const std::vector<azure::WorkflowRun>& runs,
                                            bool failed_only);

std::string run_row_class(const azure::WorkflowRun& run, std::string_view selected);
std::string run_row_title(const azure::WorkflowRun& run);
// The run's duration, "running" while it runs, else "—".
std::string run_duration_text(const azure::WorkflowRun& run);
std::string action_row_class(std::string_view status);

// "{} failed action(s)" or "" when none failed.
std::string failed_actions_badge(const std::vector<azure::RunAction>& actions);

}  // namespace zolm::features
