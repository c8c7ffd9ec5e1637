#pragma once
// What the parts of the main screen share: its signals, the handlers behind its controls and the
// tasks and effects they start. Only the main screen's own files (and its tests) include this.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/az_config.hpp"
#include "records/chain_records.hpp"
#include "screens/main_state.hpp"
#include "ui/hooks.hpp"
#include "ui/node.hpp"
#include "ui/task.hpp"

namespace zolm::screens {

// The tabs whose panels are created on first opening, in the order of their flags.
inline constexpr std::array<MainTab, 9> kLazyTabs{
    MainTab::EventGrid,     MainTab::Functions,   MainTab::AppSettings,
    MainTab::HealthCheck,   MainTab::Resources,   MainTab::Rbac,
    MainTab::Observability, MainTab::Diagnostics, MainTab::VarGroups,
};

// The index of the tab's flag in kLazyTabs; none for the tabs whose panels always exist.
std::optional<std::size_t> lazy_tab_index(MainTab tab);

// Handles of the screen's signals, its profile and the window's theme; copies share the values.
struct MainState {
    records::AzConfig config;
    ui::Signal<ChainList> chains;
    ui::Signal<std::optional<std::string>> selected_chain;
    ui::Signal<std::vector<std::string>> chain_workflows;
    ui::Signal<std::vector<records::UnlinkedWorkflow>> unlinked_workflows;
    ui::Signal<bool> unlinked_expanded;
    ui::Signal<ChainNames> chain_names;
    ui::Signal<ChainHealthMap> chain_health;
    ui::Signal<RunsByChain> runs_by_chain;
    ui::Signal<QueueCountsByChain> queue_counts_by_chain;
    ui::Signal<LastCheckedMap> last_checked;
    ui::Signal<HealthHistoryMap> health_history;
    ui::Signal<std::optional<std::string>> site_location;
    ui::Signal<std::optional<std::string>> found_namespace;
    ui::Signal<MainTab> active_tab;
    ui::Signal<bool> graph_tab_active;
    std::array<ui::Signal<bool>, kLazyTabs.size()> tab_opened;
    ui::Signal<bool> chains_loading;
    ui::Signal<std::optional<std::string>> discovery_error;
    ui::Signal<bool> refresh_confirm_open;
    ui::Signal<bool> check_running;
    ui::Signal<CheckProgress> check_progress;
    ui::Signal<std::uint32_t> run_depth;
    ui::Signal<EventGridLinks> eventgrid_links;
    ui::Signal<std::uint64_t> minute_tick;
    ui::Signal<bool> health_loaded;
    ui::Signal<std::optional<std::string>> principal_id;
    ui::Signal<bool> principal_copied;
    // The window root's.
    ui::Signal<bool> light_theme;
    ui::Signal<bool> theme_user_set;
    ui::Callback<> on_back;
    // Given to the chain list.
    ui::Callback<std::string> select_chain;
};

// --- derived values of the render ---

struct EnvironmentBadge {
    std::string text;
    std::string color;

    bool operator==(const EnvironmentBadge&) const = default;
};

// From the label, else from "{resource_group} {app_name}"; none when an empty label matches no
// environment word.
std::optional<EnvironmentBadge> environment_badge(const records::AzConfig& config);

// At most 8 characters of the id, then "…" when it was longer.
std::string short_principal_id(const std::string& principal_id);

struct FreshnessDot {
    std::string cls;
    std::string title;

    bool operator==(const FreshnessDot&) const = default;
};

// The Chains tab's dot for the newest check; `now` in Unix seconds.
FreshnessDot freshness_dot(const LastCheckedMap& last_checked, std::int64_t now);

// The first chain carrying the label, copied.
std::optional<records::ChainDetail> find_selected_chain(const ChainList& chains,
                                                        const std::optional<std::string>& label);

// "/subscriptions/{}/resourceGroups/{}/providers/Microsoft.Web/sites/{}" as the user types it
// into a role assignment, names as written.
std::string site_scope(const records::AzConfig& config);

ui::Node main_screen_view(const MainState& s, const std::string& profile_dir);

// --- chain discovery and the lookups at mount ---

// The workflow of every step of every chain, in order, duplicates kept.
std::vector<std::string> collect_chain_workflow_names(const ChainList& chains);

// The Azure portal's access-control page of the site.
std::string iam_portal_url(const records::AzConfig& config);

enum class DiscoveryKind { Mount, Recompute, Refresh };
ui::Task discovery_task(MainState s, DiscoveryKind kind);
ui::Task namespace_discovery_task(MainState s);
ui::Task eventgrid_topology_task(MainState s);
ui::Task principal_id_task(MainState s);

void discovery_mount(const MainState& s);
void recompute_click(const MainState& s);
void open_refresh_confirm(const MainState& s);
void close_refresh_confirm(const MainState& s);
void confirm_refresh_chains(const MainState& s);
void switch_account_click(const MainState& s);
void sign_in_again_click(const MainState& s);
void dismiss_discovery_error(const MainState& s);
void open_iam_portal(const MainState& s);

// "⚡ Check all".
void check_all_click(const MainState& s, const std::string& profile_dir);

// --- the other effects and handlers ---

void select_tab(const MainState& s, MainTab tab);
void mount_opened_tab(const MainState& s);
ui::Task minute_tick_task(MainState s);
ui::Task load_health_task(MainState s, std::string profile_dir);
void load_history_into_signal(const MainState& s, const std::string& profile_dir);
void save_health_effect(const MainState& s, const std::string& profile_dir);
void select_first_chain_effect(const MainState& s);
void toggle_theme(const MainState& s);
void toggle_unlinked_banner(const MainState& s);
void copy_principal_id(const MainState& s, const std::string& principal_id);

// Makes the element with id "resize-handle" drag the width of the element before it between 160
// and 520 pixels; installs its listener once per page.
extern const char* const kResizeScript;

inline constexpr std::chrono::seconds kMinuteTick{60};
inline constexpr std::chrono::seconds kCopiedFlash{2};

}  // namespace zolm::screens
