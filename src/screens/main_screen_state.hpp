#pragma once
// What the parts of the main screen share: its signals, the handlers behind its controls and the
// tasks and effects they start. Only the main screen's own files (and its tests) include this.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/az_config.hpp"
#include "records/chain_records.hpp"
#include "screens/main_tabs.hpp"
#include "session/profile_session.hpp"
#include "ui/hooks.hpp"
#include "ui/node.hpp"
#include "ui/task.hpp"

namespace zolm::screens {

using session::ChainHealthMap;
using session::ChainList;
using session::ChainNames;
using session::CheckProgress;
using session::EventGridLinks;
using session::HealthHistoryMap;
using session::LastCheckedMap;
using session::QueueCountsByChain;
using session::RunsByChain;

// The profile session the views share, and the screen's own signals; copies share the values.
struct MainState : session::ProfileSession {
    ui::Signal<std::vector<records::UnlinkedWorkflow>> unlinked_workflows;
    ui::Signal<bool> unlinked_expanded;
    ui::Signal<MainTab> active_tab;
    ui::Signal<bool> graph_tab_active;
    std::array<ui::Signal<bool>, kLazyTabCount> tab_opened;
    ui::Signal<std::optional<std::string>> discovery_error;
    ui::Signal<bool> refresh_confirm_open;
    ui::Signal<std::uint64_t> minute_tick;
    ui::Signal<bool> health_loaded;
    ui::Signal<std::optional<std::string>> principal_id;
    ui::Signal<bool> principal_copied;
    // The window root's.
    ui::Signal<bool> theme_user_set;
    ui::Callback<> on_back;
    // Given to the chain list.
    ui::Callback<std::string> select_chain;
};

// --- derived values of the render ---

struct EnvironmentBadge {
    std::string text;
    std::string cls;  // its colour: "env-badge" and the environment's own class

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

ui::Node main_screen_view(const MainState& s);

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

// "⚡ Check all".
void check_all_click(const MainState& s);

// --- the other effects and handlers ---

void select_tab(const MainState& s, MainTab tab);
void mount_opened_tab(const MainState& s);
ui::Task minute_tick_task(MainState s);
ui::Task load_health_task(MainState s);
void load_history_into_signal(const MainState& s);
void save_health_effect(const MainState& s);
void select_first_chain_effect(const MainState& s);
void toggle_theme(const MainState& s);
void toggle_unlinked_banner(const MainState& s);
void copy_principal_id(const MainState& s, const std::string& principal_id);

inline constexpr std::chrono::seconds kMinuteTick{60};
inline constexpr std::chrono::seconds kCopiedFlash{2};

}  // namespace zolm::screens
