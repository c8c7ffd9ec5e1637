#pragma once
// The Home tab's background poll: a scheduler that sweeps every chain at the poll interval plus
// the back-off, the sweep itself (each distinct workflow and queue read once, two reads at a
// time, in blocking jobs), and the clock that moves the page's ages.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/home/home_state.hpp"
#include "services/chain_health_sweep.hpp"
#include "session/profile_session.hpp"
#include "ui/reactive.hpp"

namespace zolm::features {

struct HomePollSignals {
    ui::Signal<std::uint64_t> last_sweep_at;  // end of the last sweep; 0 = none yet
    ui::Signal<bool> sweep_running;
    ui::Signal<bool> polling_enabled;
    ui::Signal<std::uint64_t> poll_interval_secs;
    ui::Signal<bool> interval_user_set;
    ui::Signal<std::size_t> poll_error_count;          // failed reads of the last sweep
    ui::Signal<std::vector<std::string>> poll_errors;  // up to five distinct texts
    // What the last sweep could not read.
    ui::Signal<UnreadReads> unread_workflows;
    ui::Signal<UnreadReads> unread_queues;
    // The class the last sweep ended on, with the read it came from, if it ended on one.
    ui::Signal<std::optional<services::PollFailure>> poll_failure;
    ui::Signal<double> sweep_duration_secs;
    ui::Signal<std::uint64_t> poll_backoff_secs;
    ui::Signal<std::uint64_t> clock_tick;  // moves every 15 seconds
    // A sweep of the session's chains, worked out when they change: the sweep reads it, and the
    // interval and the cost shown are worked out from it.
    ui::Signal<std::shared_ptr<const SweepPlan>> plan;
    // The activity log has been told that the profile's queues are not read (it has no Service
    // Bus namespace): said once.
    ui::Signal<bool> no_namespace_noted;

    bool operator==(const HomePollSignals&) const = default;
};

// Starts a sweep of every chain unless one is running. Returns at once.
void start_home_sweep(const session::ProfileSession& session, const HomePollSignals& poll,
                      LocalClockSource clock);
// The scheduler (a pass every 2 seconds, the first at once) and the 15-second clock, for the
// component's life.
void start_home_poll_tasks(const session::ProfileSession& session, const HomePollSignals& poll,
                           LocalClockSource clock);

}  // namespace zolm::features
