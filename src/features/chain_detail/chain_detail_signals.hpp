#pragma once
// The chain detail view's signals, created once when the view is built, and what its files share
// over them: the sections it draws and the work it starts (checks, the auto-check loop, loading a
// run's actions).

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "features/chain_detail/chain_detail_state.hpp"
#include "records/chain_records.hpp"
#include "services/chain_health_sweep.hpp"
#include "session/profile_session.hpp"
#include "ui/node.hpp"
#include "ui/reactive.hpp"

namespace zolm::features {

// Bookkeeping of the view's checks that no render shows.
struct CheckControl {
    // A check was asked for while one ran: run another when it ends.
    bool again = false;
    // The last request the view started a check for.
    std::uint64_t started = 0;
    // Bumped whenever the auto-check loop is switched off or replaced; a loop whose generation
    // is no longer current ends when it wakes.
    std::uint64_t auto_generation = 0;
};

struct DetailState {
    session::ProfileSession session;
    records::ChainDetail chain;

    ui::Signal<services::RunsMap> workflow_runs;                // what the checks read, by workflow
    ui::Signal<std::map<std::string, std::string>> run_errors;  // the last check's failed reads
    ui::Signal<session::QueueCounts> queue_counts;
    ui::Signal<session::QueueErrors> queue_errors;
    ui::Signal<bool> checking;
    // Why the last check stopped early (throttling, an expired session...), or why it failed.
    ui::Signal<std::optional<std::string>> check_error;
    ui::Signal<bool> trigger_open;
    ui::Signal<std::size_t> trigger_step;
    ui::Signal<bool> auto_check;
    ui::Signal<std::uint64_t> auto_interval_secs;
    ui::Signal<bool> renaming;
    ui::Signal<std::string> rename_draft;
    ui::Signal<std::optional<std::string>> expanded_step;
    ui::Signal<RunActionsMap> run_actions;
    ui::Signal<std::map<std::string, std::string>> selected_runs;  // workflow -> run name
    ui::Signal<bool> failed_runs_only;
    ui::Signal<DetailTab> active_tab;
    ui::Signal<std::optional<std::pair<std::string, std::string>>> actions_loading;
    // Counts the checks asked for; the view starts one for each new value.
    ui::Signal<std::uint64_t> check_requests;
    std::shared_ptr<CheckControl> control;
};

using DetailRef = std::shared_ptr<const DetailState>;

// The view's signals at their starting values; a hook, called on every render.
DetailState use_detail_state(const session::ProfileSession& session,
                             const records::ChainDetail& chain);

// ---- work (chain_detail_tasks.cpp) -------------------------------------------------------------

// Who asks for a check: the "Check" button, the trigger panel after a trigger, or a pass of the
// auto-check loop. One check runs at a time: a trigger's request made during a check runs right
// after it (its runs would be missed otherwise), an auto pass during a check is skipped.
enum class CheckCause { Button, Trigger, Auto };
void request_check(const DetailState& state, CheckCause cause);
// The effect that starts a check for each new request: the check belongs to the view, whoever
// asked (the trigger panel may close before it ends).
void run_requested_checks(const DetailRef& state);

// Starts the auto-check loop with this interval, replacing one that runs; the first check comes
// one interval later.
void start_auto_loop(const DetailRef& state, std::uint64_t interval_secs);
// Ends the loop at its next wake, without a further check.
void stop_auto_loop(const DetailState& state);

// Loads the actions of a run once; a failed load leaves nothing, so the next click tries again.
void load_run_actions(const DetailRef& state, const std::string& workflow,
                      const std::string& run_name);

// ---- sections
// ------------------------------------------------------------------------------------

// The name block, the figures and the controls (chain_detail_header.cpp).
ui::Node detail_header(const DetailRef& state, const StepKpis& kpis);
// The duration and stuck-run cards.
ui::Node kpi_banner(const StepKpis& kpis);
// The steps table with the expanded step's runs and run log (chain_detail_steps.cpp).
ui::Node steps_table(const DetailRef& state, const StepKpis& kpis);

}  // namespace zolm::features
