#include "features/event_grid/event_grid_panel.hpp"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "features/event_grid/event_grid_tasks.hpp"
#include "features/event_grid/event_grid_topology.hpp"
#include "records/event_grid.hpp"
#include "ui/hooks.hpp"

namespace zolm::features {

using records::AzConfig;
using ui::el;
using ui::Event;
using ui::Node;
using ui::text;
using ui::when;

namespace {

// Runs one load into `environment`, with `loading` set for its duration.
void start_load(
    std::string subscription, std::string resource_group, ui::Signal<EgEnvironment> environment,
    ui::Signal<bool> loading, std::function<bool()> current = [] { return true; }) {
    ui::spawn([subscription = std::move(subscription), resource_group = std::move(resource_group),
               environment, loading, current = std::move(current)] {
        return load_eventgrid_task(subscription, resource_group, environment, loading, current);
    });
}

}  // namespace

Node EventGridPanel(const EventGridPanelProps& props) {
    const AzConfig& config = props.config;
    const auto own = ui::use_signal(EgEnvironment{});
    const auto loading = ui::use_signal(false);
    const auto expanded = ui::use_signal(std::optional<std::string>{});
    const auto compared = ui::use_signal(EgEnvironment{});
    const auto compare_loading = ui::use_signal(false);
    const auto compare_expanded = ui::use_signal(std::optional<std::string>{});
    const auto compare_open = ui::use_signal(false);
    const auto compare_profile = ui::use_signal(std::optional<AzConfig>{});

    ui::use_effect([config, own, loading] {
        if (auto cache = records::load_eg_cache(
                records::eg_cache_key(config.subscription, config.resource_group))) {
            own.set(
                EgEnvironment{std::move(cache->topics), std::move(cache->sys_topics), {}, {}, {}});
        } else {
            loading.set(true);
        }
        start_load(config.subscription, config.resource_group, own, loading);
    });

    // Read on every render, so a profile saved meanwhile is offered at once.
    const std::vector<AzConfig> candidates = exclude_current_profile(
        records::load_profile_list(), config.subscription, config.resource_group);

    const bool is_loading = loading.get();
    const auto& compare_with = compare_profile.get();

    auto refresh = [config, own, loading](const Event&) {
        records::clear_eg_cache(records::eg_cache_key(config.subscription, config.resource_group));
        own.set(EgEnvironment{});
        loading.set(true);
        start_load(config.subscription, config.resource_group, own, loading);
    };

    std::vector<Node> options;
    const std::vector<bool> alike = eg_candidates_alike(candidates);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const auto& candidate = candidates[i];
        options.push_back(
            el("div")
                .cls("ns-option")
                .on_click([candidate, compare_open, compare_profile, compared,
                           compare_loading](const Event&) {
                    compare_open.set(false);
                    compare_profile.set(candidate);
                    compared.set(EgEnvironment{});
                    // A run for a profile chosen before writes nothing once this one shows.
                    start_load(candidate.subscription, candidate.resource_group, compared,
                               compare_loading, [compare_profile, candidate] {
                                   return compare_profile.peek() == candidate;
                               });
                })(el("span").cls("eg-candidate-name")(text(eg_candidate_label(candidate))),
                   el("span")
                       .cls("eg-candidate-group")
                       .attr_if(alike[i], "title",
                                candidate.subscription)(text(candidate.resource_group))));
    }

    const auto& own_env = own.get();
    Node topology =
        compare_with
            ? el("div").cls("eg-compare")(
                  el("div").cls("eg-compare-col")(
                      el("div").cls("eg-env-label")(text("📍 " + config.resource_group)),
                      eg_topology_view(own_env, expanded, is_loading)),
                  el("div").cls("eg-compare-col")(
                      el("div").cls("eg-env-label")(text("📍 " + compare_with->resource_group)),
                      when(compare_loading.get(), el("div").cls("eg-loading")(text("Loading..."))),
                      when(compared.get().topics_error.has_value(),
                           el("div").cls("eg-error")(
                               text(compared.get().topics_error.value_or(std::string())))),
                      eg_topology_view(compared.get(), compare_expanded, compare_loading.get())))
            : eg_topology_view(own_env, expanded, is_loading);

    return el("div").cls("eg-panel")(
        el("div").cls("eg-header")(
            el("h2")(text("EventGrid Topology")),
            el("div").cls("eg-header-tools")(
                el("span").cls("eg-rg")(text(config.resource_group)),
                el("button")
                    .cls("btn btn-small")
                    .attr("title", "Clear cache and reload from Azure")
                    .attr_if(is_loading, "disabled")
                    .on_click(refresh)(text(is_loading ? "Refreshing…" : "Refresh")),
                when(!candidates.empty(),
                     el("button").cls("btn btn-small").on_click([compare_open](const Event&) {
                         compare_open.set(!compare_open.peek());
                     })(text(compare_with ? "↔ Change env" : "↔ Compare"))))),
        when(compare_open.get(), el("div").cls("ns-dropdown")(std::move(options))),
        when(is_loading, el("div").cls("eg-loading")(text("Loading EventGrid topics..."))),
        when(own_env.topics_error.has_value(),
             el("div").cls("eg-error")(text(own_env.topics_error.value_or(std::string())))),
        std::move(topology));
}

}  // namespace zolm::features
