// The panels of the main screen's tabs: what each row of the tab table renders.

#include <fmt/format.h>

#include "features/api_test/api_test_panel.hpp"
#include "features/app_settings/app_settings_panel.hpp"
#include "features/chain_detail/chain_detail_view.hpp"
#include "features/chain_list/chain_list.hpp"
#include "features/diagnostics/diagnostics_panel.hpp"
#include "features/event_grid/event_grid_panel.hpp"
#include "features/functions/functions_panel.hpp"
#include "features/graph/graph_panel.hpp"
#include "features/health_check/health_check_panel.hpp"
#include "features/home/home_panel.hpp"
#include "features/observability/observability_panel.hpp"
#include "features/rbac/rbac_panel.hpp"
#include "features/resource_health/resource_health_panel.hpp"
#include "features/variable_groups/variable_groups_panel.hpp"
#include "screens/main_screen_state.hpp"

namespace zolm::screens {

using namespace ui;
using namespace features;

namespace {

// Renders the panel behind each row of kTabs, whose panel pointers name the functions here. Most
// of them wrap one feature component and hand it the session's config; the chains tab instead
// assembles its own layout, reading the chain list and the selected label and placing the
// unlinked-workflow banner above the list and the detail pane. The banner vanishes when there is
// nothing unlinked, and its button flips a shared flag that decides whether the rows are built. A
// separate lookup turns a tab into its position among the lazy rows of the same table.
Node unlinked_banner(const MainState& s) {
    const auto& unlinked = s.unlinked_workflows.get();
    const bool expanded = s.unlinked_expanded.get();
    if (unlinked.empty()) return placeholder();
    Node list = placeholder();
    // Rows are built just for the open banner; collapsed, the placeholder made above takes the
    // list's position under the button.
    if (expanded) {
        std::vector<Node> rows;
        for (const auto& workflow : unlinked) {
            rows.push_back(el("div").cls("unlinked-banner-row")(
                el("span")
                    .cls("unlinked-banner-name")
                    .attr("title", workflow.name)(text(workflow.name)),
                el("span").cls("unlinked-banner-trigger")(text(workflow.trigger_info.empty()
                                                                   ? std::string("no trigger info")
                                                                   : workflow.trigger_info))));
        }
        list = el("div").cls("unlinked-banner-list")(std::move(rows));
    }
    // The count comes from the full list, open or collapsed: three workflows give "3 unlinked
    // workflow(s)" and so on.
    return el("div").cls("unlinked-banner")(
        el("button")
            .cls("unlinked-banner-toggle")
            .on_click([s](const Event&) { toggle_unlinked_banner(s); })(
                el("span").cls("unlinked-banner-icon")(text("⚠")),
                el("span")(text(
                    fmt::format("{} unlinked workflow(s) — deployed but no detected chain link",
                                unlinked.size()))),
                el("span").cls("unlinked-banner-caret")(text(expanded ? "▾" : "▸"))),
        std::move(list));
}

}  // namespace

// Walks kTabs in order and counts the lazy rows passed before the match. Home and Chains are not
// lazy, so Resources gets 0; VariableGroups gets 8, because ApiTest and Graph before it are not
// counted. Moving a row or changing its lazy flag therefore shifts the indexes of the rows after
// it, while the result stays below kLazyTabCount.
std::optional<std::size_t> lazy_tab_index(MainTab tab) {
    std::size_t index = 0;
    for (const auto& row : kTabs) {
        if (row.id == tab) return row.lazy ? std::optional(index) : std::nullopt;
        if (row.lazy) ++index;
    }
    return std::nullopt;
}

Node home_tab(const MainState& s) {
    return component(HomePanel, HomePanelProps{s}, "HomePanel");
}

Node chains_tab(const MainState& s) {
    const auto& chains = s.chains.get();
    const auto& selected_label = s.selected_chain.get();
    // Empty both when no label is selected and when the label is no longer in the list, so a chain
    // that disappears falls back to the hint below.
    const auto selected = find_selected_chain(chains, selected_label);
    Node detail = placeholder();
    if (selected) {
        const std::string key = selected->label;
        // The chain's label is the key, so choosing another chain gives a separate detail view
        // rather than new props for the old one.
        detail = component(ChainDetailView, ChainDetailViewProps{s, *selected}, "ChainDetailView")
                     .key(key);
    } else {
        detail = el("div").cls("detail-empty")(el("p")(text("Select a chain to see its details")));
    }
    std::vector<Node> parts;
    parts.push_back(unlinked_banner(s));
    // The features:: prefix is needed: in this namespace plain ChainList is the alias for the
    // vector of chains.
    parts.push_back(el("div").cls("main-content")(
        component(features::ChainList, ChainListProps{s, s.select_chain}, "ChainList"),
        el("div").cls("resize-handle").id("resize-handle")(),
        el("div").cls("detail-pane")(std::move(detail))));
    // A fragment leaves the banner and the content as siblings, without a wrapping element of
    // their own.
    return fragment(std::move(parts));
}

Node event_grid_tab(const MainState& s) {
    return component(EventGridPanel, EventGridPanelProps{s.config}, "EventGridPanel");
}

Node functions_tab(const MainState& s) {
    return component(FunctionsPanel, FunctionsPanelProps{s.config}, "FunctionsPanel");
}

// Chains are passed as their current value, but the active flag as the signal itself, so the panel
// can follow it without new props.
Node graph_tab(const MainState& s) {
    return component(GraphPanel, GraphPanelProps{s.chains.get(), s.graph_tab_active}, "GraphPanel");
}

Node api_test_tab(const MainState& s) {
    return component(ApiTestPanel, ApiTestPanelProps{s.profile_dir, s.config.subscription},
                     "ApiTestPanel");
}

Node app_settings_tab(const MainState& s) {
    return component(AppSettingsPanel, AppSettingsPanelProps{s.config}, "AppSettingsPanel");
}

Node health_check_tab(const MainState& s) {
    return component(HealthCheckPanel, HealthCheckPanelProps{s.config}, "HealthCheckPanel");
}

Node resources_tab(const MainState& s) {
    return component(ResourceHealthPanel, ResourceHealthPanelProps{s.config},
                     "ResourceHealthPanel");
}

Node rbac_tab(const MainState& s) {
    return component(RbacPanel, RbacPanelProps{s.config}, "RbacPanel");
}

Node observability_tab(const MainState& s) {
    return component(ObservabilityPanel, ObservabilityPanelProps{s.config}, "ObservabilityPanel");
}

Node diagnostics_tab(const MainState& s) {
    return component(DiagnosticsPanel, DiagnosticsPanelProps{s}, "DiagnosticsPanel");
}

Node variable_groups_tab(const MainState& s) {
    return component(VariableGroupsPanel, VariableGroupsPanelProps{s.config},
                     "VariableGroupsPanel");
}

}  // namespace zolm::screens
