#pragma once
// The main screen's tabs, one row each: the top bar draws its buttons from the table and the tab
// stack its panels. A new tab is one row here and the function that renders its panel.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "ui/node.hpp"

namespace zolm::screens {

struct MainState;

enum class MainTab : std::uint8_t {
    Home,
    Chains,
    EventGrid,
    Functions,
    Graph,
    ApiTest,
    AppSettings,
    HealthCheck,
    Resources,
    Rbac,
    Observability,
    Diagnostics,
    VariableGroups,
};

// How a tab's panel sits in the main area.
enum class TabFrame : std::uint8_t {
    Pane,    // a scrolling detail pane
    Chains,  // the chains view: list, resize handle and detail side by side
    Bare,    // the panel fills the area itself (the graph)
};

struct TabRow {
    MainTab id;
    const char* icon;   // the button's text
    const char* title;  // the button's tooltip
    int group;          // the top bar's button group, left to right
    // Created the first time the tab is opened, then kept mounted while hidden.
    bool lazy;
    TabFrame frame;
    ui::Node (*panel)(const MainState&);
};

// The panels, in src/screens/main_tabs.cpp.
ui::Node home_tab(const MainState& s);
ui::Node chains_tab(const MainState& s);
ui::Node event_grid_tab(const MainState& s);
ui::Node functions_tab(const MainState& s);
ui::Node graph_tab(const MainState& s);
ui::Node api_test_tab(const MainState& s);
ui::Node app_settings_tab(const MainState& s);
ui::Node health_check_tab(const MainState& s);
ui::Node resources_tab(const MainState& s);
ui::Node rbac_tab(const MainState& s);
ui::Node observability_tab(const MainState& s);
ui::Node diagnostics_tab(const MainState& s);
ui::Node variable_groups_tab(const MainState& s);

// In the top bar's order.
inline constexpr std::array kTabs{
    TabRow{MainTab::Home, "🏠", "Home — overview dashboard", 0, false, TabFrame::Pane, home_tab},
    TabRow{MainTab::Chains, "Chains", "Chains — workflow chains and their KPIs", 0, false,
           TabFrame::Chains, chains_tab},
    TabRow{MainTab::Resources, "📦", "Resources — health of every resource in the group", 0, true,
           TabFrame::Pane, resources_tab},
    TabRow{MainTab::HealthCheck, "✅", "Health Check — app-settings and managed-identity checks", 0,
           true, TabFrame::Pane, health_check_tab},
    TabRow{MainTab::AppSettings, "⚙", "App Settings — live settings and App Configuration drift", 1,
           true, TabFrame::Pane, app_settings_tab},
    TabRow{MainTab::Functions, "𝑓(x)", "Functions — function apps, metrics and errors", 1, true,
           TabFrame::Pane, functions_tab},
    TabRow{MainTab::EventGrid, "⚡", "EventGrid — topics and subscriptions", 1, true, TabFrame::Pane,
           event_grid_tab},
    TabRow{MainTab::Rbac, "🔑", "RBAC — managed identity role assignments", 1, true, TabFrame::Pane,
           rbac_tab},
    TabRow{MainTab::Observability, "📈", "Observability — live log tail and month-to-date cost", 2,
           true, TabFrame::Pane, observability_tab},
    TabRow{MainTab::Diagnostics, "🩺", "Diagnostics — connectivity probes", 2, true,
           TabFrame::Pane, diagnostics_tab},
    TabRow{MainTab::ApiTest, "🧪", "API Test — send test requests", 2, false, TabFrame::Pane,
           api_test_tab},
    TabRow{MainTab::Graph, "🔗", "Graph — interactive chain dependency graph", 2, false,
           TabFrame::Bare, graph_tab},
    TabRow{MainTab::VariableGroups, "🧹", "Var Groups — DevOps variable group cleanup", 3, true,
           TabFrame::Pane, variable_groups_tab},
};

inline constexpr std::size_t kLazyTabCount = [] {
    std::size_t n = 0;
    for (const auto& row : kTabs)
        n += row.lazy ? 1 : 0;
    return n;
}();

// The index of the tab's "opened" flag among the lazy tabs; none for the tabs whose panels always
// exist.
std::optional<std::size_t> lazy_tab_index(MainTab tab);

}  // namespace zolm::screens
