/*
 * Builds the root of a profile window. Each render fills a MainState with the profile's settings,
 * signals and callbacks, registers the effects that start the background work, and hands the state
 * to main_screen_view. Effects and tasks capture that state by value, so a signal has to be
 * assigned before the effect that uses it is created; from then on they exchange results through
 * the signals.
 */
#include "screens/main_screen.hpp"

#include "records/activity_log.hpp"
#include "records/chain_names.hpp"
#include "records/data_folders.hpp"
#include "screens/main_screen_state.hpp"
#include "ui/window_services.hpp"

namespace zolm::screens {

using records::AzConfig;
using ui::use_effect;
using ui::use_signal;

namespace {

std::string profile_folder(const AzConfig& config) {
    return records::profile_data_dir(config.subscription, config.resource_group, config.app_name);
}

}  // namespace

// The hooks are created in one fixed order on every render; the effects that read no signal run
// once, after the first render. Each effect is created after the signals it uses.
ui::Node MainScreen(const MainScreenProps& props) {
    MainState s;
    s.config = props.config;
    s.profile_dir = profile_folder(props.config);
    s.light_theme = props.light_theme;
    s.theme_user_set = props.theme_user_set;
    s.on_back = props.on_back;

    s.chains = use_signal(ChainList());
    s.selected_chain = use_signal(std::optional<std::string>());
    s.unlinked_workflows = use_signal(std::vector<records::UnlinkedWorkflow>());
    s.unlinked_expanded = use_signal(false);

    s.chain_names =
        ui::use_signal_with<ChainNames>([&] { return records::load_chain_names(s.profile_dir); });

    s.chain_health = ui::use_keyed_signal(ChainHealthMap());
    s.runs_by_chain = use_signal(RunsByChain());
    s.run_digests = use_signal(session::RunDigestsByChain());
    s.queue_counts_by_chain = use_signal(QueueCountsByChain());
    s.counts_read_at = use_signal(LastCheckedMap());
    s.last_checked = use_signal(LastCheckedMap());
    s.health_history = ui::use_keyed_signal(HealthHistoryMap());
    // The namespace lookup has three states across the next two signals: a name, a confirmed none,
    // and not known yet, which is how both start.
    s.site_location = use_signal(std::optional<std::string>());
    s.found_namespace = use_signal(std::optional<std::string>());
    s.no_namespace_found = use_signal(false);
    s.active_tab = use_signal(MainTab::Home);
    s.graph_tab_active = use_signal(false);
    for (auto& flag : s.tab_opened)
        flag = use_signal(false);

    use_effect([s] { mount_opened_tab(s); });

    // Starts true so that the first render, which comes before the discovery effect has run, shows
    // the loading text.
    s.chains_loading = use_signal(true);
    s.discovery_error = use_signal(std::optional<std::string>());
    s.refresh_confirm_open = use_signal(false);
    s.check_running = use_signal(false);
    s.check_progress = use_signal(CheckProgress{0, 0});
    s.run_depth = use_signal(std::uint32_t{20});
    s.eventgrid_links = use_signal(EventGridLinks());
    s.minute_tick = use_signal(std::uint64_t{0});

    // The task loops without end, so a second copy would add its own ticks to the same counter.
    use_effect([s] { ui::spawn([s] { return minute_tick_task(s); }); });
    use_effect([s] { ui::spawn([s] { return namespace_discovery_task(s); }); });

    // Every render binds the activity log to this window's profile: the process-wide log follows
    // the window used last, and this window's handlers, tasks and jobs write into its own file.
    records::open_activity_log(s.profile_dir);
    ui::bind_activity_folder(s.profile_dir);

    s.health_loaded = use_signal(false);

    use_effect([s] { ui::spawn([s] { return load_health_task(s); }); });
    // This effect reads last_checked and so runs again whenever a check moves it, which brings the
    // new history sample into the signal.
    use_effect([s] { load_history_into_signal(s); });
    use_effect([s] { save_health_effect(s); });
    use_effect([s] { discovery_mount(s); });
    use_effect([s] { ui::spawn([s] { return eventgrid_topology_task(s); }); });
    use_effect([s] { select_first_chain_effect(s); });

    s.principal_id = use_signal(std::optional<std::string>());
    s.principal_copied = use_signal(false);
    // Reading the signal subscribes the effect: when the task sets an id, the effect runs again
    // and the test prevents a second lookup.
    use_effect([s] {
        if (!s.principal_id.get()) ui::spawn([s] { return principal_id_task(s); });
    });

    s.select_chain = ui::use_callback<std::string>(
        [selected = s.selected_chain](std::string label) { selected.set(std::move(label)); });

    return main_screen_view(s);
}

}  // namespace zolm::screens
