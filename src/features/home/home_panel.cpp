/*
 * Builds the Home tab: it creates the signals that the overview load, the poll, the console and
 * the file watcher work through, starts those background tasks from effects, and draws the
 * sections from what the signals hold. Data flows one way on each render: session maps and cached
 * files are reduced to a single view value, which every section receives. The background tasks
 * never touch the view; they write to signals, and the next render picks the changes up.
 */
#include "features/home/home_panel.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "features/home/home_sections.hpp"
#include "ui/hooks.hpp"

namespace zolm::features {

ui::Node HomePanel(const HomePanelProps& props) {
    using ui::el;
    using ui::text;
    using ui::use_signal;
    const session::ProfileSession& s = props.session;

    // Polling starts switched on with a 10-second interval, which holds until the plan has chains
    // and the effect below puts the recommended one in its place.
    const HomePollSignals poll{
        .last_sweep_at = use_signal<std::uint64_t>(0),
        .sweep_running = use_signal(false),
        .polling_enabled = use_signal(true),
        .poll_interval_secs = use_signal<std::uint64_t>(10),
        .interval_user_set = use_signal(false),
        .poll_error_count = use_signal<std::size_t>(0),
        .poll_errors = use_signal(std::vector<std::string>{}),
        .unread_workflows = use_signal(UnreadReads{}),
        .unread_queues = use_signal(UnreadReads{}),
        .poll_failure = use_signal(std::optional<services::PollFailure>{}),
        .sweep_duration_secs = use_signal(0.0),
        .poll_backoff_secs = use_signal<std::uint64_t>(0),
        .clock_tick = use_signal<std::uint64_t>(0),
        .plan = use_signal(std::shared_ptr<const SweepPlan>{}),
        .no_namespace_noted = use_signal(false),
    };
    // The figures start as empty optionals, so a tile can tell "not read yet" from a count of
    // zero.
    const HomeOverviewSignals overview{
        .loading = use_signal(false),
        .unhealthy_resources = use_signal(std::optional<std::pair<std::size_t, std::size_t>>{}),
        .resource_health_at = use_signal<std::uint64_t>(0),
        .config_drift_count = use_signal(std::optional<PartialCount>{}),
        .rbac_gap_count = use_signal(std::optional<PartialCount>{}),
        .month_cost = use_signal(std::optional<azure::MonthToDateCost>{}),
        .errors = use_signal(std::vector<std::string>{}),
        .failures = use_signal(OverviewFailures{}),
    };
    const HomeConsoleSignals console{
        .run = use_signal(std::optional<ConsoleRun>{}),
        .actions = use_signal(std::vector<azure::RunAction>{}),
        .loading = use_signal(false),
        .error = use_signal(std::optional<std::string>{}),
    };
    const HomeFilesSignals files{.files = use_signal(std::optional<HomeFiles>{})};
    const auto window_days = use_signal(3);
    const auto expanded = use_signal(std::set<std::string>{});

    // Once, after the first render: the overview load, the scheduler and the clock.
    ui::use_effect([s, poll, overview, clock = props.clock] {
        start_overview_load(s.config, overview);
        // Starts loops that never end, so a second call would double them. It need not wait for
        // the plan: no sweep starts while the plan is missing or has no chains, and the loop looks
        // again every 2 seconds.
        start_home_poll_tasks(s, poll, clock);
    });
    // The plan follows the chains; the interval follows the plan until the user picks one.
    ui::use_effect([chains = s.chains, poll] {
        // A new plan object each time, never a change to the old one: a sweep under way holds its
        // own pointer and finishes with the chains it began with.
        poll.plan.set(std::make_shared<const SweepPlan>(sweep_plan(chains.get())));
    });
    ui::use_effect([poll] {
        const auto& plan = poll.plan.get();
        // Once interval_user_set is true, a new plan no longer changes the interval.
        if (!plan || plan->chains.empty() || poll.interval_user_set.get()) return;
        poll.poll_interval_secs.set(recommended_poll_interval(plan->calls()));
    });
    // The files are read off the UI thread, again within a second of this process replacing one
    // (a check's history, the health cache, the Functions tab's cache).
    ui::use_effect([s, files] { watch_home_files(s.profile_dir, s.config, files); });

    // The value is dropped on purpose: reading it ties the render to the tick, which moves every
    // 15 seconds, so ages and the failing window advance even when no data changes.
    poll.clock_tick.get();
    // Read once per render, so all sections measure from the same present.
    const LocalClock clock = props.clock();
    // Static because f is a reference and needs an empty object that outlives this call while no
    // files have been read.
    static const HomeFiles kNoFiles;
    const auto& read_files = files.files.get();
    const HomeFiles& f = read_files ? *read_files : kNoFiles;

    // The health in use: the session's, or the cached one until a check or sweep fills it.
    const bool live_health = !s.chain_health.get().empty();
    // Health and check times switch source together, so a cached time is never paired with live
    // health. The switch is all or nothing: with 40 chains cached, the first live result leaves
    // only the session's own entries in use.
    const auto& health = live_health ? s.chain_health.get() : f.health_cache.health;
    const auto& checked_map = live_health ? s.last_checked.get() : f.health_cache.last_checked;
    const auto& runs = s.run_digests.get();
    // Only the failing rows are cut to the chosen window, 3 days at first; running and held runs
    // come from all the digests the session holds.
    const HomeView v{
        .props = props,
        .s = s,
        .clock = clock,
        .poll = poll,
        .overview = overview,
        .console = console,
        .window_days = window_days,
        .expanded = expanded,
        .files = f,
        .names = s.chain_names.get(),
        .health = health,
        .newest_check = newest_time(checked_map),
        .failing = failing_rows(runs, failing_window_start(window_days.get(), clock)),
        .live = running_runs(runs),
        .dead_letters = dead_letter_rows(s.queue_counts_by_chain.get()),
        .regressions = regressions_list(f.history),
        .held = held_runs(runs),
        .chains_with_runs = runs.size(),
        .newest_counts_read = newest_time(s.counts_read_at.get()),
    };

    return el("div").cls("view-panel home-panel")(
        home_header(v), home_notices(v), home_overview_errors(v),
        el("div").cls("home-grid")(home_failing_card(v), home_running_card(v),
                                   home_dead_letter_card(v), home_regression_card(v)),
        el("div").cls("home-section-label")(text("Indicators")), home_indicator_tiles(v),
        home_console_card(v));
}

}  // namespace zolm::features
